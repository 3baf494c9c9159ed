#pragma once

#include "platform/BundleManifest.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

// The About alert and the help page. The alert shows the bundle's version and copyright; its second
// button, "Проверить обновление", is told apart by its role. The help page opens with the desktop's
// default application when the build has it, and the user hears of a desktop that cannot open it.
class AboutAndHelp
{
public:
    AboutAndHelp(BundleManifest manifest, QString resourcesFolder, std::function<bool(const QUrl &)> openUrl,
                 std::function<void(QMessageBox &)> runAlert);

    // The About alert, ready to run.
    std::unique_ptr<QMessageBox> makeAboutAlert(QWidget *parent) const;
    // Runs the About alert; true when the user asked it for an update check.
    bool runAbout(QWidget *parent) const;
    QString helpPagePath() const;
    // Opens the help page; when the desktop cannot, an alert says where the page is.
    void openHelpPage(QWidget *parent) const;

private:
    BundleManifest m_manifest;
    QString m_resourcesFolder;
    std::function<bool(const QUrl &)> m_openUrl;
    std::function<void(QMessageBox &)> m_runAlert;
};
