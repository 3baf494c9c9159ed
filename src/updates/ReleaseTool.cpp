// kestrela-release: packs an application folder into the installer package and writes the signed
// release record that names it.
//
//   kestrela-release generate-key <private-key-file>
//       writes a new private key (base64 of the 32-byte seed, mode 0600; an existing file is never
//       replaced) and prints the public key to put into "KestrelaUpdatePublicKey".
//   kestrela-release make <private-key-file> <application-folder> <package-url> <download-page> <out-folder>
//       writes <out-folder>/<package file name> and <out-folder>/release.json.

#include "platform/BundleManifest.h"
#include "platform/Ed25519.h"
#include "platform/Sha256.h"
#include "updates/ApplicationFolderCheck.h"
#include "updates/ReleaseRecordWriter.h"
#include "updates/UpdateArchive.h"
#include "updates/UpdateVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <clocale>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "kestrela-release: %s\n", message.toLocal8Bit().constData());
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

// The key never exists with wider rights, and an existing key, which installed builds trust, is
// never replaced.
bool writePrivateFile(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (::close(fd) != 0 || !written) {
        QFile::remove(path);
        return false;
    }
    return true;
}

int generateKey(const QString &path)
{
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        return fail(QStringLiteral("%1 already exists; a channel key is never replaced").arg(path));
    const QByteArray key = Ed25519::generatePrivateKey();
    if (key.isEmpty() || !writePrivateFile(path, key.toBase64() + '\n'))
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
    // The application refuses a signed record whose version it cannot read; better not to sign one.
    if (!UpdateVersion::parse(*version, *build))
        return fail(QStringLiteral("the version \"%1\" and build \"%2\" are not one to four numbers "
                                   "separated by dots")
                        .arg(*version, *build));
    const QUrl packageUrl(arguments[2], QUrl::StrictMode);
    const QUrl downloadPage(arguments[3], QUrl::StrictMode);
    const QString packageName = QFileInfo(packageUrl.path()).fileName();
    if (!UpdateRelease::secureURL(packageUrl) || !UpdateRelease::secureURL(downloadPage))
        return fail("the package and download page addresses must be https with a host");
    if (!packageName.endsWith(QStringLiteral(".tar.xz")))
        return fail("the package's name must end in .tar.xz");
    if (!QFileInfo(arguments[4]).isDir())
        return fail("cannot write into the out folder: it is not a folder");

    if (ApplicationFolderCheck::runnable(arguments[1]))
        return fail(
            QStringLiteral("the application refuses the folder: its executable (bin/ and the manifest's "
                           "\"%1\") is missing or no x86-64 ELF file")
                .arg(ApplicationFolderCheck::executableKey));

    // Whatever every application would refuse is never signed: the package keeps the rules by which
    // they unpack it and check the folder it holds, and the whole folder is checked before packing
    // begins. It is packed under a hidden name and put in place only once signed, so a refusal leaves
    // an earlier package of the same name as it was.
    const QDir out(arguments[4]);
    const QString package = out.filePath(u'.' + packageName + QStringLiteral(".packing"));
    // One a run that was killed while packing left behind.
    QFile::remove(package);
    const UpdateArchive::Packed packed = UpdateArchive::pack(arguments[1], package);
    if (!packed.refused.isEmpty())
        return fail(packed.refused + QStringLiteral(": the application refuses a package holding it"));
    if (const std::optional<UpdateArchive::Estimate> estimate = packed.packsTooWell)
        return fail(QStringLiteral("the folder packs too well: %1 bytes that pack to about %2, more than the "
                                   "application unpacks from a package of that size (%3); nothing was packed")
                        .arg(estimate->bytes)
                        .arg(estimate->packageBytes)
                        .arg(UpdateArchive::unpackedByteLimit(estimate->packageBytes)));
    if (!packed)
        return fail("cannot pack the application folder");
    const qint64 packageBytes = QFileInfo(package).size();
    if (packed.contents.bytes > UpdateArchive::unpackedByteLimit(packageBytes)) {
        QFile::remove(package);
        return fail(QStringLiteral("the folder packs too well: %1 bytes in a package of %2, more than the "
                                   "application unpacks from it (%3)")
                        .arg(packed.contents.bytes)
                        .arg(packageBytes)
                        .arg(UpdateArchive::unpackedByteLimit(packageBytes)));
    }
    if (packed.contents.entries > UpdateArchive::unpackedEntryLimit(packageBytes)) {
        QFile::remove(package);
        return fail(
            QStringLiteral("the folder holds too many entries: %1 in a package of %2 bytes, more than "
                           "the application unpacks from it (%3)")
                .arg(packed.contents.entries)
                .arg(packageBytes)
                .arg(UpdateArchive::unpackedEntryLimit(packageBytes)));
    }
    const Sha256::FileDigest digest = Sha256::ofFile(package);
    const UpdateRelease::Installer installer{packageUrl, digest.hex, QFileInfo(package).size()};
    const UpdateRelease release{
        *version, *build, downloadPage,
        QMap<QString, UpdateRelease::Installer>{{UpdateRelease::processor, installer}}};
    const std::optional<QByteArray> body =
        digest.error == 0 ? ReleaseRecordWriter::envelope(ReleaseRecordWriter::payload(release), *key)
                          : std::nullopt;
    if (!body) {
        QFile::remove(package);
        return fail("cannot sign the release record");
    }
    if (::rename(QFile::encodeName(package).constData(),
                 QFile::encodeName(out.filePath(packageName)).constData()) != 0) {
        QFile::remove(package);
        return fail("cannot put the package in place");
    }
    if (!writeFile(out.filePath(QStringLiteral("release.json")), *body))
        return fail("cannot write the release record");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // File names are UTF-8 on the machines the application runs on, whatever this shell's locale is.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "");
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
