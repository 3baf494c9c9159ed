#pragma once

#include <QFont>
#include <QString>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The pieces the finder's views share.
struct DuplicateWidgets
{
    // A plain, wrapping text in the secondary colour.
    static QLabel *secondaryLabel(const QString &text, double points, QWidget *parent);
    // A sheet's header: its semibold title at the leading edge, one button at the trailing edge.
    static QPushButton *addHeader(QBoxLayout &column, QWidget &owner, const QString &title, double points,
                                  const QString &button);
};
