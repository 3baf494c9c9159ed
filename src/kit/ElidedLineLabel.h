#pragma once

#include <QLabel>

// A one-line plain-text label whose height never depends on its text: a text longer than the
// width is shown cut with an ellipsis (at its end, or in its middle for a path whose both ends
// matter), the whole text in a plain-text tooltip. For strips whose height must stay put (a wrapping
// status would make the window grow).
class ElidedLineLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLineLabel(QWidget *parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);

    void setFullText(const QString &text);
    // A status that names files by their quoted paths is shortened by their folders first, so the
    // file names stay in sight (`StatusTextFit`).
    void setKeepsQuotedFileNames(bool keeps);
    const QString &fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    Qt::TextElideMode m_mode;
    QString m_fullText;
    bool m_keepsQuotedFileNames = false;
};
