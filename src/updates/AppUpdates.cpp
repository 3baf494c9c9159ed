/*
 * Decides when to fetch the release record, compares it with the installed build and passes a
 * newer one to the offers object. Ticks and network reports lead through dueCheck() to check(),
 * whose fetch ends in finish(); that sets the next due time and either offers the release, parks
 * it in m_pending or reports to the user. A parked release waits until presentPending() finds the
 * offers object ready. While an installation is shown, m_installationShown holds back both new
 * checks and parked offers. start() has to run before setOnline() has any effect.
 */
#include "updates/AppUpdates.h"

#include "platform/BundleManifest.h"
#include "updates/LogCategories.h"
#include "updates/UpdateOffers.h"

namespace {

const char *refusal(UpdateFeedError error)
{
    switch (error) {
    case UpdateFeedError::tooLong:
        return "its body is too long";
    case UpdateFeedError::malformed:
        return "it is not the JSON expected";
    case UpdateFeedError::untrusted:
        return "its signature does not verify or it is not acceptable";
    case UpdateFeedError::badServerResponse:
        return "the server did not answer with it";
    case UpdateFeedError::transport:
        return "the request failed";
    }
    return "";
}

} // namespace

std::optional<AppUpdates::Channel> AppUpdates::channelOf(const BundleManifest &manifest)
{
    const std::optional<QString> feed = manifest.text(QStringLiteral("KestrelaUpdateFeedURL"));
    const std::optional<QString> key = manifest.text(QStringLiteral("KestrelaUpdatePublicKey"));
    const std::optional<QString> version = manifest.text(QStringLiteral("CFBundleShortVersionString"));
    const std::optional<QString> build = manifest.text(QStringLiteral("CFBundleVersion"));
    if (!feed || !key || !version || !build)
        return std::nullopt;
    const QUrl url(*feed, QUrl::StrictMode);
    if (!UpdateRelease::secureURL(url))
        return std::nullopt;
    // A 32-byte key is 44 base64 characters with one '=' at the end. The length test also refuses
    // the unpadded 43-character form, which the decoder alone could accept.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(key->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Strict: white space or a line break in the key is a broken configuration, not something to skip.
    if (!decoded || decoded.decoded.size() != 32 || key->size() % 4 != 0 || key->contains(u' ') ||
        key->contains(u'\n'))
        return std::nullopt;
    const std::optional<UpdateVersion> installed = UpdateVersion::parse(*version, *build);
    if (!installed)
        return std::nullopt;
    return Channel{url, decoded.decoded, *installed};
}

AppUpdates::AppUpdates(std::optional<Channel> channel, Services services, QObject *parent)
    : QObject(parent), m_channel(std::move(channel)), m_services(std::move(services))
{
    if (!m_services.timers)
        m_services.timers = &QtTimerSource::shared();
}

AppUpdates::~AppUpdates()
{
    *m_alive = false;
}

void AppUpdates::start()
{
    // Without a channel no timer ever runs, and m_started stays false, so network reports are
    // ignored too. A manual check still answers with an alert.
    if (!m_channel || m_started)
        return;
    m_started = true;
    m_timer = m_services.timers->start(tick, true, [this] {
        presentPending();
        dueCheck();
    });
}

void AppUpdates::setOnline(bool online)
{
    // A report that arrives before start() is dropped, not remembered, so m_online would stay
    // false.
    if (!m_started)
        return;
    // Coming back online makes a check due at once.
    if (online && !m_online)
        m_nextCheck.reset();
    m_online = online;
    presentPending();
    dueCheck();
}

// Runs on each tick, so a due time is met by the first tick at or after it. A check already in
// flight is not doubled, because check() returns on m_checking.
void AppUpdates::dueCheck()
{
    if (m_online && (!m_nextCheck || m_services.now() >= *m_nextCheck))
        check(false);
}

void AppUpdates::check(bool manual)
{
    if (m_installationShown)
        return;
    if (!m_channel) {
        if (manual)
            m_services.offers->alert(UpdateAlerts::noChannelTitle, UpdateAlerts::noChannelText);
        return;
    }
    // Noted before the m_checking test: a manual request made during an automatic fetch joins that
    // fetch, and finish() then reports its outcome to the user.
    if (manual)
        m_manualRequest = true;
    if (m_checking)
        return;
    m_checking = true;
    qCDebug(updatesLog).noquote() << (manual ? "checking for an update (asked):" : "checking for an update:")
                                  << m_channel->feed.toString();
    const UpdateVersion installed = m_channel->installed;
    // The callback holds its own share of m_alive. The destructor sets the flag to false, so a
    // fetch that ends later never touches the destroyed object.
    m_services.fetch(*m_channel, [this, alive = m_alive, installed](UpdateFeedFetch::Outcome outcome) {
        if (*alive)
            finish(outcome, installed);
    });
}

void AppUpdates::finish(const UpdateFeedFetch::Outcome &outcome, const UpdateVersion &installed)
{
    // The request is taken and cleared before any branch, so one manual check gives one report and
    // later automatic checks stay silent.
    const bool report = m_manualRequest;
    m_manualRequest = false;
    m_checking = false;
    if (!outcome.release) {
        qCDebug(updatesLog) << "no release record:" << refusal(outcome.error) << "- next check in"
                            << retryAfterFailure.count() << "s";
        m_nextCheck = m_services.now() + retryAfterFailure;
        if (report)
            m_services.offers->alert(UpdateAlerts::failedTitle, UpdateAlerts::failedText);
        return;
    }
    // Any received record counts as success here, even one whose version does not parse; the next
    // automatic check is then a day away instead of 15 minutes.
    m_nextCheck = m_services.now() + recheckAfterSuccess;
    const UpdateRelease &release = *outcome.release;
    const std::optional<UpdateVersion> offered = UpdateVersion::parse(release.version, release.build);
    const bool newer = offered && installed < *offered;
    qCDebug(updatesLog).noquote() << "release" << release.version << release.build
                                  << (newer ? "is newer than the installed one"
                                            : "is no newer than the installed one");
    if (newer) {
        // The user is waiting, so the offer skips both readyToPresent() and the already-offered
        // test. Clearing m_pending keeps a parked release from being offered a second time
        // afterwards.
        if (report) {
            m_pending.reset();
            offer(release);
            return;
        }
        // An automatic check never offers the same release twice while the application runs.
        if (m_offered == offered) {
            qCDebug(updatesLog) << "already offered while the application runs";
            return;
        }
        m_pending = release;
        presentPending();
        return;
    }
    m_pending.reset();
    if (report)
        m_services.offers->alert(UpdateAlerts::currentTitle, UpdateAlerts::currentText);
}

void AppUpdates::presentPending()
{
    if (m_installationShown || !m_pending || !m_services.offers->readyToPresent())
        return;
    // Copied and cleared before offer(), because offer() may put the release back into m_pending;
    // a reset afterwards would lose it.
    const UpdateRelease release = *m_pending;
    m_pending.reset();
    offer(release);
}

void AppUpdates::offer(const UpdateRelease &release)
{
    m_offered = UpdateVersion::parse(release.version, release.build);
    const std::optional<UpdateRelease::Installer> installer = release.installer();
    if (!installer) {
        m_services.offers->offerDownloadPage(release);
        return;
    }
    // Set before the call, so a check or tick that comes in while the offer is being opened cannot
    // start another one.
    m_installationShown = true;
    const bool attached = m_services.offers->offerInstallation(release, *installer, [this, alive = m_alive] {
        if (*alive)
            m_installationShown = false;
    });
    // The offer could not be shown, so the release is parked again and the next tick or network
    // report retries it.
    if (!attached) {
        m_installationShown = false;
        m_pending = release;
    }
}
