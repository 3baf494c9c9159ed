/*
 * Shows what a purge will remove and, once confirmed, sends one store command and closes the
 * dialog. The constructor lays out the texts and buttons, and refresh() keeps the action button
 * disabled while the store is busy. openNestedPurgeSheet() puts the same widget into a dialog of
 * its own above another window.
 */
#include "files/CatalogPurgeSheet.h"

#include "files/SheetLayout.h"
#include "files/SheetText.h"
#include "kit/DesignFont.h"
#include "kit/SheetWindow.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CatalogPurgeSheet::CatalogPurgeSheet(Store &store, CatalogPurgeRequest request, QDialog &sheet)
    : QWidget(&sheet), m_store(store), m_request(std::move(request)), m_sheet(sheet)
{
    setObjectName(QStringLiteral("catalogPurge"));
    setFixedWidth(590);
    setFont(DesignFont::points(17));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(
        SheetText::label(QStringLiteral("Удалить из каталога и миниатюры?"), 23, this, QFont::DemiBold));
    column->addWidget(SheetText::label(m_request.title, 18, this, QFont::Medium));
    column->addWidget(SheetText::label(summary(m_request.count), 17, this));
    column->addWidget(
        SheetText::label(QStringLiteral("Исходные фото на HDD останутся на месте. Другие папки и "
                                        "уже созданные резервные копии не затрагиваются."),
                         17, this, QFont::Normal, SheetText::Tone::secondary));
    const SheetButtonRow buttons =
        confirmationRow(*column, *this, sheet, QStringLiteral("Удалить из каталога"));
    m_cancel = buttons.cancel;
    m_purge = buttons.action;
    connect(m_purge, &QPushButton::clicked, this, &CatalogPurgeSheet::purge);
    connect(&m_store, &Store::busyChanged, this, &CatalogPurgeSheet::refresh);
    refresh();
    // Comes last, when all the texts and buttons that decide the height are in the column.
    SheetText::fitHeight(*this);
}

QString CatalogPurgeSheet::summary(qint64 count)
{
    return QStringLiteral(
               "Фотографий: %1. Будут удалены записи, миниатюры и разметка этих снимков из рабочего "
               "каталога компьютера. Назначенные им имена и рамки можно будет вернуть только из заранее "
               "сохранённой резервной копии базы.")
        .arg(count);
}

void CatalogPurgeSheet::refresh()
{
    m_purge->setEnabled(!m_store.busy());
}

void CatalogPurgeSheet::purge()
{
    // purge() is public and can be called past the disabled button. When busy, nothing is sent and
    // the sheet stays open.
    if (m_store.busy())
        return;
    // A set rootID wins; photoIDs are used only without one.
    if (m_request.rootID)
        m_store.run({Command::purgeRoot, *m_request.rootID});
    else
        m_store.runIDs(Command::purgeMissing, m_request.photoIDs);
    m_sheet.accept();
}

QDialog *openNestedPurgeSheet(QWidget &parent, Store &store, const CatalogPurgeRequest &request)
{
    QDialog *dialog = SheetWindow::make(&parent, QStringLiteral("Очистить записи"));
    dialog->setObjectName(QStringLiteral("nestedPurge"));
    // The returned pointer is valid only until the dialog closes, because Qt then deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout &column = SheetWindow::column(*dialog);
    // Ties the dialog's size to its content's size hint, so the user cannot resize it.
    column.setSizeConstraint(QLayout::SetFixedSize);
    column.addWidget(new CatalogPurgeSheet(store, request, *dialog));
    SheetWindow::open(*dialog);
    return dialog;
}
