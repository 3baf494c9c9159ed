/*
 * Brings the dialogs in line with the finder's fields and the store's error whenever sync() runs.
 * For each sheet it first drops an open one that is no longer wanted, then opens one if the field
 * asks for it and the slot is empty. The slot also tells who ended a sheet: if it still holds the
 * sheet at finish, the finder's field is cleared, and if discard() has emptied it, nothing is
 * called back.
 */
#include "duplicates/DuplicateFinderSheets.h"

#include "duplicates/DuplicateBrowserView.h"
#include "duplicates/DuplicateComparisonView.h"
#include "duplicates/DuplicateFinder.h"
#include "duplicates/DuplicateTrashReview.h"
#include "kit/AlertBox.h"
#include "kit/AlertMessage.h"
#include "kit/SheetWindow.h"
#include "store/Store.h"

#include <QDialog>
#include <QVBoxLayout>

namespace {

// Takes the sheet out of its slot and deletes it once its events are done.
void discard(QPointer<QDialog> &slot)
{
    QDialog *old = slot;
    // Emptied before the deferred deletion, so the slot can take a new sheet at once and a late
    // finish of the old one is ignored.
    slot = nullptr;
    old->deleteLater();
}

} // namespace

// Keeps references to its arguments, the services included, so they must stay valid for as long as
// sync() can run.
DuplicateFinderSheets::DuplicateFinderSheets(Store &store, DuplicateFinder &finder,
                                             const DuplicateBrowserServices &services, QWidget &view)
    : m_store(store), m_finder(finder), m_services(services), m_view(view)
{
}

// A dialog that is already gone has left its QPointer null, and deleting null does nothing.
DuplicateFinderSheets::~DuplicateFinderSheets()
{
    delete m_comparisonSheet;
    delete m_previewSheet;
    delete m_trashSheet;
    delete m_errorAlert;
}

// The error alert comes last because it depends on whether the preview sheet is open after this
// pass.
void DuplicateFinderSheets::sync()
{
    syncComparison();
    syncPreview();
    syncTrashReview();
    syncErrorAlert();
}

QDialog *DuplicateFinderSheets::makeSheet(const QString &title, QSize size)
{
    QDialog *sheet = SheetWindow::make(m_view.window(), title);
    // Its designed size where the screen has the room, else the room it has.
    sheet->resize(size);
    return sheet;
}

// The finish handler keeps the address of `slot`, so it must be a member of this object, whose end
// also ends the connection.
void DuplicateFinderSheets::open(QDialog *sheet, QPointer<QDialog> &slot, std::function<void()> closed)
{
    // A plain callback, not a member pointer into the finder: GCC's sanitised build called that
    // through a stack address once the sheet closed.
    connect(sheet, &QDialog::finished, this, [sheet, held = &slot, closed = std::move(closed)] {
        if (*held == sheet)
            closed();
    });
    // Filled before the sheet is shown, so a sync() during opening finds it taken and does not
    // open a second one.
    slot = sheet;
    SheetWindow::open(*sheet);
}

void DuplicateFinderSheets::syncComparison()
{
    // Each request opens a fresh sheet.
    const auto &comparison = m_finder.comparison();
    if (m_comparisonSheet && (!comparison || comparison->id != m_comparisonId))
        discard(m_comparisonSheet);
    if (!comparison || m_comparisonSheet)
        return;
    // Remembered so that later passes with the same request leave the open sheet alone.
    m_comparisonId = comparison->id;
    QDialog *sheet = makeSheet(QStringLiteral("Сравнение фотографий"), DuplicateComparisonView::sheetSize);
    SheetWindow::column(*sheet).addWidget(new DuplicateComparisonView(
        comparison->group, *m_services.images, [sheet] { sheet->reject(); }, sheet));
    open(sheet, m_comparisonSheet, [this] { m_finder.closeComparison(); });
}

// An open viewer stays when the preview changes to another photo; only clearing the preview takes
// it away.
void DuplicateFinderSheets::syncPreview()
{
    const auto &preview = m_finder.preview();
    if (m_previewSheet && !preview)
        discard(m_previewSheet);
    if (!preview || m_previewSheet || !m_services.viewer)
        return;
    QDialog *sheet = makeSheet(preview->photo.rel, m_services.viewerSize);
    SheetWindow::column(*sheet).addWidget(m_services.viewer(
        *preview, m_finder.previewPhotos(), [sheet] { sheet->reject(); }, sheet));
    open(sheet, m_previewSheet, [this] { m_finder.closePreview(); });
}

// Confirming runs handOff(), which clears confirmTrash(). The next pass then empties the slot, so
// a later finish of that sheet does not close the review again.
void DuplicateFinderSheets::syncTrashReview()
{
    if (m_trashSheet && !m_finder.confirmTrash())
        discard(m_trashSheet);
    if (!m_finder.confirmTrash() || m_trashSheet)
        return;
    QDialog *sheet = makeSheet(QStringLiteral("В Корзину"), DuplicateTrashReview::sheetSize);
    SheetWindow::column(*sheet).addWidget(new DuplicateTrashReview(
        m_finder.pendingTrash(), [this] { m_finder.handOff(); }, m_store, [sheet] { sheet->reject(); },
        sheet));
    open(sheet, m_trashSheet, [this] { m_finder.closeTrashReview(); });
}

void DuplicateFinderSheets::syncErrorAlert()
{
    const auto &error = m_store.error();
    if (!error) {
        if (m_errorAlert) {
            QMessageBox *old = m_errorAlert;
            m_errorAlert = nullptr;
            old->deleteLater();
        }
        return;
    }
    // A new error replaces the text of the open alert instead of stacking another.
    if (m_errorAlert) {
        AlertMessage::set(*m_errorAlert, *error);
        return;
    }
    // The viewer over the finder shows the error in its own alert.
    if (m_previewSheet)
        return;
    QPointer<DuplicateFinderSheets> self(this);
    m_errorAlert = AlertBox::open(m_view.window(),
                                  {.icon = QMessageBox::Warning,
                                   .text = QStringLiteral("Не удалось завершить"),
                                   .message = *error,
                                   .length = AlertBox::Length::bounded,
                                   .buttons = {{QStringLiteral("Понятно")}}},
                                  [self](qsizetype) {
                                      // Clearing the store's error is also what makes the next
                                      // pass let go of the alert.
                                      if (self)
                                          self->m_store.setError(std::nullopt);
                                  });
}
