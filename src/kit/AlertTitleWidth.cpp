#include "kit/AlertTitleWidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <algorithm>

int AlertTitleWidth::forTitle(const QString &title, const QFontMetrics &titleMetrics)
{
    return std::max(narrowest, titleMetrics.horizontalAdvance(title) + frameAllowance);
}

void AlertTitleWidth::fit(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    // Title bars draw the application font in bold on most desktops.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int width = forTitle(box.windowTitle(), QFontMetrics(titleFont));
    // The box fixes its own size from its layout's hint, so the width goes in as a spacer row.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
