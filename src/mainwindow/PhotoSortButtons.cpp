/*
 * Shows a sort order on two buttons and reports the order a click asks for, with PhotoSortRules
 * working out both the order and the captions.
 */
#include "mainwindow/PhotoSortButtons.h"

#include "kit/ClassicButtonStyle.h"

#include <QHBoxLayout>
#include <QPushButton>

PhotoSortButtons::PhotoSortButtons(QWidget *parent)
    : QWidget(parent), m_name(new QPushButton(this)), m_date(new QPushButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_name);
    row->addWidget(m_date);
    m_name->setMinimumWidth(nameMinimumWidth);
    m_date->setMinimumWidth(dateMinimumWidth);
    m_name->setToolTip(QStringLiteral("По имени файла. Повторное нажатие меняет направление."));
    m_date->setToolTip(QStringLiteral("По дате съёмки. Повторное нажатие меняет направление."));
    // The rules get a copy of the order, so a click changes nothing here until the owner calls
    // setSort.
    connect(m_name, &QPushButton::clicked, this,
            [this] { Q_EMIT sortChosen(PhotoSortRules::choose(m_sort, false)); });
    connect(m_date, &QPushButton::clicked, this,
            [this] { Q_EMIT sortChosen(PhotoSortRules::choose(m_sort, true)); });
    // The buttons were made without captions; this gives them the default order's.
    refresh();
}

void PhotoSortButtons::setSort(PhotoSort sort)
{
    m_sort = sort;
    refresh();
}

void PhotoSortButtons::refresh()
{
    m_name->setText(PhotoSortRules::title(nameText, false, m_sort));
    m_date->setText(PhotoSortRules::title(dateText, true, m_sort));
    // The two conditions are opposites, so exactly one button is marked.
    ClassicButtonStyle::setSelected(m_name, !m_sort.byDate);
    ClassicButtonStyle::setSelected(m_date, m_sort.byDate);
}
