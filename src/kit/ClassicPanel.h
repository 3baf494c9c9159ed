#pragma once

#include <QColor>
#include <QWidget>

// The rounded, bordered background around a group of controls. The owner gives it a layout; the
// panel's contents margins supply the padding.
class ClassicPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ClassicPanel(QWidget *parent = nullptr);

    static QColor fillColor(bool dark);
    static QColor borderColor(bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;
};
