/*
 * Exercises the update feed and the package download against an HTTPS server in this process. The
 * fixture makes a fresh server and key pair for each test and trusts the server's certificate in
 * its transport. Its `fetch` and `download` helpers each run one request through the event loop
 * and return the outcome, after which the tests also inspect the requests the server recorded. The
 * rules for preview credentials are tested separately, without any network.
 */
#include "LocalHttpsServer.h"
#include "platform/Ed25519.h"
#include "platform/Sha256.h"
#include "support/EventLoopWait.h"
#include "updates/ReleaseRecordWriter.h"
#include "updates/UpdateFeedFetch.h"
#include "updates/UpdatePackageDownload.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class UpdateNetwork : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt's network classes need an application object, so this comes before the server is
        // made.
        ensureQtApplication();
        server = std::make_unique<LocalHttpsServer>();
        transport.tls.addCaCertificate(server->certificate());
    }

    UpdateRelease release() const { return {"2.0", "7", QUrl("https://updates.example/"), std::nullopt}; }

    // Fetches one feed and waits for its outcome. `over` replaces the fixture's transport for this
    // call, which lets a test leave out the server's certificate.
    UpdateFeedFetch::Outcome fetch(const QUrl &feed,
                                   std::optional<PreviewDownloadAccess> access = std::nullopt,
                                   const UpdateTransport *over = nullptr)
    {
        std::optional<UpdateFeedFetch::Outcome> outcome;
        UpdateFeedFetch fetcher(feed, publicKey, over ? *over : transport, std::move(access));
        // Nothing but creating the fetcher starts the request, so the signal is connected before
        // the wait below lets the event loop run.
        QObject::connect(&fetcher, &UpdateFeedFetch::finished,
                         [&outcome](UpdateFeedFetch::Outcome result) { outcome = result; });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(UpdateFeedFetch::Outcome{});
    }

    struct Download
    {
        std::optional<UpdateInstallError> error;
        // Fractions in the order they were reported; an empty list means no progress was
        // signalled.
        QList<double> progress;
    };
    // `expected` is the size in bytes that the record announces, which need not be what the server
    // sends.
    Download download(const QUrl &url, qint64 expected,
                      std::optional<PreviewDownloadAccess> access = std::nullopt)
    {
        Download result;
        bool done = false;
        UpdatePackageDownload downloader(url, destination(), expected, transport, std::move(access));
        QObject::connect(&downloader, &UpdatePackageDownload::progress,
                         [&result](double fraction) { result.progress.append(fraction); });
        QObject::connect(&downloader, &UpdatePackageDownload::finished,
                         [&](std::optional<UpdateInstallError> error) {
                             result.error = error;
                             done = true;
                         });
        // After a timeout `error` is still empty and looks like a success, but this check has then
        // failed the test.
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return result;
    }
    // The same path for each download of a test, so a file kept by one would be seen by the checks
    // after the next.
    QString destination() const { return folder.filePath("update.tar.xz"); }

    std::unique_ptr<LocalHttpsServer> server;
    UpdateTransport transport;
    QByteArray privateKey = Ed25519::generatePrivateKey();
    // Members are initialised in order of declaration, so the private key must stay declared above
    // this one.
    QByteArray publicKey = *Ed25519::publicKeyOf(privateKey);
    QTemporaryDir folder;
};

} // namespace

TEST_F(UpdateNetwork, FetchesAndVerifiesTheSignedRecordWithJsonAccepted)
{
    server->serve(
        "/channel/release.json",
        {200, *ReleaseRecordWriter::envelope(ReleaseRecordWriter::payload(release()), privateKey), {}});
    const UpdateFeedFetch::Outcome outcome = fetch(server->url("/channel/release.json"));
    ASSERT_TRUE(outcome.release);
    // Compares the whole release, so each compared field has to survive writing, signing, transfer
    // and reading.
    EXPECT_EQ(*outcome.release, release());
    ASSERT_EQ(server->requests().size(), 1);
    EXPECT_EQ(server->requests()[0].method, "GET");
    EXPECT_EQ(server->requests()[0].headers.value("accept"), "application/json");
    EXPECT_FALSE(server->requests()[0].headers.contains("authorization"));
}

// The record and the package are asked for as they are: no compression offered (a server taking Qt's
// own offer would announce another length than the record's), no cookie, no credentials; the feed
// asks for JSON. Host, Connection, User-Agent and Accept-Language are Qt's and cannot be left out.
TEST_F(UpdateNetwork, RequestsCarryOnlyTheirAcceptAndNoCompressionOffer)
{
    const QByteArray package(1000, 'k');
    server->serve(
        "/release.json",
        {200, *ReleaseRecordWriter::envelope(ReleaseRecordWriter::payload(release()), privateKey), {}});
    server->serve("/k.tar.xz", {200, package, {}});
    ASSERT_TRUE(fetch(server->url("/release.json")).release);
    ASSERT_EQ(download(server->url("/k.tar.xz"), package.size()).error, std::nullopt);

    // Names are in lower case, as the server records them. These four are left out of the
    // comparison below.
    const QSet<QByteArray> transport{"host", "connection", "user-agent", "accept-language"};
    ASSERT_EQ(server->requests().size(), 2);
    for (const LocalHttpsServer::Request &request : server->requests()) {
        SCOPED_TRACE(request.path.toStdString());
        EXPECT_EQ(request.headers.value("accept-encoding"), "identity");
        QSet<QByteArray> own;
        for (auto header = request.headers.cbegin(); header != request.headers.cend(); ++header) {
            if (!transport.contains(header.key()))
                own.insert(header.key());
        }
        const QSet<QByteArray> expected = request.path == "/release.json"
                                              ? QSet<QByteArray>{"accept", "accept-encoding"}
                                              : QSet<QByteArray>{"accept-encoding"};
        // Equality of the sets works both ways: an additional header fails the test, and so does a
        // missing one.
        EXPECT_EQ(own, expected);
    }
    EXPECT_EQ(server->requests()[0].headers.value("accept"), "application/json");
}

TEST_F(UpdateNetwork, OnlyAPlainOkFromAnAcceptableAddressCounts)
{
    const QByteArray signedBody =
        *ReleaseRecordWriter::envelope(ReleaseRecordWriter::payload(release()), privateKey);
    // The body is a correctly signed record, so the status alone can be the reason for refusing
    // it.
    server->serve("/missing", {404, signedBody, {}});
    server->serve("/unchanged", {304, {}, {}});
    server->serve("/empty", {204, {}, {}});
    server->serve("/to-http", {302, {}, {{"Location", "http://localhost/release.json"}}});
    server->serve("/release.json", {200, signedBody, {}});
    server->serve("/to-other-host",
                  {302, {}, {{"Location", server->url("/release.json", "127.0.0.1").toEncoded()}}});
    // One MiB of spaces with status 200, so the length is what gets it refused, with an error of
    // its own rather than badServerResponse.
    server->serve("/huge", {200, QByteArray(1 << 20, ' '), {}});

    for (const char *path : {"/missing", "/unchanged", "/empty", "/to-http"})
        EXPECT_EQ(fetch(server->url(path)).error, UpdateFeedError::badServerResponse) << path;
    // A redirection to another acceptable host is followed.
    EXPECT_TRUE(fetch(server->url("/to-other-host")).release);
    EXPECT_EQ(fetch(server->url("/huge")).error, UpdateFeedError::tooLong);
}

TEST_F(UpdateNetwork, AServerTheTransportDoesNotTrustIsATransportFailure)
{
    server->serve(
        "/release.json",
        {200, *ReleaseRecordWriter::envelope(ReleaseRecordWriter::payload(release()), privateKey), {}});
    // Default settings without the server's certificate, so the TLS handshake cannot succeed.
    const UpdateTransport systemOnly;
    const UpdateFeedFetch::Outcome outcome = fetch(server->url("/release.json"), std::nullopt, &systemOnly);
    EXPECT_FALSE(outcome.release);
    EXPECT_EQ(outcome.error, UpdateFeedError::transport);
    // Nothing was asked over a connection that failed verification.
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST(PreviewDownloadAccess, AppliesOnlyToAVerificationBuildWithWholeCredentials)
{
    // Mixed case in the host and an explicit port show that the host is stored in lower case and
    // the port is kept.
    const QUrl feed("https://Updates.Example:8443/channel/beta/release.json");
    const auto make = [&](const char *profile, const char *value, const QUrl &url) {
        QProcessEnvironment environment;
        // A null `value` leaves the variable unset, which is a different case from a malformed
        // one.
        if (value)
            environment.insert(PreviewDownloadAccess::environmentVariable, QString::fromUtf8(value));
        return PreviewDownloadAccess::make(
            url, profile ? std::optional(QString::fromUtf8(profile)) : std::nullopt, environment);
    };
    // The credentials are split at the first colon, so a password may contain more: `user:pa:ss`
    // gives `user` and `pa:ss`.
    const std::optional<PreviewDownloadAccess> access = make("verification", "user:pa:ss", feed);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->host, "updates.example");
    EXPECT_EQ(access->port, 8443);
    // The prefix is the feed's path up to its last slash, so packages beside the record are
    // covered.
    EXPECT_EQ(access->pathPrefix, "/channel/beta/");
    EXPECT_EQ(access->user, "user");
    EXPECT_EQ(access->password, "pa:ss");

    EXPECT_FALSE(make("release", "user:pass", feed));
    EXPECT_FALSE(make(nullptr, "user:pass", feed));
    EXPECT_FALSE(make("verification", nullptr, feed));
    // No colon, an empty user and an empty password: half a credential counts as none.
    for (const char *broken : {"userpass", ":pass", "user:"})
        EXPECT_FALSE(make("verification", broken, feed)) << broken;
    EXPECT_FALSE(make("verification", "user:pass", QUrl("http://updates.example/release.json")));

    // A channel at the host's root covers the whole host.
    const std::optional<PreviewDownloadAccess> root =
        make("verification", "u:p", QUrl("https://h/release.json"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->pathPrefix, "/");
    // The address names no port, so the HTTPS default is filled in.
    EXPECT_EQ(root->port, 443);

    // A first Basic challenge from the feed's own host and port. The host differs in case and must
    // still match.
    const PreviewDownloadAccess::Challenge basic{0, false, "Basic", "https", "UPDATES.example", 8443};
    EXPECT_TRUE(access->permits(basic, QUrl("https://updates.example:8443/channel/beta/k.tar.xz")));
    EXPECT_FALSE(access->permits(basic, QUrl("https://updates.example:8443/channel/other/k.tar.xz")));
    // Without a request address the path cannot be checked against the prefix, so the credentials
    // are withheld.
    EXPECT_FALSE(access->permits(basic, std::nullopt));
    // Each copy below changes one field of the accepted challenge. A previous failure means the
    // credentials were already turned down, so they are not sent again.
    PreviewDownloadAccess::Challenge retried = basic;
    retried.previousFailures = 1;
    PreviewDownloadAccess::Challenge otherPort = basic;
    otherPort.port = 443;
    PreviewDownloadAccess::Challenge digest = basic;
    digest.method = "Digest";
    PreviewDownloadAccess::Challenge proxy = basic;
    proxy.proxy = true;
    // This address was accepted with `basic` above, so the changed field must cause the refusal.
    for (const auto &challenge : {retried, otherPort, digest, proxy})
        EXPECT_FALSE(access->permits(challenge, QUrl("https://updates.example:8443/channel/beta/k.tar.xz")));
}

TEST_F(UpdateNetwork, DownloadKeepsExactlyTheAnnouncedPackage)
{
    const QByteArray package(300000, 'k');
    server->serve("/k.tar.xz", {200, package, {}});
    const Download ok = download(server->url("/k.tar.xz"), package.size());
    EXPECT_EQ(ok.error, std::nullopt);
    ASSERT_FALSE(ok.progress.isEmpty());
    // The last report must be the full size, 300000 of 300000 bytes.
    EXPECT_DOUBLE_EQ(ok.progress.last(), 1.0);
    QFile file(destination());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing digests covers the whole content, while a mismatch prints two short strings
    // instead of the package.
    EXPECT_EQ(Sha256::hexOf(file.readAll()), Sha256::hexOf(package));
}

TEST_F(UpdateNetwork, DownloadFailuresKeepNothing)
{
    const QByteArray package(100000, 'k');
    // The body `no` is 2 bytes long and the table expects 2, so the size cannot be what fails
    // these requests.
    server->serve("/forbidden", {403, "no", {}});
    server->serve("/unauthorised", {401, "no", {}});
    // Serves the full package with status 404: the announced size is right and the status has to
    // decide.
    server->serve("/missing", {404, package, {}});
    server->serve("/k.tar.xz", {200, package, {}});
    server->serve("/to-http", {302, {}, {{"Location", "http://localhost/k.tar.xz"}}});
    struct Case
    {
        const char *path;
        qint64 expected;
        UpdateInstallError error;
    };
    // The last two rows expect 100001 and 99999 bytes from a server that sends 100000, so a
    // deviation of one byte either way is refused.
    const Case cases[] = {
        {"/forbidden", 2, UpdateInstallError::access},
        {"/unauthorised", 2, UpdateInstallError::access},
        {"/missing", package.size(), UpdateInstallError::download},
        {"/to-http", package.size(), UpdateInstallError::download},
        // The server announces another size than the record, or sends more than it names.
        {"/k.tar.xz", package.size() + 1, UpdateInstallError::download},
        {"/k.tar.xz", package.size() - 1, UpdateInstallError::download},
    };
    for (const Case &c : cases) {
        const Download result = download(server->url(c.path), c.expected);
        EXPECT_EQ(result.error, c.error) << c.path;
        EXPECT_FALSE(QFileInfo::exists(destination())) << c.path;
        // The name with `.part` added is checked as well, so a partly written download may not
        // stay behind either.
        EXPECT_FALSE(QFileInfo::exists(destination() + ".part")) << c.path;
        // The error page here is as long as the expected package; its bytes must still not be
        // reported as progress of the download.
        if (QByteArray(c.path) == "/missing") {
            EXPECT_TRUE(result.progress.isEmpty());
        }
    }
}
