#pragma once

#include "store/TimerSource.h"
#include "updates/UpdateFeedFetch.h"
#include "updates/UpdateVersion.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class BundleManifest;
class UpdateOffers;

// The application's update checker: reads the channel from the manifest, checks when the network
// comes back and on a one-minute tick once a check is due, and offers a newer build. A manual check
// reports every outcome; automatic ones stay silent unless they find something to offer.
class AppUpdates : public QObject
{
    Q_OBJECT
public:
    struct Channel
    {
        QUrl feed;
        QByteArray key;
        UpdateVersion installed;
    };
    using FetchDone = std::function<void(UpdateFeedFetch::Outcome)>;

    struct Services
    {
        UpdateOffers *offers = nullptr;
        TimerSource *timers = nullptr;
        // A monotonic clock.
        std::function<std::chrono::milliseconds()> now;
        // Starts one fetch of the channel; the default fetches it over the network.
        std::function<void(const Channel &, FetchDone)> fetch;
    };

    // Absent unless the feed address is acceptable, the key is strict base64 of 32 bytes, and the
    // installed version and build parse.
    static std::optional<Channel> channelOf(const BundleManifest &manifest);

    AppUpdates(std::optional<Channel> channel, Services services, QObject *parent = nullptr);
    ~AppUpdates() override;

    void setCanRestart(std::function<bool()> canRestart) { m_canRestart = std::move(canRestart); }
    const std::function<bool()> &canRestart() const { return m_canRestart; }
    void start();
    void check(bool manual);
    void presentPending();
    // The network watch reports here; without a watch the network counts as available.
    void setOnline(bool online);

    bool installationShown() const { return m_installationShown; }

    static constexpr std::chrono::seconds tick{60};
    static constexpr std::chrono::seconds retryAfterFailure{900};
    static constexpr std::chrono::seconds recheckAfterSuccess{86400};

private:
    void dueCheck();
    void finish(const UpdateFeedFetch::Outcome &outcome, const UpdateVersion &installed);
    void offer(const UpdateRelease &release);

    std::optional<Channel> m_channel;
    Services m_services;
    std::unique_ptr<PendingTimer> m_timer;
    bool m_started = false;
    bool m_online = false;
    std::optional<std::chrono::milliseconds> m_nextCheck; // absent: due at once
    bool m_checking = false;
    bool m_manualRequest = false;
    std::optional<UpdateRelease> m_pending;
    std::optional<UpdateVersion> m_offered;
    bool m_installationShown = false;
    std::function<bool()> m_canRestart = [] { return true; };
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
