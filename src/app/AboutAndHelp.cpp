#include "app/AboutAndHelp.h"

#include "app/AboutText.h"
#include "kit/SymbolPainter.h"
#include "window/HelpPage.h"

#include <QMessageBox>
#include <QPushButton>

AboutAndHelp::AboutAndHelp(BundleManifest manifest, QString resourcesFolder,
                           std::function<bool(const QUrl &)> openUrl,
                           std::function<void(QMessageBox &)> runAlert)
    : m_manifest(std::move(manifest)), m_resourcesFolder(std::move(resourcesFolder)),
      m_openUrl(std::move(openUrl)), m_runAlert(std::move(runAlert))
{
}

std::unique_ptr<QMessageBox> AboutAndHelp::makeAboutAlert(QWidget *parent) const
{
    auto alert = std::make_unique<QMessageBox>(parent);
    alert->setWindowTitle(QStringLiteral("Kestrela"));
    alert->setIconPixmap(SymbolPainter::applicationIcon().pixmap(64, 64));
    alert->setText(QStringLiteral("Kestrela"));
    alert->setInformativeText(
        aboutInformativeText(m_manifest.text(QStringLiteral("CFBundleShortVersionString")),
                             m_manifest.text(QStringLiteral("CFBundleVersion")),
                             m_manifest.text(QStringLiteral("NSHumanReadableCopyright"))));
    QPushButton *done = alert->addButton(QStringLiteral("Готово"), QMessageBox::AcceptRole);
    alert->addButton(QStringLiteral("Проверить обновление"), QMessageBox::ActionRole);
    alert->setDefaultButton(done);
    alert->setEscapeButton(done);
    return alert;
}

bool AboutAndHelp::runAbout(QWidget *parent) const
{
    const std::unique_ptr<QMessageBox> alert = makeAboutAlert(parent);
    m_runAlert(*alert);
    return alert->clickedButton() && alert->buttonRole(alert->clickedButton()) == QMessageBox::ActionRole;
}

QString AboutAndHelp::helpPagePath() const
{
    return HelpPage::path(m_resourcesFolder);
}

void AboutAndHelp::openHelpPage(QWidget *parent) const
{
    if (HelpPage::open(helpPagePath(), m_openUrl) != HelpPage::Outcome::refused)
        return;
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Справка Kestrela"),
                      QStringLiteral("Справка Kestrela"), QMessageBox::NoButton, parent);
    alert.setTextFormat(Qt::PlainText);
    alert.setInformativeText(HelpPage::refusal(helpPagePath()));
    alert.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton *done = alert.addButton(QStringLiteral("Понятно"), QMessageBox::AcceptRole);
    alert.setDefaultButton(done);
    alert.setEscapeButton(done);
    m_runAlert(alert);
}
