#include "kit/ClassicToolbarRow.h"

#include "kit/ClassicActionFlow.h"

#include <QHBoxLayout>
#include <QLabel>

ClassicToolbarRow::ClassicToolbarRow(const QString &title, QWidget *parent) : ClassicPanel(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(contentsMargins());
    setContentsMargins(0, 0, 0, 0);
    row->setSpacing(titleSpacing);
    row->addWidget(makeTitle(title, this), 0, Qt::AlignTop | Qt::AlignLeft);
    auto *holder = new QWidget(this);
    m_flow = new ClassicActionFlow(holder, 8);
    row->addWidget(holder, 1, Qt::AlignTop);
}

QLabel *ClassicToolbarRow::makeTitle(const QString &title, QWidget *parent)
{
    auto *label = new QLabel(title, parent);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(titleWidth);
    label->setMinimumHeight(titleMinimumHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void ClassicToolbarRow::addControl(QWidget *control)
{
    m_flow->addWidget(control);
}
