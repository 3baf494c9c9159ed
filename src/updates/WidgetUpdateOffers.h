#pragma once

#include "updates/UpdateConnection.h"
#include "updates/UpdateInstallation.h"
#include "updates/UpdateOffers.h"

#include <QUrl>
#include <functional>
#include <optional>

// The update checker's alerts and sheet as Qt widgets over the application's active (or main) window.
class WidgetUpdateOffers : public UpdateOffers
{
public:
    struct Setup
    {
        // Makes the steps of one installation of `release`.
        std::function<UpdateInstallation::Steps(const UpdateRelease &release,
                                                const UpdateRelease::Installer &)>
            steps;
        std::function<void(const QUrl &)> openUrl;
        // The main window, used when no window is active.
        std::function<QWidget *()> mainWindow;
    };

    explicit WidgetUpdateOffers(Setup setup) : m_setup(std::move(setup)) {}

    bool readyToPresent() const override;
    bool offerInstallation(const UpdateRelease &release, const UpdateRelease::Installer &installer,
                           std::function<void()> ended) override;
    void offerDownloadPage(const UpdateRelease &release) override;
    void alert(const QString &message, const QString &informative) override;

private:
    QWidget *sheetParent() const;

    Setup m_setup;
};
