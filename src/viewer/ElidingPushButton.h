#pragma once

#include <QPushButton>

// A push button for narrow columns: when its title does not fit, it is drawn cut with an ellipsis
// (the whole title stays its text and tooltip) instead of widening the column or being clipped.
class ElidingPushButton : public QPushButton
{
public:
    explicit ElidingPushButton(const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // Drawn whole after the title, however little room is left for it (a pencil after a name).
    void setKeptSuffix(const QString &suffix);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_suffix;
};
