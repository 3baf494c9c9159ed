/*
 * Builds small pieces of interface with shared fonts and colours, owned by the widget the caller
 * passes in.
 */
#include "duplicates/DuplicateWidgets.h"

#include "kit/DesignFont.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

QLabel *DuplicateWidgets::secondaryLabel(const QString &text, double points, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Text such as a file name is shown as it is, without being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesignFont::pixels(points));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Appends the title and the button as a row to `column` and returns the button unconnected, so the
// caller decides what a click does.
QPushButton *DuplicateWidgets::addHeader(QBoxLayout &column, QWidget &owner, const QString &title,
                                         double points, const QString &button)
{
    auto *header = new QHBoxLayout;
    auto *label = new QLabel(title, &owner);
    label->setFont(DesignFont::pixels(points, QFont::DemiBold));
    header->addWidget(label);
    header->addStretch(1);
    auto *close = new QPushButton(button, &owner);
    // Keeps Return in a dialog from pressing this button just because it comes first.
    close->setAutoDefault(false);
    header->addWidget(close);
    column.addLayout(header);
    return close;
}
