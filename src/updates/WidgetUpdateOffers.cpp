#include "updates/WidgetUpdateOffers.h"

#include "kit/SheetWindow.h"
#include "updates/UpdateInstallationWindow.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

bool isSheet(const QWidget *window)
{
    return window->windowType() == Qt::Sheet || qobject_cast<const QDialog *>(window);
}

// A window-modal dialog shown over `window`.
bool carriesSheet(const QWidget *window)
{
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
    if (!parent)
        return false;
    auto *installation = new UpdateInstallation(release, m_setup.steps(release, installer));
    auto *window = new UpdateInstallationWindow(installation, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QDialog::finished, window, [ended = std::move(ended)] { ended(); });
    SheetWindow::open(*window);
    return true;
}

void WidgetUpdateOffers::offerDownloadPage(const UpdateRelease &release)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Kestrela"), UpdateAlerts::availableTitle,
                    QMessageBox::NoButton, m_setup.mainWindow ? m_setup.mainWindow() : nullptr);
    box.setInformativeText(
        UpdateAlerts::versionLine(release, QStringLiteral(". Открыть страницу загрузки?")));
    QPushButton *open = box.addButton(UpdateAlerts::openDownloadPage, QMessageBox::AcceptRole);
    QPushButton *later = box.addButton(UpdateAlerts::later, QMessageBox::RejectRole);
    box.setDefaultButton(open);
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == open && m_setup.openUrl)
        m_setup.openUrl(release.downloadPage);
}

void WidgetUpdateOffers::alert(const QString &message, const QString &informative)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Kestrela"), message, QMessageBox::NoButton,
                    m_setup.mainWindow ? m_setup.mainWindow() : nullptr);
    box.setInformativeText(informative);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}
