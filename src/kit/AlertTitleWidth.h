#pragma once

#include <QString>

class QFontMetrics;
class QMessageBox;

// An alert sizes itself to its text alone, so a short message under a long title makes a box whose
// title bar cuts the title. The box is kept wide enough for the title and the window manager's
// buttons beside it.
namespace AlertTitleWidth {

// Room for the frame's buttons and margins besides the title's own width.
inline constexpr int frameAllowance = 160;
inline constexpr int narrowest = 360;

int forTitle(const QString &title, const QFontMetrics &titleMetrics);
// Call after every text and button is set: QMessageBox rebuilds its layout when they change.
void fit(QMessageBox &box);

} // namespace AlertTitleWidth
