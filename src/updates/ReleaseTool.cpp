// kestrela-release: packs an application folder into the installer package and writes the signed
// release record that names it.
//
//   kestrela-release generate-key <private-key-file>
//       writes a new private key (base64 of the 32-byte seed, mode 0600) and prints the public key
//       to put into "KestrelaUpdatePublicKey".
//   kestrela-release make <private-key-file> <application-folder> <package-url> <download-page> <out-folder>
//       writes <out-folder>/<package file name> and <out-folder>/release.json.

#include "platform/BundleManifest.h"
#include "platform/Ed25519.h"
#include "platform/Sha256.h"
#include "updates/ReleaseRecordWriter.h"
#include "updates/UpdateArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <cstdio>
#include <sys/stat.h>

namespace {

int fail(const char *message)
{
    std::fprintf(stderr, "kestrela-release: %s\n", message);
    return 1;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

std::optional<QByteArray> readKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray::FromBase64Result key =
        QByteArray::fromBase64Encoding(file.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != Ed25519::keySize)
        return std::nullopt;
    return key.decoded;
}

int generateKey(const QString &path)
{
    const QByteArray key = Ed25519::generatePrivateKey();
    if (key.isEmpty() || !writeFile(path, key.toBase64() + '\n') ||
        ::chmod(QFile::encodeName(path).constData(), 0600) != 0)
        return fail("cannot write the key file");
    std::printf("%s\n", Ed25519::publicKeyOf(key)->toBase64().constData());
    return 0;
}

int make(const QStringList &arguments)
{
    const std::optional<QByteArray> key = readKey(arguments[0]);
    if (!key)
        return fail("the key file does not hold a base64 Ed25519 private key");
    const BundleManifest manifest = BundleManifest::load(arguments[1]);
    const std::optional<QString> version = manifest.text(QStringLiteral("CFBundleShortVersionString"));
    const std::optional<QString> build = manifest.text(QStringLiteral("CFBundleVersion"));
    if (!version || !build)
        return fail("the application folder has no manifest with a version and a build");
    const QUrl packageUrl(arguments[2], QUrl::StrictMode);
    const QString package = QDir(arguments[4]).filePath(QFileInfo(packageUrl.path()).fileName());
    if (!UpdateArchive::pack(arguments[1], package))
        return fail("cannot pack the application folder");
    QFile packed(package);
    if (!packed.open(QIODevice::ReadOnly))
        return fail("cannot read the package");
    UpdateRelease::Installer installer{packageUrl, Sha256::hexOf(packed.readAll()), packed.size()};
    UpdateRelease release{*version, *build, QUrl(arguments[3], QUrl::StrictMode),
                          QMap<QString, UpdateRelease::Installer>{{UpdateRelease::processor, installer}}};
    if (!installer.isValid() || !UpdateRelease::secureURL(release.downloadPage))
        return fail("the addresses must be https, and the package's name must end in .tar.xz");
    const std::optional<QByteArray> body =
        ReleaseRecordWriter::envelope(ReleaseRecordWriter::payload(release), *key);
    if (!body || !writeFile(QDir(arguments[4]).filePath(QStringLiteral("release.json")), *body))
        return fail("cannot write the release record");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.size() == 2 && arguments[0] == u"generate-key")
        return generateKey(arguments[1]);
    if (arguments.size() == 6 && arguments[0] == u"make")
        return make(arguments.mid(1));
    return fail("usage: kestrela-release generate-key <key-file> | make <key-file> <application-folder> "
                "<package-url> <download-page> <out-folder>");
}
