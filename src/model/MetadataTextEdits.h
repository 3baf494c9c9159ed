#pragma once

#include "model/MetadataChanges.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

// What happens to a file's description or keywords; the order is the order of the mode menu.
enum class MetadataTextMode
{
    keep,
    add,
    clear,
};

namespace MetadataTextModes {
inline constexpr std::array<MetadataTextMode, 3> allCases = {MetadataTextMode::keep, MetadataTextMode::add,
                                                             MetadataTextMode::clear};
QString title(MetadataTextMode mode);
QString rawValue(MetadataTextMode mode);
// Exactly the three raw values, letter case included.
std::optional<MetadataTextMode> fromRawValue(const QString &raw);
} // namespace MetadataTextModes

// The user's choice for the file's description and keywords. The typed texts are kept as typed
// even while their mode is not "add", so switching back shows them again.
struct MetadataTextEdits
{
    MetadataTextMode descriptionMode = MetadataTextMode::keep;
    MetadataTextMode keywordMode = MetadataTextMode::keep;
    QString description = {};
    // One keyword or phrase per line.
    QString keywords = {};

    bool changed() const;
    // Adding needs something to add.
    bool ready() const;
    // The description and keyword keys of the change object; nothing for what is kept.
    MetadataChanges changes() const;
    QList<QString> keywordLines() const;

    friend bool operator==(const MetadataTextEdits &, const MetadataTextEdits &) = default;
};
