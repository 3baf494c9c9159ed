/*
 * Builds two pieces of sheet layout: a scrolling list whose rows can be cleared and refilled, and
 * a button row set up for a destructive action.
 */
#include "files/SheetLayout.h"

#include "kit/ClassicButtonStyle.h"

#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

SheetList::SheetList(QBoxLayout &column, QWidget &owner, int minimumHeight, int maximumHeight)
{
    auto *scroll = new QScrollArea(&owner);
    scroll->setWidgetResizable(true);
    // A bar that is always there keeps the width available to rows the same however many there
    // are.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(minimumHeight);
    scroll->setMaximumHeight(maximumHeight);
    m_content = new QWidget(scroll);
    m_rows = new QVBoxLayout(m_content);
    m_rows->setSpacing(14);
    // Without this, a few rows would spread over the full height of the viewport.
    m_rows->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_content);
    column.addWidget(scroll);
}

void SheetList::clear()
{
    // takeAt hands over the layout item but not its widget, so both are deleted, dividers
    // included. Deletion is immediate: pointers to old rows are invalid afterwards.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void SheetList::addRow(QWidget *row)
{
    m_rows->addWidget(row);
    auto *divider = new QFrame(m_content);
    divider->setFrameShape(QFrame::HLine);
    divider->setForegroundRole(QPalette::Mid);
    m_rows->addWidget(divider);
}

void SheetList::addText(QWidget *text)
{
    m_rows->addWidget(text);
}

SheetButtonRow confirmationRow(QBoxLayout &column, QWidget &owner, QDialog &sheet, const QString &actionTitle)
{
    const SheetButtonRow buttons = SheetButtonRow::add(column, owner, sheet, actionTitle);
    buttons.progress->hide();
    ClassicButtonStyle::setDestructive(buttons.action, true);
    // Keeps Return elsewhere in the dialog from pressing the destructive button as an
    // auto-default.
    buttons.action->setAutoDefault(false);
    return buttons;
}
