#pragma once

#include <QLabel>
#include <QStringList>

// A plain-text label of a fixed number of lines (one by default) whose height never depends on its
// text: a text longer than its lines hold wraps at word boundaries and its last line is cut with an
// ellipsis (at its end, or in its middle for a one-line path whose both ends matter), the whole text in
// a plain-text tooltip. For strips whose height must stay put (a status that grew would make the window
// grow).
class ElidedLineLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLineLabel(QWidget *parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);

    void setFullText(const QString &text);
    // A status that names files by their quoted paths is shortened by their folders first, so the
    // file names stay in sight (`StatusTextFit`).
    void setKeepsQuotedFileNames(bool keeps);
    // How many lines the label shows, and is always as tall as.
    void setLineCount(int lines);
    const QString &fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();
    // `text` broken at word boundaries into lines of the present width.
    QStringList wrapped(const QString &text) const;
    bool fits(const QString &text) const;
    // As much of `text` as the lines hold, the last line cut at its end.
    QString cut(const QString &text) const;

    Qt::TextElideMode m_mode;
    QString m_fullText;
    bool m_keepsQuotedFileNames = false;
    int m_lineCount = 1;
};
