#pragma once

#include <QLabel>

// A one-line plain-text label whose height never depends on its text: a text longer than the
// width is shown cut with an ellipsis, the whole text in the tooltip. For strips whose height
// must stay put (a wrapping status would make the window grow).
class ElidedLineLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLineLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_fullText;
};
