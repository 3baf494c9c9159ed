#include "duplicates/DuplicateWidgets.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

QFont DuplicateWidgets::font(double points, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    // The sheets have fixed sizes in pixels; a design point is one pixel, so texts keep their place
    // in them whatever the screen's dots per inch.
    font.setPixelSize(qRound(points));
    font.setWeight(weight);
    return font;
}

QLabel *DuplicateWidgets::secondaryLabel(const QString &text, double points, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font(points));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QPushButton *DuplicateWidgets::addHeader(QBoxLayout &column, QWidget &owner, const QString &title,
                                         double points, const QString &button)
{
    auto *header = new QHBoxLayout;
    auto *label = new QLabel(title, &owner);
    label->setFont(font(points, QFont::DemiBold));
    header->addWidget(label);
    header->addStretch(1);
    auto *close = new QPushButton(button, &owner);
    close->setAutoDefault(false);
    header->addWidget(close);
    column.addLayout(header);
    return close;
}
