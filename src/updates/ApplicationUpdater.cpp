/*
 * Connects the update checker to the real clock, network, windows and installation steps, and
 * handles the launches that belong to an installation. The constructor builds the offers object
 * and then the checker that points to it; start() sets the checker going and feeds it network
 * changes. When the user is offered an installation, steps() supplies the functions that prepare
 * the release, hand over to the helper and clean up. The two functions at the end work on the
 * command line: one confirms a launch, the other runs the process as the install helper.
 */
#include "updates/ApplicationUpdater.h"

#include "kit/AlertBox.h"
#include "platform/BundleManifest.h"
#include "platform/InstanceLock.h"
#include "updates/UpdateHandOver.h"
#include "updates/UpdateInstallHelper.h"
#include "updates/UpdatePreparation.h"
#include "updates/WidgetUpdateOffers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkInformation>
#include <QTimer>

ApplicationUpdater::ApplicationUpdater(const BundleManifest &manifest, Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)),
      m_profile(manifest.text(QStringLiteral("KestrelaCommercialProfile")))
{
    if (std::optional<QString> feed = manifest.text(QStringLiteral("KestrelaUpdateFeedURL")))
        m_feed = QUrl(*feed, QUrl::StrictMode);
    WidgetUpdateOffers::Setup offers;
    // The lambda may only be called once construction is over, because steps() reads m_checker,
    // which is created last.
    offers.steps = [this](const UpdateRelease &release, const UpdateRelease::Installer &installer) {
        return steps(release, installer);
    };
    offers.openUrl = m_setup.openUrl;
    offers.mainWindow = m_setup.mainWindow;
    // The checker keeps a bare pointer to this object, so it has to exist first and stay for as
    // long as the checker uses it.
    m_offers = std::make_unique<WidgetUpdateOffers>(std::move(offers));

    AppUpdates::Services services;
    services.offers = m_offers.get();
    // Starts at the first call and counts from there, so a failure noted at 0 ms makes the next
    // check due at 900000 ms. Copies of the function share one clock through the pointer and
    // therefore agree on the time.
    services.now = [clock = std::make_shared<QElapsedTimer>()] {
        if (!clock->isValid())
            clock->start();
        return std::chrono::milliseconds(clock->elapsed());
    };
    services.fetch = [this](const AppUpdates::Channel &channel, AppUpdates::FetchDone done) {
        auto *fetch = new UpdateFeedFetch(
            channel.feed, channel.key, m_setup.transport,
            PreviewDownloadAccess::make(channel.feed, m_profile, QProcessEnvironment::systemEnvironment()),
            this);
        connect(fetch, &UpdateFeedFetch::finished, this, [fetch, done](UpdateFeedFetch::Outcome outcome) {
            // The fetch is still emitting its signal at this point, so it is deleted later from
            // the event loop rather than at once.
            fetch->deleteLater();
            done(outcome);
        });
    };
    m_checker = std::make_unique<AppUpdates>(AppUpdates::channelOf(manifest), std::move(services));
}

void ApplicationUpdater::start()
{
    // A second pass would connect the reachability signal again and report each change twice.
    if (m_started)
        return;
    m_started = true;
    // The order matters: setOnline() is ignored until the checker has started, so the first
    // network report would be lost the other way round.
    m_checker->start();
    watchNetwork();
}

ApplicationUpdater::~ApplicationUpdater() = default;

void ApplicationUpdater::watchNetwork()
{
    QNetworkInformation *information =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)
            ? QNetworkInformation::instance()
            : nullptr;
    // Without a backend that can tell, the network counts as available.
    if (!information) {
        m_checker->setOnline(true);
        return;
    }
    // Unknown counts as online, so a backend that cannot tell does not stop the checks.
    // Disconnected, Local and Site count as offline.
    const auto report = [this](QNetworkInformation::Reachability reachability) {
        m_checker->setOnline(reachability == QNetworkInformation::Reachability::Online ||
                             reachability == QNetworkInformation::Reachability::Unknown);
    };
    connect(information, &QNetworkInformation::reachabilityChanged, this, report);
    // The signal tells only of changes, so the present state is reported once by hand; without it
    // the checker would stay offline until the first change.
    report(information->reachability());
}

UpdateInstallation::Steps ApplicationUpdater::steps(const UpdateRelease &release,
                                                    const UpdateRelease::Installer &installer)
{
    UpdateInstallation::Steps steps;
    steps.canRestart = m_checker->canRestart();
    UpdatePreparation::Request request{
        installer, release, BundleManifest::runningApplicationFolder(),
        PreviewDownloadAccess::make(m_feed, m_profile, QProcessEnvironment::systemEnvironment()),
        m_setup.transport};
    // The request is captured by value because `release` and `installer` are references to the
    // caller's objects and the step may run after they are gone.
    steps.prepare = [this, request](std::function<void(double)> progress, std::function<void()> verifying,
                                    std::function<void(UpdateInstallation::Steps::Prepared)> done) {
        auto *preparation = new UpdatePreparation(request, this);
        connect(preparation, &UpdatePreparation::progress, preparation, progress);
        connect(preparation, &UpdatePreparation::verifying, preparation, verifying);
        connect(preparation, &UpdatePreparation::finished, preparation,
                [preparation, done](UpdatePreparation::Result result) {
                    preparation->deleteLater();
                    done({result.staged, result.failure});
                });
        // Started only after the connections are made, so that a signal sent from within start()
        // is not missed.
        preparation->start();
    };
    // The instance lock already made any second start of this build hand over and end.
    steps.isOnlyInstance = [] { return true; };
    UpdateHandOver::Setup handOver;
    // Resolved now, while the running file is still in its place: the link follows the file
    // itself, so after a move it would give another path.
    handOver.executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    handOver.canRestart = steps.canRestart;
    // Queued, so the code that asks to quit can finish and return to the event loop first.
    handOver.quit = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
    steps.handOver = UpdateHandOver::installationStep(std::move(handOver), this);
    steps.removeStaging = UpdateHandOver::removeStaging;
    return steps;
}

void ApplicationUpdater::confirmLaunch(const QStringList &arguments)
{
    UpdateInstallHelper::confirmLaunch(arguments, BundleManifest::runningApplicationFolder(), [] {
        // The zero timer holds the alert back until the event loop runs, so the failure callback
        // returns without waiting for the user.
        QTimer::singleShot(0, qApp, [] {
            AlertBox::run(nullptr, {.icon = QMessageBox::Warning,
                                    .text = UpdateInstallHelper::failureTitle,
                                    .message = UpdateInstallHelper::failureText,
                                    .buttons = {{QStringLiteral("OK")}},
                                    .windowTitle = QStringLiteral("Kestrela")});
        });
    });
}

bool ApplicationUpdater::runInstallHelperIfRequested(int argc, char **argv, const QString &instanceLockPath)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // An ordinary launch leaves here with false, before any helper setup is made. The flag counts
    // only as the first argument after the program name.
    if (arguments.size() < 2 || arguments[1] != UpdateInstallHelper::installFlag)
        return false;
    UpdateInstallHelper::HelperSetup setup = UpdateInstallHelper::runningSetup();
    // Here the lock is really tried, unlike in steps(). The result is a temporary that is dropped
    // once has_value() is read, so each call asks anew.
    setup.isOnlyInstance = [instanceLockPath] {
        return InstanceLock::acquire(instanceLockPath).lock.has_value();
    };
    return UpdateInstallHelper::runIfRequested(arguments, setup);
}
