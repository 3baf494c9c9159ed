#include "files/SheetText.h"

#include "kit/DesignFont.h"
#include "model/DisplayedFileName.h"

#include <QLabel>
#include <QLayout>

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
    if (QLayout *layout = sheet.layout(); layout && layout->hasHeightForWidth())
        sheet.setMinimumHeight(layout->totalHeightForWidth(sheet.minimumWidth()));
}

QString lastComponent(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return DisplayedFileName::shown(trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1));
}

} // namespace SheetText
