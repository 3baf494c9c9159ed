/*
 * Lays out a title column and a wrapping flow of controls inside the panel background. The title
 * helper is static so that another row can build the same column.
 */
#include "kit/ClassicToolbarRow.h"

#include "kit/ClassicActionFlow.h"

#include <QHBoxLayout>
#include <QLabel>

ClassicToolbarRow::ClassicToolbarRow(const QString &title, QWidget *parent) : ClassicPanel(parent)
{
    auto *row = new QHBoxLayout(this);
    // The panel's padding moves into the layout. It must be read before the next line clears it;
    // with both set, the left padding would be 16 + 16 = 32.
    row->setContentsMargins(contentsMargins());
    setContentsMargins(0, 0, 0, 0);
    row->setSpacing(titleSpacing);
    m_title = makeTitle(title, this);
    row->addWidget(m_title, 0, Qt::AlignTop | Qt::AlignLeft);
    auto *holder = new QWidget(this);
    m_flow = new ClassicActionFlow(holder, 8);
    // Stretch 1 hands the flow all the width the title leaves.
    row->addWidget(holder, 1, Qt::AlignTop);
}

QLabel *ClassicToolbarRow::makeTitle(const QString &title, QWidget *parent)
{
    auto *label = new QLabel(title, parent);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    // The designed column width, wider when the text needs it: a count of checked photos must never
    // be cut to another number.
    label->setMinimumWidth(titleWidth);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    label->setMinimumHeight(titleMinimumHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void ClassicToolbarRow::addControl(QWidget *control)
{
    m_flow->addWidget(control);
}
