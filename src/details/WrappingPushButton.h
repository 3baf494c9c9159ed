#pragma once

#include <QPushButton>
#include <QStringList>

class QFontMetrics;

// A push button for narrow columns whose title may be long: where the width does not hold the title
// on one line it goes on at the spaces onto more lines, always whole, and the button grows taller.
class WrappingPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit WrappingPushButton(const QString &text, QWidget *parent = nullptr);

    // `text` broken at its spaces into lines no wider than `width`; a word wider than that keeps a
    // line of its own.
    static QStringList wrap(const QString &text, const QFontMetrics &metrics, int width);
    // The title's lines at a given width of the button, and as drawn at its width now.
    QStringList linesAt(int width) const;
    QStringList shownLines() const { return linesAt(width()); }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The button around a title of this size, as the style frames it.
    QSize sizeAround(QSize title) const;
    int titleHeight(int lines) const;
};
