#include "ApplicationFolderFixture.h"
#include "LocalHttpsServer.h"
#include "platform/Ed25519.h"
#include "platform/Sha256.h"
#include "support/EventLoopWait.h"
#include "support/QtPrinters.h"
#include "updates/ApplicationFolderCheck.h"
#include "updates/ReleaseRecordWriter.h"
#include "updates/UpdateArchive.h"
#include "updates/UpdateFeedFetch.h"
#include "updates/UpdatePreparation.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The release tool as its user runs it: a key made by the tool, an application folder, and the record
// and package it writes, taken through the application's own checks.
class ReleaseTool : public ::testing::Test
{
protected:
    struct Run
    {
        int status = -1;
        QString output;
        QString error;
    };

    void SetUp() override
    {
        ensureQtApplication();
        root = QFileInfo(temp.path()).canonicalFilePath();
        ASSERT_TRUE(ApplicationFolderFixture::writeInstalledAndNext(root));
        ASSERT_TRUE(QDir().mkpath(root + "/out"));
        const Run key = run({"generate-key", root + "/channel.key"});
        ASSERT_EQ(key.status, 0) << key.error.toStdString();
        publicKey = QByteArray::fromBase64(key.output.trimmed().toLatin1());
    }

    static Run run(const QStringList &arguments)
    {
        QProcess tool;
        tool.start(KESTRELA_RELEASE_TOOL, arguments);
        Run result;
        if (!tool.waitForFinished(30000))
            return result;
        result.status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        result.output = QString::fromUtf8(tool.readAllStandardOutput());
        result.error = QString::fromUtf8(tool.readAllStandardError());
        return result;
    }

    Run make(const QString &packageUrl, const QString &downloadPage = "https://kestrela.example/download")
    {
        return run({"make", root + "/channel.key", root + "/build/Kestrela", packageUrl, downloadPage,
                    root + "/out"});
    }

    // The tool ends with status 1 and one line on standard error, and leaves the out folder empty.
    void expectRefused(const char *what, const QStringList &arguments, const char *message);

    QByteArray read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir temp;
    QString root;
    QByteArray publicKey;
};

// Addresses the application accepts, for the cases that break something else.
const QString url = QStringLiteral("https://updates.example/k/Kestrela-1.1.tar.xz");
const QString page = QStringLiteral("https://kestrela.example/download");

struct RefusalCase
{
    const char *what;
    QStringList arguments;
    const char *message;
};

// The names made in a folder while it is watched, even those removed again before anyone looks.
class CreationWatch
{
public:
    explicit CreationWatch(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~CreationWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CreationWatch(const CreationWatch &) = delete;
    CreationWatch &operator=(const CreationWatch &) = delete;

    bool watching() const { return m_fd >= 0; }

    QStringList created() const
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return names;
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0)
                    names.append(QFile::decodeName(event->name));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
};

QByteArray withPayload(const QByteArray &body, const std::function<void(QJsonObject &)> &change)
{
    const QJsonObject envelope = QJsonDocument::fromJson(body).object();
    const QByteArray payload = QByteArray::fromBase64(envelope["payload"].toString().toLatin1());
    QJsonObject record = QJsonDocument::fromJson(payload).object();
    change(record);
    return ReleaseRecordWriter::envelopeOf(
        QJsonDocument(record).toJson(QJsonDocument::Compact),
        QByteArray::fromBase64(envelope["signature"].toString().toLatin1()));
}

} // namespace

TEST_F(ReleaseTool, KeyFileIsPrivateAndItsPublicHalfIsPrinted)
{
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(root + "/channel.key").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(publicKey.size(), 32);

    const QByteArray key = read(root + "/channel.key");
    EXPECT_EQ(run({"generate-key", root + "/channel.key"}).status, 1);
    EXPECT_EQ(read(root + "/channel.key"), key) << "the channel's key is never replaced";
}

TEST_F(ReleaseTool, ARecordItSignsIsFetchedVerifiedAndItsPackageStaged)
{
    // Names in Russian are packed as the application reads them, whatever the tool's locale.
    QDir().mkpath(root + "/build/Kestrela/share/kestrela");
    QFile help(root + "/build/Kestrela/share/kestrela/Начало работы.html");
    ASSERT_TRUE(help.open(QIODevice::WriteOnly) && help.write("<html></html>") > 0);
    help.close();
    LocalHttpsServer server;
    const QUrl packageUrl = server.url("/channel/Kestrela-1.1.tar.xz");
    const Run made = make(packageUrl.toString());
    ASSERT_EQ(made.status, 0) << made.error.toStdString();
    const QByteArray package = read(root + "/out/Kestrela-1.1.tar.xz");
    ASSERT_FALSE(package.isEmpty());
    server.serve("/channel/release.json", {200, read(root + "/out/release.json"), {}});
    server.serve("/channel/Kestrela-1.1.tar.xz", {200, package, {}});
    UpdateTransport transport;
    transport.tls.addCaCertificate(server.certificate());

    std::optional<UpdateFeedFetch::Outcome> outcome;
    UpdateFeedFetch fetch(server.url("/channel/release.json"), publicKey, transport, std::nullopt);
    QObject::connect(&fetch, &UpdateFeedFetch::finished,
                     [&outcome](UpdateFeedFetch::Outcome result) { outcome = result; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->release);
    const UpdateRelease &release = *outcome->release;
    EXPECT_EQ(release.version, "1.1");
    EXPECT_EQ(release.build, "2");
    EXPECT_EQ(release.downloadPage, QUrl("https://kestrela.example/download"));
    ASSERT_TRUE(release.installer());
    EXPECT_EQ(release.installer()->url, packageUrl);
    EXPECT_EQ(release.installer()->bytes, package.size());
    EXPECT_EQ(release.installer()->sha256, Sha256::hexOf(package));

    UpdatePreparation::Request request;
    request.installer = *release.installer();
    request.release = release;
    request.installed = root + "/apps/Kestrela";
    request.transport = transport;
    UpdatePreparation preparation(request);
    std::optional<UpdatePreparation::Result> prepared;
    QObject::connect(&preparation, &UpdatePreparation::finished,
                     [&prepared](UpdatePreparation::Result result) { prepared = result; });
    preparation.start();
    ASSERT_TRUE(waitUntil([&] { return prepared.has_value(); }));
    EXPECT_TRUE(prepared->failure.isEmpty()) << prepared->failure.toStdString();
    EXPECT_EQ(read(prepared->staged + "/bin/kestrela"), ApplicationFolderFixture::elfHeader(62));
    EXPECT_EQ(read(prepared->staged + "/share/kestrela/Начало работы.html"), "<html></html>");
}

TEST_F(ReleaseTool, TamperedRecordsAreRefused)
{
    ASSERT_EQ(make("https://updates.example/k/Kestrela-1.1.tar.xz").status, 0);
    const QByteArray body = read(root + "/out/release.json");
    ASSERT_TRUE(UpdateRelease::verified(body, publicKey).release);

    struct Case
    {
        const char *what;
        QByteArray body;
        QByteArray key;
    };
    QByteArray flippedSignature = body;
    const qsizetype signatureAt = body.indexOf("\"signature\":\"") + 14;
    flippedSignature[signatureAt] = flippedSignature[signatureAt] == 'A' ? 'B' : 'A';
    const Case cases[] = {
        {"a newer version written in", withPayload(body, [](QJsonObject &r) { r["version"] = "9.0"; }),
         publicKey},
        {"the package moved elsewhere",
         withPayload(body,
                     [](QJsonObject &r) {
                         QJsonObject installers = r["installers"].toObject();
                         QJsonObject intel = installers["x86_64"].toObject();
                         intel["url"] = "https://evil.example/Kestrela-1.1.tar.xz";
                         installers["x86_64"] = intel;
                         r["installers"] = installers;
                     }),
         publicKey},
        {"a signature byte changed", flippedSignature, publicKey},
        {"another channel's key", body, *Ed25519::publicKeyOf(Ed25519::generatePrivateKey())},
    };
    for (const Case &c : cases) {
        const UpdateRelease::Verified verified = UpdateRelease::verified(c.body, c.key);
        EXPECT_FALSE(verified.release) << c.what;
        EXPECT_EQ(verified.error, UpdateFeedError::untrusted) << c.what;
    }

    // The package itself is bound by the record's size and digest.
    const UpdateRelease::Installer installer = *UpdateRelease::verified(body, publicKey).release->installer();
    QByteArray package = read(root + "/out/Kestrela-1.1.tar.xz");
    package[package.size() / 2] = char(package[package.size() / 2] ^ 0x01);
    QFile changed(root + "/changed.tar.xz");
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly) && changed.write(package) == package.size());
    changed.close();
    EXPECT_EQ(UpdatePreparation::verifyPackage(changed.fileName(), installer), UpdateInstallError::signature);
}

void ReleaseTool::expectRefused(const char *what, const QStringList &arguments, const char *message)
{
    const Run result = run(arguments);
    EXPECT_EQ(result.status, 1) << what;
    EXPECT_TRUE(result.error.startsWith("kestrela-release: ")) << what;
    EXPECT_TRUE(result.error.contains(message)) << what << ": " << result.error.toStdString();
    EXPECT_TRUE(result.output.isEmpty()) << what;
    EXPECT_EQ(QDir(root + "/out").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList())
        << what << ": nothing is left in the out folder";
}

TEST_F(ReleaseTool, CommandAndKeyMistakesAreRefusedWithAClearMessage)
{
    QFile garbage(root + "/garbage.key");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly) && garbage.write("not a key\n") > 0);
    garbage.close();
    const QString key = root + "/channel.key", app = root + "/build/Kestrela", out = root + "/out";
    const RefusalCase cases[] = {
        {"no command", {}, "usage: kestrela-release"},
        {"an unknown command", {"sign", key}, "usage: kestrela-release"},
        {"an argument missing", {"make", key, app, url, page}, "usage: kestrela-release"},
        {"a missing key file", {"make", root + "/none.key", app, url, page, out}, "private key"},
        {"a key file of text", {"make", garbage.fileName(), app, url, page, out}, "private key"},
        {"a key file in a missing folder", {"generate-key", root + "/none/channel.key"}, "cannot write"},
        {"a key that exists already", {"generate-key", key}, "never replaced"},
    };
    for (const RefusalCase &c : cases)
        expectRefused(c.what, c.arguments, c.message);
}

TEST_F(ReleaseTool, ReleasesTheApplicationWouldRefuseAreNeverWritten)
{
    ASSERT_TRUE(QDir().mkpath(root + "/empty"));
    ApplicationFolderFixture unparsable;
    unparsable.version = "1.1-beta";
    ASSERT_TRUE(unparsable.writeAt(root + "/beta"));
    const QString key = root + "/channel.key", app = root + "/build/Kestrela", out = root + "/out";
    const RefusalCase cases[] = {
        {"a folder without a manifest", {"make", key, root + "/empty", url, page, out}, "manifest"},
        {"a version the application cannot read", {"make", key, root + "/beta", url, page, out}, "1.1-beta"},
        {"a plain-http package",
         {"make", key, app, "http://updates.example/k/Kestrela-1.1.tar.xz", page, out},
         "https"},
        {"a package that is no .tar.xz",
         {"make", key, app, "https://updates.example/k/Kestrela.zip", page, out},
         ".tar.xz"},
        {"a plain-http download page", {"make", key, app, url, "http://kestrela.example/", out}, "https"},
        {"a missing out folder", {"make", key, app, url, page, root + "/none"}, "out folder"},
    };
    for (const RefusalCase &c : cases)
        expectRefused(c.what, c.arguments, c.message);
}

// Folders that every application would refuse once unpacked from any package: the tool refuses to
// sign them with a line naming why, and the same folder packed by another packer (tar) is refused by
// the application's own unpacking and checks. A fault of the folder itself is found before packing
// begins, with no package file ever made, and so are bytes that pack far too well; only what the
// package's size decides beyond them waits for packing.
TEST_F(ReleaseTool, FoldersTheApplicationRefusesAreRefusedForTheSameReasons)
{
    struct Case
    {
        const char *what;
        std::function<bool(const QString &folder)> change;
        const char *message;
        bool packed = false;
    };
    const auto write = [](const QString &path, const QByteArray &content) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    const auto chmodTo = [](const QString &path, mode_t mode) {
        return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    };
    const Case cases[] = {
        {"a file writable by others",
         [&](const QString &folder) { return chmodTo(folder + "/bin/kestrela", 0757); },
         "Kestrela/bin/kestrela: writable by others"},
        {"a set-user-id program",
         [&](const QString &folder) { return chmodTo(folder + "/bin/kestrela", 04755); },
         "Kestrela/bin/kestrela: a set-user-id"},
        {"a named pipe",
         [](const QString &folder) {
             return QDir().mkpath(folder + "/share") &&
                    ::mkfifo(QFile::encodeName(folder + "/share/pipe").constData(), 0644) == 0;
         },
         "Kestrela/share/pipe: neither a file"},
        {"a line feed in a name",
         [&](const QString &folder) { return write(folder + "/bin/two\nlines", "x"); },
         "a line break in the name"},
        {"a link out of the folder",
         [](const QString &folder) { return QFile::link("/etc/passwd", folder + "/bin/passwd"); },
         "Kestrela/bin/passwd: a link that leaves"},
        {"the application folder a link to the real one",
         [](const QString &folder) {
             return QDir().rename(folder, folder + "-1.1") && QFile::link("Kestrela-1.1", folder);
         },
         "Kestrela: the application folder itself is a symbolic link"},
        {"a name that is not UTF-8",
         [](const QString &folder) {
             const QByteArray name = QFile::encodeName(folder) + "/bin/\xd0\x9d\xd0\xb0\xff.html";
             const int made = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
             return made >= 0 && ::close(made) == 0;
         },
         "a name that is not UTF-8"},
        {"a folder packing far better than sixteen to one",
         [&](const QString &folder) { return write(folder + "/zeros", QByteArray(8 << 20, '\0')); },
         "packs too well"},
        // Refused before packing, though random bytes lie at every place a guess made at places
        // known beforehand would read: a kilobyte at each is enough to make such a guess take the
        // file for one packing eight to one, and too little to sway a guess at random places even
        // when one of its pieces happens to hold it.
        {"zeros with random bytes at evenly spread places",
         [&](const QString &folder) {
             QByteArray zeros(8 << 20, '\0');
             for (qint64 piece = 0; piece < 8; ++piece)
                 for (qint64 at = 0; at < 1024; ++at)
                     zeros[(zeros.size() - 8192) / 7 * piece + at] =
                         char(QRandomGenerator::global()->generate());
             return write(folder + "/zeros", zeros);
         },
         "nothing was packed"},
        {"a folder of many empty files",
         [&](const QString &folder) {
             QDir().mkpath(folder + "/many");
             for (int i = 0; i < 20000; ++i)
                 if (!write(folder + QStringLiteral("/many/%1").arg(i), {}))
                     return false;
             return true;
         },
         "too many entries", true},
        {"a program for another processor",
         [&](const QString &folder) {
             return write(folder + "/bin/kestrela", ApplicationFolderFixture::elfHeader(183)) &&
                    chmodTo(folder + "/bin/kestrela", 0755);
         },
         "x86-64"},
    };
    const QString key = root + "/channel.key", out = root + "/out";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir caseRoot;
        const QString folder = caseRoot.filePath("Kestrela");
        ApplicationFolderFixture next;
        next.version = "1.1";
        next.build = "2";
        ASSERT_TRUE(next.writeAt(folder));
        ASSERT_TRUE(c.change(folder));

        const CreationWatch outFolder(out);
        ASSERT_TRUE(outFolder.watching());
        expectRefused(c.what, {"make", key, folder, url, page, out}, c.message);
        if (!c.packed) {
            EXPECT_EQ(outFolder.created(), QStringList()) << "refused only once packing had begun";
        }

        QProcess tar;
        tar.start("tar", {"-C", caseRoot.path(), "-cJf", caseRoot.filePath("other.tar.xz"), "Kestrela"});
        ASSERT_TRUE(tar.waitForFinished(60000) && tar.exitCode() == 0)
            << tar.readAllStandardError().toStdString();
        ASSERT_TRUE(QDir().mkpath(caseRoot.filePath("unpacked")));
        std::optional<UpdateInstallError> refused =
            UpdateArchive::unpack(caseRoot.filePath("other.tar.xz"), caseRoot.filePath("unpacked"));
        if (!refused)
            refused = ApplicationFolderCheck::verifyApplication(caseRoot.filePath("unpacked/Kestrela"),
                                                                root + "/apps/Kestrela", "1.1", "2");
        EXPECT_TRUE(refused) << "the application takes what the tool refused";
    }
}

// A release made earlier into the same out folder stays whole when the next one is refused while
// packing, and is replaced only by a release that is signed.
TEST_F(ReleaseTool, ARefusedReleaseLeavesTheEarlierPackageOfItsNameAsItWas)
{
    ASSERT_EQ(make(url).status, 0);
    const QByteArray package = read(root + "/out/Kestrela-1.1.tar.xz");
    const QByteArray record = read(root + "/out/release.json");
    ASSERT_FALSE(package.isEmpty());

    QFile zeros(root + "/build/Kestrela/zeros");
    ASSERT_TRUE(zeros.open(QIODevice::WriteOnly) && zeros.write(QByteArray(8 << 20, '\0')) == 8 << 20);
    zeros.close();
    const Run refused = make(url);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.error.contains("packs too well")) << refused.error.toStdString();
    EXPECT_EQ(read(root + "/out/Kestrela-1.1.tar.xz"), package);
    EXPECT_EQ(read(root + "/out/release.json"), record);
    EXPECT_EQ(QDir(root + "/out").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"Kestrela-1.1.tar.xz", "release.json"}));

    ASSERT_TRUE(zeros.open(QIODevice::WriteOnly) && zeros.write("a few bytes more") > 0);
    zeros.close();
    ASSERT_EQ(make(url).status, 0);
    EXPECT_NE(read(root + "/out/Kestrela-1.1.tar.xz"), package);
    EXPECT_NE(read(root + "/out/release.json"), record);
    EXPECT_EQ(QDir(root + "/out").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"Kestrela-1.1.tar.xz", "release.json"}));
}
