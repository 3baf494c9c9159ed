#include "updates/UpdateRelease.h"

#include "platform/Ed25519.h"
#include "updates/ReleaseRecordWriter.h"

#include <gtest/gtest.h>

namespace {

const QString goodDigest = QString(64, u'a');

UpdateRelease::Installer installer(const char *url = "https://updates.example/k/Kestrela-1.4.2.tar.xz")
{
    return {QUrl(QString::fromUtf8(url)), goodDigest, 1000};
}

UpdateRelease releaseWithInstallers(std::optional<QMap<QString, UpdateRelease::Installer>> installers =
                                        QMap<QString, UpdateRelease::Installer>{{"x86_64", installer()}})
{
    return {"1.4.2", "512", QUrl("https://updates.example/k/"), std::move(installers)};
}

struct Channel
{
    QByteArray privateKey = Ed25519::generatePrivateKey();
    QByteArray publicKey = *Ed25519::publicKeyOf(privateKey);

    QByteArray sign(const QByteArray &payload) const
    {
        return *ReleaseRecordWriter::envelope(payload, privateKey);
    }
    QByteArray sign(const UpdateRelease &record) const { return sign(ReleaseRecordWriter::payload(record)); }
};

} // namespace

TEST(UpdateRelease, AcceptsOnlyHttpsAddressesWithHostAndNoCredentials)
{
    const std::pair<const char *, bool> cases[] = {
        {"https://host/feed.json", true},       {"HTTPS://host:8443/a/b?c=d", true},
        {"http://host/feed.json", false},       {"https:///feed.json", false},
        {"https://user@host/feed.json", false}, {"https://user:pass@host/feed.json", false},
        {"ftp://host/feed.json", false},        {"", false},
    };
    for (const auto &[url, ok] : cases)
        EXPECT_EQ(UpdateRelease::secureURL(QUrl(QString::fromUtf8(url))), ok) << url;
}

TEST(UpdateRelease, InstallerRules)
{
    EXPECT_TRUE(installer().isValid());
    EXPECT_TRUE(installer("https://h/KESTRELA.TAR.XZ").isValid());
    EXPECT_FALSE(installer("http://h/k.tar.xz").isValid());
    EXPECT_FALSE(installer("https://h/k.dmg").isValid());
    EXPECT_FALSE(installer("https://h/k.tar.gz").isValid());
    UpdateRelease::Installer empty = installer();
    empty.bytes = 0;
    EXPECT_FALSE(empty.isValid());
    UpdateRelease::Installer upper = installer();
    upper.sha256 = QString(64, u'A');
    EXPECT_FALSE(upper.isValid());
    UpdateRelease::Installer shortDigest = installer();
    shortDigest.sha256.chop(1);
    EXPECT_FALSE(shortDigest.isValid());
}

TEST(UpdateRelease, VerifiesASignedRecordAndPicksThisProcessorsInstaller)
{
    const Channel channel;
    const UpdateRelease::Verified result =
        UpdateRelease::verified(channel.sign(releaseWithInstallers()), channel.publicKey);
    ASSERT_TRUE(result.release);
    EXPECT_EQ(*result.release, releaseWithInstallers());
    EXPECT_EQ(result.release->installer(), installer());

    const UpdateRelease withoutInstallers = releaseWithInstallers(std::nullopt);
    const UpdateRelease::Verified bare =
        UpdateRelease::verified(channel.sign(withoutInstallers), channel.publicKey);
    ASSERT_TRUE(bare.release);
    EXPECT_FALSE(bare.release->installer());

    const UpdateRelease otherProcessor =
        releaseWithInstallers(QMap<QString, UpdateRelease::Installer>{{"arm64", installer()}});
    const UpdateRelease::Verified arm =
        UpdateRelease::verified(channel.sign(otherProcessor), channel.publicKey);
    ASSERT_TRUE(arm.release);
    EXPECT_FALSE(arm.release->installer());

    const UpdateRelease emptyMap = releaseWithInstallers(QMap<QString, UpdateRelease::Installer>{});
    EXPECT_TRUE(UpdateRelease::verified(channel.sign(emptyMap), channel.publicKey).release);
}

TEST(UpdateRelease, RejectsWhatIsNotSignedByTheChannel)
{
    const Channel channel;
    const Channel stranger;
    const QByteArray payload = ReleaseRecordWriter::payload(releaseWithInstallers());
    const QByteArray signature = *Ed25519::sign(channel.privateKey, payload);

    QByteArray altered = payload;
    altered.replace("512", "513");
    QByteArray truncatedSignature = signature;
    truncatedSignature.chop(1);

    const std::pair<QByteArray, const char *> cases[] = {
        {stranger.sign(payload), "signed with another key"},
        {ReleaseRecordWriter::envelopeOf(altered, signature), "payload changed after signing"},
        {ReleaseRecordWriter::envelopeOf(payload, truncatedSignature), "signature of 63 bytes"},
        {ReleaseRecordWriter::envelopeOf(payload, QByteArray(64, '\0')), "signature of zeros"},
    };
    for (const auto &[body, what] : cases) {
        const UpdateRelease::Verified result = UpdateRelease::verified(body, channel.publicKey);
        EXPECT_FALSE(result.release) << what;
        EXPECT_EQ(result.error, UpdateFeedError::untrusted) << what;
    }
}

TEST(UpdateRelease, MalformedEnvelopesAndPayloadsAreDecodingFailures)
{
    const Channel channel;
    const QByteArray good = ReleaseRecordWriter::payload(releaseWithInstallers());
    const std::pair<QByteArray, const char *> cases[] = {
        {"[]", "envelope not an object"},
        {"{\"payload\":\"" + good.toBase64() + "\"}", "no signature"},
        {"{\"payload\":1,\"signature\":\"AAAA\"}", "payload not a string"},
        {"{\"payload\":\"@@@@\",\"signature\":\"AAAA\"}", "payload not base64"},
        {"not json", "not JSON"},
        {channel.sign(QByteArray("[1]")), "signed payload not an object"},
        {channel.sign(QByteArray(R"({"version":"1.0","downloadPage":"https://h/"})")), "no build"},
        {channel.sign(QByteArray(R"({"version":1,"build":"1","downloadPage":"https://h/"})")),
         "version a number"},
        {channel.sign(QByteArray(
             R"({"version":"1","build":"1","downloadPage":"https://h/","installers":{"x86_64":{"url":"https://h/a.tar.xz","sha256":"x","bytes":1.5}}})")),
         "bytes a fraction"},
        {channel.sign(
             QByteArray(R"({"version":"1","build":"1","downloadPage":"https://h/","installers":[]})")),
         "installers a list"},
    };
    for (const auto &[body, what] : cases) {
        const UpdateRelease::Verified result = UpdateRelease::verified(body, channel.publicKey);
        EXPECT_FALSE(result.release) << what;
        EXPECT_EQ(result.error, UpdateFeedError::malformed) << what;
    }
}

TEST(UpdateRelease, SignedButUnacceptableRecordsAreRejected)
{
    const Channel channel;
    UpdateRelease badVersion = releaseWithInstallers();
    badVersion.version = "1.4.";
    UpdateRelease badBuild = releaseWithInstallers();
    badBuild.build = "b512";
    UpdateRelease insecurePage = releaseWithInstallers();
    insecurePage.downloadPage = QUrl("http://updates.example/");
    UpdateRelease::Installer upper = installer();
    upper.sha256 = upper.sha256.toUpper();
    // The bad entry is not this processor's, and still spoils the record.
    const UpdateRelease badOtherInstaller = releaseWithInstallers(
        QMap<QString, UpdateRelease::Installer>{{"x86_64", installer()}, {"arm64", upper}});
    for (const UpdateRelease &record : {badVersion, badBuild, insecurePage, badOtherInstaller}) {
        const UpdateRelease::Verified result =
            UpdateRelease::verified(channel.sign(record), channel.publicKey);
        EXPECT_FALSE(result.release) << record.version.toStdString();
        EXPECT_EQ(result.error, UpdateFeedError::untrusted);
    }
}

TEST(UpdateRelease, BodyLimitIsSixtyFourKibibytes)
{
    const Channel channel;
    const QByteArray signedRecord = channel.sign(releaseWithInstallers());
    // JSON allows white space after the envelope: pad it to exactly the limit, then one byte more.
    QByteArray atLimit = signedRecord + QByteArray(UpdateRelease::maximumBodySize - signedRecord.size(), ' ');
    EXPECT_TRUE(UpdateRelease::verified(atLimit, channel.publicKey).release);
    const UpdateRelease::Verified tooLong = UpdateRelease::verified(atLimit + ' ', channel.publicKey);
    EXPECT_FALSE(tooLong.release);
    EXPECT_EQ(tooLong.error, UpdateFeedError::tooLong);
}
