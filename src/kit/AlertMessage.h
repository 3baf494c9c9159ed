#pragma once

#include <QString>

class QMessageBox;

// The message of an alert, bounded: a failure of many files makes one line per file, and an alert
// that grows with them ends below the screen with its buttons. The alert shows the first lines, each
// cut at a length, and "…и ещё N" for the lines left out; the whole text then goes into the alert's
// details, where it scrolls and can be selected and copied.
namespace AlertMessage {

inline constexpr int shownLines = 6;
inline constexpr int lineCharacters = 160;

struct Bounded
{
    QString shown;
    // The whole text when `shown` leaves anything out; empty otherwise.
    QString details;

    bool operator==(const Bounded &) const = default;
};

Bounded bounded(const QString &message);
// Sets the box's informative text and details to the bounded message.
void set(QMessageBox &box, const QString &message);

} // namespace AlertMessage
