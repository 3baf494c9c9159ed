#pragma once

#include "updates/AppUpdates.h"
#include "updates/UpdateConnection.h"
#include "updates/UpdateInstallation.h"

#include <QWidget>
#include <functional>
#include <memory>

class BundleManifest;
class WidgetUpdateOffers;

// The update checker of the running application with its real services: the network watch, the
// channel fetch, the widget alerts and sheet, and installations that hand over to the install helper.
class ApplicationUpdater : public QObject
{
    Q_OBJECT
public:
    struct Setup
    {
        std::function<QWidget *()> mainWindow;
        std::function<void(const QUrl &)> openUrl;
        UpdateTransport transport;
    };

    ApplicationUpdater(const BundleManifest &manifest, Setup setup, QObject *parent = nullptr);
    ~ApplicationUpdater() override;

    AppUpdates &checker() { return *m_checker; }
    // Starts the checker and the network watch.
    void start();

    // At launch: writes the confirmation of a relaunch, or queues the failure alert of a rolled-back one.
    static void confirmLaunch(const QStringList &arguments);
    // The entry point's first question: true when this process ran as the install helper.
    // `instanceLockPath` is the lock file every running instance of this build holds.
    static bool runInstallHelperIfRequested(int argc, char **argv, const QString &instanceLockPath);

private:
    void watchNetwork();
    UpdateInstallation::Steps steps(const UpdateRelease &release, const UpdateRelease::Installer &installer);

    Setup m_setup;
    std::optional<QUrl> m_feed;
    std::optional<QString> m_profile;
    std::unique_ptr<WidgetUpdateOffers> m_offers;
    std::unique_ptr<AppUpdates> m_checker;
    bool m_started = false;
};
