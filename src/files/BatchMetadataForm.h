#pragma once

#include "model/DerivedPlaceNames.h"
#include "model/FileMetadata.h"
#include "model/MetadataChanges.h"
#include "model/MetadataTextEdits.h"
#include "model/ShootingLocation.h"
#include "window/BatchMetadataDraft.h"

#include <QString>
#include <array>
#include <optional>

// What happens to the shooting date or place of every photo of the batch editor; the order is the
// order of the mode menu.
enum class MetadataFieldMode
{
    keep,
    set,
    clear,
};

namespace MetadataFieldModes {
inline constexpr std::array<MetadataFieldMode, 3> allCases = {MetadataFieldMode::keep, MetadataFieldMode::set,
                                                              MetadataFieldMode::clear};
QString title(MetadataFieldMode mode);
} // namespace MetadataFieldModes

// The batch metadata editor's entries and the rules over them: which fields a new sheet opens, how a
// single photo's current values fill the fields, when saving is allowed and what it sends.
struct BatchMetadataForm
{
    MetadataFieldMode dateMode = MetadataFieldMode::keep;
    MetadataFieldMode locationMode = MetadataFieldMode::keep;
    MetadataTextEdits textEdits = {};
    QString date = {};
    QString time = {};
    ShootingLocation location = {};
    // The names of a single photo's place that its reading guessed from the coordinates.
    std::optional<DerivedPlaceNames> derivedNames = {};
    // Whether a single photo's current values have been filled in; they are, at most once.
    bool loaded = false;

    // A single photo opens on the field its opener asked for and has its file read; several photos
    // open at keep everywhere and read nothing.
    static BatchMetadataForm opened(const BatchMetadataDraft &draft);
    static bool readsFile(const BatchMetadataDraft &draft) { return draft.photos.size() == 1; }

    // Fills the date, time and place from the draft's one photo's metadata, whatever their modes, so
    // that switching a field to "Задать" shows the file's value. Returns whether it filled them.
    bool prefill(const BatchMetadataDraft &draft, const std::optional<FileMetadata> &metadata);

    bool changed() const;
    bool canSave(bool busy) const { return !busy && changed() && textEdits.ready(); }

    struct Outcome
    {
        // What to send; empty sends nothing.
        MetadataChanges changes = {};
        // Set when nothing may be sent and the user is to be told why.
        std::optional<QString> error = {};
    };
    Outcome save() const;
};
