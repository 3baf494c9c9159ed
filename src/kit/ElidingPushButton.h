#pragma once

#include <QPushButton>

// A push button for narrow columns: when its title does not fit, it is drawn cut with an ellipsis
// (the whole title stays its text and tooltip) instead of widening the column or being clipped.
class ElidingPushButton : public QPushButton
{
public:
    explicit ElidingPushButton(const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
