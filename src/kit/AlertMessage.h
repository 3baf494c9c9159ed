#pragma once

#include <QString>

class QMessageBox;

// The message of an alert, bounded: a failure of many files makes one line per file, and an alert
// that grows with them ends below the screen with its buttons. The alert shows the first lines, each
// cut at a length and free to wrap even where it has no space, and "…и ещё N" for the lines left
// out; the whole text, as written, then goes into the alert's details, where it scrolls and can be
// selected and copied.
namespace AlertMessage {

inline constexpr int shownLines = 6;
inline constexpr int lineCharacters = 160;
// The longest run of characters without a space that is shown without a place to wrap.
inline constexpr int unbrokenCharacters = 32;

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
