/*
 * Builds message boxes from the manifest and passes them to the injected m_runAlert, while the
 * help page goes out through the injected m_openUrl. Each box is made for one run and destroyed
 * when the method that ran it returns. The user's answer is read back from the box itself.
 */
#include "app/AboutAndHelp.h"

#include "app/AboutText.h"
#include "kit/AlertBox.h"
#include "kit/SymbolPainter.h"
#include "window/HelpPage.h"

#include <QMessageBox>

AboutAndHelp::AboutAndHelp(BundleManifest manifest, QString resourcesFolder,
                           std::function<bool(const QUrl &)> openUrl,
                           std::function<void(QMessageBox &)> runAlert)
    : m_manifest(std::move(manifest)), m_resourcesFolder(std::move(resourcesFolder)),
      m_openUrl(std::move(openUrl)), m_runAlert(std::move(runAlert))
{
}

std::unique_ptr<QMessageBox> AboutAndHelp::makeAboutAlert(QWidget *parent) const
{
    // "Готово" confirms nothing: it answers Escape and stays the default.
    return std::unique_ptr<QMessageBox>(AlertBox::make(
        parent,
        {.text = QStringLiteral("Kestrela"),
         .message = aboutInformativeText(m_manifest.text(QStringLiteral("CFBundleShortVersionString")),
                                         m_manifest.text(QStringLiteral("CFBundleVersion")),
                                         m_manifest.text(QStringLiteral("NSHumanReadableCopyright"))),
         .buttons = {{QStringLiteral("Готово"), MessageBoxButtons::Kind::cancel, true},
                     {QStringLiteral("Проверить обновление")}},
         .picture = SymbolPainter::applicationIcon().pixmap(64, 64)}));
}

bool AboutAndHelp::runAbout(QWidget *parent) const
{
    // The unique_ptr owns the box despite its parent; deleting a Qt child first detaches it from
    // the parent, so it is not deleted twice.
    const std::unique_ptr<QMessageBox> alert = makeAboutAlert(parent);
    m_runAlert(*alert);
    // The answer is read only after m_runAlert returns, so the callback has to block until the box
    // is closed. Index 1 is the update button, second in makeAboutAlert's list; reordering that
    // list changes this test.
    return AlertBox::chosen(*alert) == 1;
}

QString AboutAndHelp::helpPagePath() const
{
    return HelpPage::path(m_resourcesFolder);
}

void AboutAndHelp::openHelpPage(QWidget *parent) const
{
    // Only a refused outcome leads to an alert; any other returns silently.
    if (HelpPage::open(helpPagePath(), m_openUrl) != HelpPage::Outcome::refused)
        return;
    const std::unique_ptr<QMessageBox> alert(
        AlertBox::make(parent, {.icon = QMessageBox::Warning,
                                .text = QStringLiteral("Справка Kestrela"),
                                .message = HelpPage::refusal(helpPagePath()),
                                .buttons = {{QStringLiteral("Понятно")}},
                                .selectable = true}));
    m_runAlert(*alert);
}
