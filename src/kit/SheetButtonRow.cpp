/*
 * Builds the row and wires its closing rules, then returns pointers to widgets that the owner
 * holds; enabling the buttons and showing or hiding the indicator are left to the caller.
 */
#include "kit/SheetButtonRow.h"

#include "kit/SheetCloseLock.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

SheetButtonRow SheetButtonRow::add(QBoxLayout &column, QWidget &owner, QDialog &sheet,
                                   const QString &actionTitle)
{
    SheetButtonRow row;
    auto *buttons = new QHBoxLayout;
    row.cancel = new QPushButton(QStringLiteral("Отмена"), &owner);
    // A QDialog makes its push buttons auto-default; this keeps Enter from pressing cancel.
    row.cancel->setAutoDefault(false);
    QObject::connect(row.cancel, &QPushButton::clicked, &sheet, &QDialog::reject);
    buttons->addWidget(row.cancel);
    buttons->addStretch(1);
    row.progress = new QProgressBar(&owner);
    row.progress->setRange(0, 0);
    row.progress->setFixedWidth(60);
    buttons->addWidget(row.progress);
    row.action = new QPushButton(actionTitle, &owner);
    buttons->addWidget(row.action);
    column.addLayout(buttons);
    // From here on, disabling cancel is all a caller does to hold the sheet open.
    SheetCloseLock::whileDisabled(sheet, *row.cancel);
    return row;
}
