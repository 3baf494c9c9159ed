/*
 * Asks for confirmation before photos go to the Trash. The draft is copied from the window at
 * construction, so the heading, the path list and the ids sent later all rest on the same photos.
 * Changes of the store's busy and recycling states lead to refresh, which enables or disables the
 * confirm button; confirm tests the same condition again, hands the ids to the store and accepts
 * the dialog.
 */
#include "files/DeletePhotosSheet.h"

#include "files/SheetLayout.h"
#include "files/SheetText.h"
#include "kit/DesignFont.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"
#include "window/MainWindowController.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

DeletePhotosSheet::DeletePhotosSheet(MainWindowController &window, QDialog &sheet)
    : QWidget(&sheet), m_window(window), m_sheet(sheet),
      m_draft(window.view().deletePhotosDraft().value_or(DeletePhotosDraft{}))
{
    setObjectName(QStringLiteral("deletePhotos"));
    setFixedSize(680, 470);
    setFont(DesignFont::points(17));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // The window title and the heading inside the sheet come from the same function and count, so
    // they cannot differ.
    sheet.setWindowTitle(title(m_draft.photos.size()));
    column->addWidget(SheetText::label(title(m_draft.photos.size()), 24, this, QFont::DemiBold));
    column->addWidget(SheetText::label(summary(m_draft.photos.size()), 17, this));
    // Every path whole, wrapped where it is longer than the list is wide, so each file's name is in
    // sight; the rows apart, so a wrapped path still reads as one.
    m_paths = new QTextEdit(this);
    m_paths->setReadOnly(true);
    m_paths->setAcceptRichText(false);
    m_paths->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_paths->setFont(DesignFont::points(14));
    m_paths->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QTextCursor cursor(m_paths->document());
    QTextBlockFormat row;
    row.setBottomMargin(8);
    for (qsizetype i = 0; i < m_draft.photos.size(); ++i) {
        // A new document already holds one empty block. The first path takes that block and only
        // formats it; inserting another would leave a blank row on top. Three paths thus give
        // exactly three blocks.
        if (i > 0)
            cursor.insertBlock(row);
        else
            cursor.setBlockFormat(row);
        cursor.insertText(m_draft.photos[i].path);
    }
    column->addWidget(m_paths, 1);
    column->addWidget(
        SheetText::label(QStringLiteral("Если оригинал переместить не удастся, его разметка "
                                        "сохранится. Ранее созданные резервные копии не меняются."),
                         17, this, QFont::Normal, SheetText::Tone::secondary));
    const SheetButtonRow buttons =
        confirmationRow(*column, *this, sheet, QStringLiteral("Переместить в Корзину"));
    m_cancel = buttons.cancel;
    m_confirm = buttons.action;
    connect(m_confirm, &QPushButton::clicked, this, &DeletePhotosSheet::confirm);
    // Both signals have the same pointer type, so one loop can connect them. With this as the
    // context object the connections end with the sheet.
    for (auto signal : {&Store::busyChanged, &Store::recyclingChanged})
        connect(&window.store(), signal, this, &DeletePhotosSheet::refresh);
    // The signals report later changes only, so the present state is applied here, once m_confirm
    // has been assigned.
    refresh();
}

QString DeletePhotosSheet::title(qsizetype count)
{
    // Only a count of exactly 1 gives the singular; 0 takes the plural form as well.
    return count == 1 ? QStringLiteral("Удалить фотографию?") : QStringLiteral("Удалить фотографии?");
}

QString DeletePhotosSheet::summary(qsizetype count)
{
    return QStringLiteral(
               "Файлов: %1. Исходники будут перемещены в Корзину. Для успешно перемещённых снимков "
               "удалятся записи, миниатюры и рамки из базы, всех альбомов и карточек людей.")
        .arg(count);
}

void DeletePhotosSheet::refresh()
{
    const Store &store = m_window.store();
    m_confirm->setEnabled(canConfirm(store.busy(), store.recycling()));
}

void DeletePhotosSheet::confirm()
{
    Store &store = m_window.store();
    // Tested again because confirm is public and can be called without the button, whose disabled
    // state would not stop it.
    if (!canConfirm(store.busy(), store.recycling()))
        return;
    QStringList ids;
    // std::as_const keeps the loop from detaching a shared list just to read it.
    for (const Photo &photo : std::as_const(m_draft.photos))
        ids.append(photo.id);
    store.photoCommand(Command::photoTrashPrepare, ids);
    m_sheet.accept();
}
