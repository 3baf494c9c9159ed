/*
 * Shows a path as frameless, read-only text whose height follows its width. The size hints and the
 * resize handler both take their height from heightForWidth(), which lays the path out apart from
 * the visible document.
 */
#include "duplicates/DuplicateFilePath.h"

#include "kit/DesignFont.h"
#include "kit/PlainToolTip.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <cmath>

DuplicateFilePath::DuplicateFilePath(const QString &path, QWidget *parent) : QTextEdit(parent), m_path(path)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setLineWrapMode(QTextEdit::WidgetWidth);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFont(DesignFont::pixels(14));
    QPalette colours = palette();
    colours.setColor(QPalette::Text, colours.color(QPalette::PlaceholderText));
    setPalette(colours);
    document()->setDocumentMargin(0);
    setPlainText(path);
    setToolTip(plainToolTip(path));
    setAccessibleName(QStringLiteral("Расположение файла: ") + path);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFocusPolicy(Qt::ClickFocus);
}

// The throwaway document must use the same font, zero margin and wrap mode as the constructor
// sets, or the height no longer fits the lines drawn.
int DuplicateFilePath::heightForWidth(int width) const
{
    QTextDocument measure;
    measure.setDefaultFont(font());
    measure.setDocumentMargin(0);
    QTextOption option = measure.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    measure.setDefaultTextOption(option);
    measure.setPlainText(m_path);
    // Kept at 1 or more, since a text width of -1 tells QTextDocument not to wrap at all.
    measure.setTextWidth(std::max(1, width));
    // Rounded up, so 33.2 becomes 34 and the last line is not clipped.
    return int(std::ceil(measure.size().height()));
}

QSize DuplicateFilePath::sizeHint() const
{
    return {200, heightForWidth(width() > 0 ? width() : 200)};
}

QSize DuplicateFilePath::minimumSizeHint() const
{
    return {50, heightForWidth(width() > 0 ? width() : 200)};
}

void DuplicateFilePath::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    const int needed = heightForWidth(width());
    // Setting the height triggers another resize; with the width unchanged the measured height
    // then matches, and this test ends the round.
    if (needed != height()) {
        setFixedHeight(needed);
        updateGeometry();
    }
}
