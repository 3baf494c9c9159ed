/*
 * Helpers for sheet text: making wrapped labels, computing the height a sheet needs for them, and
 * shortening a path to its last name for display.
 */
#include "files/SheetText.h"

#include "kit/DesignFont.h"
#include "model/DisplayedFileName.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLayout>
#include <algorithm>

namespace SheetText {

QLabel *label(const QString &text, int points, QWidget *parent, QFont::Weight weight, Tone tone)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesignFont::points(points, weight));
    if (tone == Tone::secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

void fitHeight(QWidget &sheet)
{
    QLayout *layout = sheet.layout();
    if (!layout || !layout->hasHeightForWidth())
        return;
    // The minimum width stands for the real one, which holds for sheets of fixed width.
    int least = layout->totalHeightForWidth(sheet.minimumWidth());
    // A list gives up rows down to its own minimum, so a low screen keeps the sheet whole on it.
    for (const QAbstractScrollArea *list :
         sheet.findChildren<QAbstractScrollArea *>(Qt::FindDirectChildrenOnly))
        if (list->isVisibleTo(&sheet))
            least -= std::clamp(list->sizeHint().height(), list->minimumHeight(), list->maximumHeight()) -
                     list->minimumHeight();
    // For example, a total of 700 with a list hinting 300 within limits of 120 to 400 gives 700 -
    // (300 - 120) = 520.
    sheet.setMinimumHeight(least);
}

QString lastComponent(const QString &path)
{
    QString trimmed = path;
    // Trailing slashes go first, so "/a/b/" gives "b" rather than nothing; a lone "/" is kept and
    // yields an empty name.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return DisplayedFileName::shown(trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1));
}

} // namespace SheetText
