/*
 * Builds the rename form around a copy of the person being edited and sends the new name to the
 * store. The save button and Enter both lead to save, while edits and changes of the store's busy
 * flag lead to refresh. Both paths ask canSave, so the button's state and the action follow one
 * rule.
 */
#include "people/RenamePersonSheet.h"

#include "kit/SheetButtonRow.h"
#include "people/CardText.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"
#include "window/MainWindowController.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// The person is copied once, so the id sent on saving is that of the person the sheet opened for.
// If the window has no person to edit, a default one is used.
RenamePersonSheet::RenamePersonSheet(MainWindowController &window, QDialog &sheet)
    : QWidget(&sheet), m_window(window), m_sheet(sheet),
      m_person(window.view().editPerson().value_or(Person{}))
{
    setObjectName(QStringLiteral("renamePerson"));
    setFixedWidth(460);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("Переименовать человека"), this);
    title->setFont(CardText::font(22, true));
    column->addWidget(title);
    m_name = new QLineEdit(m_person.name, this);
    m_name->setPlaceholderText(QStringLiteral("Имя человека"));
    column->addWidget(m_name);
    const SheetButtonRow buttons = SheetButtonRow::add(*column, *this, sheet, QStringLiteral("Сохранить"));
    buttons.progress->hide();
    m_save = buttons.action;
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &RenamePersonSheet::save);
    connect(m_name, &QLineEdit::textChanged, this, &RenamePersonSheet::refresh);
    connect(m_name, &QLineEdit::returnPressed, this, &RenamePersonSheet::save);
    connect(&window.store(), &Store::busyChanged, this, &RenamePersonSheet::refresh);
    refresh();
}

bool RenamePersonSheet::canSave(const QString &name, bool busy)
{
    return !busy && !name.trimmed().isEmpty();
}

void RenamePersonSheet::refresh()
{
    m_save->setEnabled(canSave(m_name->text(), m_window.store().busy()));
}

void RenamePersonSheet::save()
{
    Store &store = m_window.store();
    // Enter in the field arrives here without passing through the button, so a disabled button
    // alone would not stop a blank name or a busy store.
    if (!canSave(m_name->text(), store.busy()))
        return;
    store.run({Command::renamePerson, m_person.id, m_name->text().trimmed()});
    m_sheet.accept();
}
