/*
 * Keeps the open dialogs in step with the window's state, in both directions. A change in the view
 * or in the store's error runs sync, which compares what each field asks for with the dialog held
 * for it, then opens or closes the difference. In the other direction, a dialog the user closes
 * reports through its finished signal, and the handler clears the field or passes on the answer.
 * Both directions empty the held pointer before they touch anything else, so a nested call never
 * meets a dialog that is already going.
 */
#include "mainwindow/SheetHost.h"

#include "kit/AlertBox.h"
#include "kit/DesignFont.h"
#include "kit/SheetHeightFit.h"
#include "kit/SheetWindow.h"
#include "store/Store.h"
#include "window/MainWindowController.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

// The constructor only connects. State that was set earlier is shown at the next signal or
// explicit call to sync.
SheetHost::SheetHost(MainWindowController &window, QWidget *host)
    : QObject(host), m_window(window), m_host(host)
{
    // Every slot exists from the start: the boxes' handlers keep pointers to them.
    for (const WindowDialogs::Confirmation which : WindowDialogs::confirmations())
        m_confirmations.insert(which, nullptr);
    connect(&m_window.view(), &ContentView::mutated, this, &SheetHost::sync);
    connect(&m_window.store(), &Store::errorChanged, this, &SheetHost::sync);
}

// Registering a sheet again replaces its earlier factory. The factory is looked up when makeSheet
// builds the dialog, so a sheet that is already open keeps the content it has.
void SheetHost::setContent(WindowSheets::Sheet sheet, ContentFactory factory)
{
    m_factories.insert(sheet, std::move(factory));
}

void SheetHost::sync()
{
    // Closing a dialog clears its field and may set another (a photo command queued while the viewer
    // sheet closes opens its own sheet), which comes back here: that change gets a pass of its own
    // once this one is done.
    if (m_syncing) {
        // A nested call only leaves this mark, and the loop of the outer call does the work.
        m_syncAgain = true;
        return;
    }
    m_syncing = true;
    do {
        // Reset before the pass rather than after it, so a change that arrives halfway through
        // still causes another pass.
        m_syncAgain = false;
        for (const WindowSheets::Description &sheet : WindowSheets::all())
            syncSheet(sheet.sheet);
        // Confirmations and alerts come after the sheets, because frontSheet should already see a
        // sheet opened in this pass when it picks the parent of a box.
        for (const WindowDialogs::Confirmation which : WindowDialogs::confirmations())
            syncConfirmation(which);
        syncErrorAlert();
        syncRestoreAlert();
    } while (m_syncAgain);
    m_syncing = false;
}

// Both blocks can run in one call. With "a" open and "b" wanted, the first closes "a" and the
// second opens "b"; with no identity only the first runs; with "a" still wanted neither does.
void SheetHost::syncSheet(WindowSheets::Sheet sheet)
{
    const auto identity = WindowSheets::identity(m_window.view(), sheet);
    OpenSheet &open = m_sheets[sheet];
    if (open.dialog && (!identity || *identity != open.identity)) {
        // The field was cleared or now holds another item: this sheet goes without clearing it.
        QPointer<QDialog> closing = open.dialog;
        open.dialog = nullptr;
        // Without this, finished would reach sheetClosed for a change that came from the state and
        // not from the user.
        closing->disconnect(this);
        closing->close();
        closing->deleteLater();
        // sheetClosed is bypassed on this path, so the end of the preview has to be reported here
        // as well.
        if (sheet == WindowSheets::Sheet::preview)
            m_window.reactions().previewDismissed();
    }
    if (identity && !open.dialog) {
        open.identity = *identity;
        // The counter is raised before use, so the first sheet gets 1 and any opened sheet beats
        // the starting 0 in frontSheet.
        open.opened = ++m_sheetsOpened;
        open.dialog = makeSheet(sheet);
        SheetWindow::open(*open.dialog);
    }
}

QDialog *SheetHost::makeSheet(WindowSheets::Sheet sheet)
{
    const WindowSheets::Description &description = WindowSheets::describe(sheet);
    QDialog *dialog = SheetWindow::make(m_host, description.title, SheetWindow::Margins::standard);
    dialog->setObjectName(QStringLiteral("sheet-") + QString::number(int(sheet)));
    // A description without a positive height fixes only the least width and leaves the height to
    // SheetHeightFit.
    if (description.height > 0)
        dialog->resize(description.width, description.height);
    else {
        dialog->setMinimumWidth(description.width);
        SheetHeightFit::install(*dialog);
    }
    QVBoxLayout &layout = SheetWindow::column(*dialog);
    // A sheet with no registered factory yields an empty function here, which tests false and
    // leads to the placeholder.
    if (const auto factory = m_factories.value(sheet)) {
        layout.addWidget(factory(m_window, *dialog));
    } else {
        auto *title = new QLabel(description.title, dialog);
        title->setFont(DesignFont::points(title->font(), 20, QFont::DemiBold));
        layout.addWidget(title);
        layout.addStretch(1);
        auto *buttons = new QDialogButtonBox(dialog);
        buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        layout.addWidget(buttons);
    }
    // QDialog emits finished for accept and reject alike, so one connection covers every way the
    // user can end the sheet. The dialog is captured so that sheetClosed can tell which one is
    // reporting.
    connect(dialog, &QDialog::finished, this, [this, sheet, dialog] { sheetClosed(sheet, dialog); });
    return dialog;
}

void SheetHost::sheetClosed(WindowSheets::Sheet sheet, QDialog *dialog)
{
    OpenSheet &open = m_sheets[sheet];
    // A dialog that is no longer the held one must not clear a field that may now belong to its
    // successor.
    if (open.dialog != dialog)
        return;
    open.dialog = nullptr;
    // Deletion is deferred because the dialog is still emitting finished at this point.
    dialog->deleteLater();
    WindowSheets::clear(m_window.view(), sheet);
    if (sheet == WindowSheets::Sheet::preview)
        m_window.reactions().previewDismissed();
}

// With visible sheets numbered 4 and 7 this returns 7; if 7 is hidden it returns 4, and with none
// visible the host itself.
QWidget *SheetHost::frontSheet() const
{
    QWidget *front = m_host;
    quint64 newest = 0;
    for (const OpenSheet &open : m_sheets)
        if (open.dialog && open.dialog->isVisible() && open.opened > newest) {
            newest = open.opened;
            front = open.dialog;
        }
    return front;
}

AlertBox::Content SheetHost::alertContent(const WindowDialogs::Text &text)
{
    AlertBox::Content content{
        .text = text.title, .message = text.message, .length = AlertBox::Length::bounded};
    for (const WindowDialogs::Button &button : text.buttons) {
        using Kind = MessageBoxButtons::Kind;
        // The kind also decides the answer later: syncMessageBox takes cancel as a refusal, and
        // both destructive and plain as consent.
        const Kind kind = button.role == WindowDialogs::Button::Role::cancel        ? Kind::cancel
                          : button.role == WindowDialogs::Button::Role::destructive ? Kind::destructive
                                                                                    : Kind::plain;
        content.buttons.append({button.title, kind});
    }
    return content;
}

void SheetHost::syncMessageBox(QPointer<QMessageBox> &box, bool wanted,
                               const std::function<WindowDialogs::Text()> &text,
                               const std::function<void(bool confirmed)> &closed)
{
    if (box && !wanted) {
        // The field was cleared elsewhere: the box goes without answering.
        SheetWindow::dismiss(box, this);
    }
    // The text is asked for only when a box is about to open, so one already on screen keeps its
    // wording even if the state behind it changes.
    if (!wanted || box)
        return;
    // The box belongs to the sheet in front, so that closing it gives the keys back to that sheet.
    box = AlertBox::open(frontSheet(), alertContent(text()));
    QMessageBox *shown = box;
    QPointer<QMessageBox> *slot = &box;
    // The handler runs after this method has returned, so it holds the slot's address and a copy
    // of the callback. The slot is emptied before the callback runs, which lets a sync started by
    // the answer open the next box in it.
    connect(shown, &QMessageBox::finished, this, [slot, shown, closed] {
        if (*slot != shown)
            return;
        *slot = nullptr;
        const bool confirmed =
            MessageBoxButtons::kind(shown->clickedButton()) != MessageBoxButtons::Kind::cancel;
        closed(confirmed);
    });
}

void SheetHost::syncConfirmation(WindowDialogs::Confirmation which)
{
    WindowDialogs &dialogs = m_window.dialogs();
    syncMessageBox(
        m_confirmations[which], dialogs.presented(which), [&dialogs, which] { return dialogs.text(which); },
        [&dialogs, which](bool confirmed) {
            if (confirmed)
                dialogs.confirm(which);
            else
                dialogs.dismiss(which);
        });
}

void SheetHost::syncErrorAlert()
{
    WindowDialogs &dialogs = m_window.dialogs();
    // Whichever button is pressed, the error alert is simply dismissed, so the answer is ignored.
    syncMessageBox(
        m_errorAlert, dialogs.errorAlertPresented(), [&dialogs] { return dialogs.errorAlertText(); },
        [&dialogs](bool) { dialogs.dismissErrorAlert(); });
}

void SheetHost::syncRestoreAlert()
{
    WindowDialogs &dialogs = m_window.dialogs();
    syncMessageBox(
        m_restoreAlert, dialogs.restoreAlertPresented(), [&dialogs] { return dialogs.restoreAlertText(); },
        [&dialogs](bool confirmed) {
            if (confirmed)
                dialogs.confirmRestore();
            else
                dialogs.dismissRestoreAlert();
        });
}
