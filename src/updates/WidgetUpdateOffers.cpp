/*
 * Shows update offers as message boxes or as an installation sheet attached to a window. The
 * installation sheet goes on the active window, or on the main window when none is active, and is
 * refused if that window is a dialog or already carries one. The message boxes take the main
 * window as parent and skip this test.
 */
#include "updates/WidgetUpdateOffers.h"

#include "kit/AlertBox.h"
#include "kit/SheetWindow.h"
#include "updates/UpdateInstallationWindow.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Every QDialog counts, modal or not, so a sheet is never stacked on another dialog.
bool isSheet(const QWidget *window)
{
    return window->windowType() == Qt::Sheet || qobject_cast<const QDialog *>(window);
}

// A window-modal dialog shown over `window`.
bool carriesSheet(const QWidget *window)
{
    // Only direct children are searched, so a dialog must have the window itself as parent to be
    // found. isWindow leaves out dialogs embedded as plain widgets.
    const QList<QDialog *> dialogs = window->findChildren<QDialog *>(Qt::FindDirectChildrenOnly);
    for (const QDialog *dialog : dialogs) {
        if (dialog->isVisible() && dialog->isWindow())
            return true;
    }
    return false;
}

} // namespace

bool WidgetUpdateOffers::readyToPresent() const
{
    // Stricter than sheetParent: there is no fallback to the main window, so without an active
    // window the answer is false.
    const QWidget *key = QApplication::activeWindow();
    return QGuiApplication::applicationState() == Qt::ApplicationActive &&
           !QApplication::activeModalWidget() && key && !isSheet(key) && !carriesSheet(key);
}

QWidget *WidgetUpdateOffers::sheetParent() const
{
    QWidget *window = QApplication::activeWindow();
    if (!window && m_setup.mainWindow)
        window = m_setup.mainWindow();
    if (!window || isSheet(window) || carriesSheet(window))
        return nullptr;
    return window;
}

bool WidgetUpdateOffers::offerInstallation(const UpdateRelease &release,
                                           const UpdateRelease::Installer &installer,
                                           std::function<void()> ended)
{
    QWidget *parent = sheetParent();
    // On false nothing was shown and ended is not called, so the caller must not wait for it.
    if (!parent)
        return false;
    auto *installation = new UpdateInstallation(release, m_setup.steps(release, installer));
    QDialog *sheet = UpdateInstallationWindow::makeSheet(installation, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes for acceptance and rejection alike, so ended runs however the sheet is
    // closed. It is called without a test and must hold a function.
    QObject::connect(sheet, &QDialog::finished, sheet, [ended = std::move(ended)] { ended(); });
    SheetWindow::open(*sheet);
    return true;
}

void WidgetUpdateOffers::offerDownloadPage(const UpdateRelease &release)
{
    const qsizetype chosen = AlertBox::run(
        m_setup.mainWindow ? m_setup.mainWindow() : nullptr,
        {.icon = QMessageBox::Information,
         .text = UpdateAlerts::availableTitle,
         .message = UpdateAlerts::versionLine(release, QStringLiteral(". Открыть страницу загрузки?")),
         .buttons = {{UpdateAlerts::openDownloadPage},
                     {UpdateAlerts::later, MessageBoxButtons::Kind::cancel}},
         .windowTitle = QStringLiteral("Kestrela")});
    // The answer is the index of the chosen button: 0 is the download page, the first in the list
    // above. Any other answer does nothing.
    if (chosen == 0 && m_setup.openUrl)
        m_setup.openUrl(release.downloadPage);
}

void WidgetUpdateOffers::alert(const QString &message, const QString &informative)
{
    AlertBox::run(m_setup.mainWindow ? m_setup.mainWindow() : nullptr,
                  {.icon = QMessageBox::Information,
                   .text = message,
                   .message = informative,
                   .buttons = {{QStringLiteral("OK")}},
                   .windowTitle = QStringLiteral("Kestrela")});
}
