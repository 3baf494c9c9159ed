/*
 * Runs a real store against the installed backend for one test, and makes the photo files and
 * metadata such tests need. SetUp() has to pass first, since setup() places settings, selections,
 * catalog and hold file under the scratch folder it checks. The first store() call builds the
 * store from setup(); the command helpers go through that call and wait for idle, while the
 * lookups read m_store directly and need it made already. The free functions below use none of
 * this state: they write pictures, run exiftool on them, or run SQL through python3.
 */
#include "EndToEndStore.h"

#include "support/TestImages.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#ifndef KESTRELA_APP_DIR
#error "KESTRELA_APP_DIR must name the built application folder"
#endif

// A failed ASSERT returns from this function only, so a fixture that overrides SetUp() and calls
// this one must look at HasFatalFailure() before going on.
void EndToEndStore::SetUp()
{
    ensureQtApplication();
    ASSERT_TRUE(m_scratch.isValid());
    // Made before any command runs, because a test may copy a ready catalog.sqlite into this
    // folder first.
    ASSERT_TRUE(QDir(m_scratch.path()).mkpath(QStringLiteral("catalog")));
    const QString resources = QStringLiteral(KESTRELA_APP_DIR "/share/kestrela");
    ASSERT_TRUE(QFileInfo::exists(resources + QStringLiteral("/python_launcher.py")))
        << "the backend is not installed in " << resources.toStdString();
    ASSERT_TRUE(QFileInfo(QStringLiteral(KESTRELA_APP_DIR "/bin/quillet")).isExecutable());
}

QString EndToEndStore::scratch(const QString &relative) const
{
    // Only a relative path lands in the temporary folder: QDir::filePath returns an absolute one
    // unchanged.
    return relative.isEmpty() ? m_scratch.path() : QDir(m_scratch.path()).filePath(relative);
}

StoreSetup EndToEndStore::setup()
{
    // Created once and then shared, so every store of the test, including those of
    // restartedStore() and storeOn(), works on the same preferences object.
    if (!m_preferences) {
        m_preferences = std::make_shared<SyncPreferences>(
            std::move(*SettingsSuite::open(QStringLiteral("e2e"), scratch(QStringLiteral("settings")))));
        // Only what a test starts runs; no check at start-up, no periodic one.
        m_preferences->setOnLaunch(false);
        m_preferences->setPeriodic(false);
    }
    // The public members are read at this moment: changing findFaces, mountWatcher or timers later
    // affects only stores built afterwards.
    StoreSetup setup;
    setup.resourcesFolder = QStringLiteral(KESTRELA_APP_DIR "/share/kestrela");
    setup.selectionFolder = scratch(QStringLiteral("selections"));
    setup.environment = QProcessEnvironment::systemEnvironment();
    // The rotation must use the quillet of the application folder, whatever the caller's shell says.
    setup.environment.remove(QStringLiteral("KESTRELA_QUILLET"));
    // Removed in either case, so with findFaces set no value from the caller's shell remains;
    // without it, the path put in below cannot be started.
    setup.environment.remove(QStringLiteral("KESTRELA_NODE"));
    if (!findFaces)
        setup.environment.insert(QStringLiteral("KESTRELA_NODE"), QStringLiteral("/nonexistent/node"));
    // The launch leaves the tests' hooks out of the environment the backend inherits; the hold comes
    // with the catalog folder instead, and the stand-in honours it only beside that folder.
    setup.configureCatalogue = [this, folder = catalogFolder(),
                                hold = holdFile()](QProcessEnvironment &environment) {
        environment.insert(QStringLiteral("KESTRELA_CATALOG"), folder);
        environment.insert(QStringLiteral("KESTRELA_TEST_HOLD"), hold);
        // The folder and the hold file were copied when the setup was made, but holdPoint is read
        // through `this` each time the lambda runs. A test can therefore change it between
        // launches, and the fixture must outlive every store that keeps this lambda.
        if (!holdPoint.isEmpty())
            environment.insert(QStringLiteral("KESTRELA_TEST_HOLD_AT"), holdPoint);
    };
    setup.syncPreferences = m_preferences;
    setup.invalidateImage = [this](const QString &path) { invalidated.append(path); };
    setup.mountWatcher = mountWatcher;
    setup.timers = timers;
    // Comes last so that an override can replace any field set above; it runs once for each store
    // built, not once per test.
    adjustSetup(setup);
    return setup;
}

Store &EndToEndStore::store()
{
    if (!m_store)
        m_store = std::make_unique<Store>(setup());
    return *m_store;
}

// The first store is neither closed nor replaced, so both can be open on the catalog at once.
std::unique_ptr<Store> EndToEndStore::restartedStore()
{
    return std::make_unique<Store>(setup());
}

std::unique_ptr<Store> EndToEndStore::storeOn(const QString &catalogFolder)
{
    StoreSetup other = setup();
    // Replaces the whole callback, so neither hold variable is passed on: holdImports() does not
    // concern a store made here.
    other.configureCatalogue = [catalogFolder](QProcessEnvironment &environment) {
        environment.insert(QStringLiteral("KESTRELA_CATALOG"), catalogFolder);
    };
    return std::make_unique<Store>(other);
}

// Passing means that the store went idle, not that the command succeeded; a backend error is left
// for the caller to check with errorText().
void EndToEndStore::runAndWait(const QStringList &command)
{
    store().run(command);
    ASSERT_TRUE(waitIdle()) << command.join(QLatin1Char(' ')).toStdString();
}

QString EndToEndStore::addCopiesFolder()
{
    const QString folder = scratch(QStringLiteral("Фото"));
    // ASSERT macros need a function returning void, hence the lambda. The path is returned even
    // after a failure. rels() counts the whole catalog, so the expected 3 holds only if nothing
    // was scanned before.
    [&] {
        ASSERT_TRUE(EndToEndPhotos::writeCopyAndLookAlike(folder));
        scanFolders({folder});
        ASSERT_EQ(errorText(), "");
        ASSERT_EQ(rels().size(), 3);
    }();
    return folder;
}

void EndToEndStore::scanFolders(const QStringList &folders)
{
    runIDs(QStringLiteral("scan-folders"), folders);
}

void EndToEndStore::runIDs(const QString &name, const QStringList &ids, const QStringList &before)
{
    store().runIDs(name, ids, before);
    ASSERT_TRUE(waitIdle()) << name.toStdString();
}

void EndToEndStore::photoCommand(const QString &name, const QStringList &ids, const QStringList &after)
{
    store().photoCommand(name, ids, after);
    ASSERT_TRUE(waitIdle()) << name.toStdString();
}

// Gives an empty string both for no error and for no store yet, so it can be compared with "" at
// any time.
std::string EndToEndStore::errorText() const
{
    return m_store && m_store->error() ? m_store->error()->toStdString() : std::string();
}

// Returns a copy of the first match, which stays valid when the store publishes its next catalog.
// Like the other lookups it cannot create the store, so store() must have been called before.
std::optional<Photo> EndToEndStore::photo(const QString &rel) const
{
    for (const Photo &photo : m_store->data().photos) {
        if (photo.rel == rel)
            return photo;
    }
    return std::nullopt;
}

std::optional<Photo> EndToEndStore::photoById(const QString &id) const
{
    for (const Photo &photo : m_store->data().photos) {
        if (photo.id == id)
            return photo;
    }
    return std::nullopt;
}

std::optional<Root> EndToEndStore::root(const QString &path) const
{
    for (const Root &root : m_store->data().roots) {
        if (root.path == path)
            return root;
    }
    return std::nullopt;
}

QStringList EndToEndStore::rels() const
{
    QStringList result;
    for (const Photo &photo : m_store->data().photos)
        result.append(photo.rel);
    // Sorted so that comparisons do not depend on the order of the catalog; ids() below keeps the
    // order it is given.
    result.sort();
    return result;
}

QStringList EndToEndStore::ids(const QList<Photo> &photos)
{
    QStringList result;
    for (const Photo &photo : photos)
        result.append(photo.id);
    return result;
}

bool EndToEndStore::waitFoldersChecked(int timeoutMs)
{
    if (!waitPoolResults(*QThreadPool::globalInstance(), timeoutMs))
        return false;
    // The finished checks have only queued their answers, and this pass delivers them. Run before
    // the wait, it would miss those posted later.
    QCoreApplication::processEvents();
    return true;
}

bool EndToEndStore::fillFileSystem(const QString &folder)
{
    // open() takes bytes, so the name is converted to the encoding Qt uses for file names.
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("filler")));
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const QByteArray block(64 * 1024, '\0');
    bool full = false;
    // Bounded, so that a file system that never fills cannot hold the test.
    for (int blocks = 0; blocks < 64 * 1024; ++blocks) {
        // A short write is no error: with 10 KiB left, one write may store just those and the next
        // one fails with ENOSPC. Any other error ends the loop too, but leaves `full` false.
        if (::write(descriptor, block.constData(), size_t(block.size())) < 0) {
            full = errno == ENOSPC;
            break;
        }
    }
    ::close(descriptor);
    return full;
}

bool EndToEndStore::holdImports()
{
    // A marker left by an earlier hold would make waitImportHeld() return at once. It goes before
    // the hold file appears, since removing it afterwards could delete the marker of an import
    // already held.
    QFile::remove(holdFile() + QStringLiteral(".reached"));
    return EndToEndPhotos::writeText(holdFile(), QByteArray());
}

bool EndToEndStore::waitImportHeld(int timeoutMs)
{
    return waitUntil([this] { return QFileInfo::exists(holdFile() + QStringLiteral(".reached")); },
                     timeoutMs);
}

// Leaves the ".reached" marker behind for the next holdImports() to clear; false when there was no
// hold file to remove.
bool EndToEndStore::releaseImports()
{
    return QFile::remove(holdFile());
}

QStringList &EndToEndStore::recordStatuses()
{
    // Makes the store if there is none yet, so mountWatcher and timers must be set before this
    // call.
    recordStoreStatuses(store(), statuses);
    return statuses;
}

namespace EndToEndPhotos {

bool writeJpeg(const QString &path, int width, int height, int orientation)
{
    return QDir().mkpath(QFileInfo(path).path()) &&
           TestImages::writeFile(path,
                                 TestImages::jpeg(TestImages::quadrantPicture(width, height), orientation));
}

bool writePng(const QString &path, int width, int height)
{
    return QDir().mkpath(QFileInfo(path).path()) &&
           TestImages::writePng(path, TestImages::quadrantPicture(width, height));
}

bool writeCopyAndLookAlike(const QString &folder)
{
    const QDir dir(folder);
    // The order matters: the original has to exist before it is copied, and QFile::copy creates no
    // folders. It does not overwrite either, so a second call on the same folder returns false.
    return writeJpeg(dir.filePath(QStringLiteral("оригинал.jpg")), 320, 160, 1) &&
           QDir().mkpath(dir.filePath(QStringLiteral("Копии"))) &&
           QFile::copy(dir.filePath(QStringLiteral("оригинал.jpg")),
                       dir.filePath(QStringLiteral("Копии/копия.jpg"))) &&
           writePng(dir.filePath(QStringLiteral("другое.png")), 120, 90);
}

bool writeCorruptJpeg(const QString &path)
{
    // After the marker, a decoder reads 0x5A5A as the segment length: 23,130 bytes, far more than
    // the 4,004 the file has.
    return writeText(path, QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(4000, '\x5A'));
}

bool writeJpegWithNestedXmp(const QString &path, int levels)
{
    const QByteArray packet =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' photoshop:City='" +
        QStringLiteral("Казань").toUtf8() + "'>" + QByteArray("<dc:n>").repeated(levels) + "x" +
        QByteArray("</dc:n>").repeated(levels) + "</rdf:Description></rdf:RDF></x:xmpmeta>";
    // The size 29 takes in the terminating zero of the 28-character literal, which belongs to the
    // XMP signature.
    const QByteArray segment = QByteArray("http://ns.adobe.com/xap/1.0/", 29) + packet;
    // A segment's length field has 16 bits and counts its own two bytes. Each level adds 13 bytes,
    // 6 for the opening tag and 7 for the closing one, so 5,100 levels need 66,300 and the
    // function returns false without writing anything.
    if (segment.size() + 2 > 0xFFFF)
        return false;
    QByteArray length(2, '\0');
    qToBigEndian(quint16(segment.size() + 2), length.data());
    const QByteArray picture = TestImages::jpeg(TestImages::quadrantPicture(320, 160));
    // The new segment goes between the two-byte start-of-image marker and the rest of the picture,
    // whose encoded data stays as it was.
    return QDir().mkpath(QFileInfo(path).path()) &&
           TestImages::writeFile(path, picture.left(2) + "\xFF\xE1" + length + segment + picture.mid(2));
}

bool writeText(const QString &path, const QByteArray &text)
{
    return QDir().mkpath(QFileInfo(path).path()) && TestImages::writeFile(path, text);
}

bool writeNumberedJpegs(const QString &folder, int count, int width, int height)
{
    if (!QDir().mkpath(folder))
        return false;
    const QByteArray picture = TestImages::jpeg(TestImages::photoLikePicture(width, height, 7));
    for (int number = 0; number < count; ++number) {
        // A COM segment of four bytes right after the start-of-image marker.
        QByteArray comment("\xFF\xFE\x00\x06", 4);
        // Number 258 is stored as the bytes 00 00 01 02.
        quint32 bigEndian = qToBigEndian(quint32(number));
        comment.append(reinterpret_cast<const char *>(&bigEndian), 4);
        const QByteArray bytes = picture.left(2) + comment + picture.mid(2);
        if (!TestImages::writeFile(QDir(folder).filePath(QString::number(number) + QStringLiteral(".jpg")),
                                   bytes))
            return false;
    }
    return true;
}

QImage readUpright(const QString &path)
{
    QImageReader reader(path);
    // QImageReader does not apply the orientation by default. With it, a 320 by 160 file of
    // orientation 6 reads as 160 by 320; an unreadable file gives a null image.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace EndToEndPhotos

namespace ExiftoolListing {

namespace {

// Shared by write() and of(), so that Cyrillic values are read back in the encoding they were
// written in.
QStringList utf8Options()
{
    return {QStringLiteral("-charset"), QStringLiteral("utf8"), QStringLiteral("-charset"),
            QStringLiteral("iptc=utf8")};
}

} // namespace

bool write(const QString &path, const QStringList &assignments)
{
    // Without -overwrite_original, exiftool would leave a backup copy beside the photo. The call
    // blocks until exiftool ends, and a program that cannot be started gives a negative code,
    // hence false.
    return QProcess::execute(QStringLiteral("exiftool"),
                             utf8Options() +
                                 QStringList{QStringLiteral("-q"), QStringLiteral("-overwrite_original")} +
                                 assignments + QStringList{path}) == 0;
}

// No output, as when exiftool cannot be started, gives an empty listing and no other sign of the
// failure.
Listing of(const QString &path)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"),
                   utf8Options() +
                       QStringList{QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-s"), path});
    exiftool.waitForFinished();
    // "[XMP-dc]  Subject  : лето" becomes the pair ("XMP-dc:Subject", "лето"). Only one space
    // after the colon is dropped, so further ones stay in the value; lines of another form are
    // skipped.
    static const QRegularExpression line(QStringLiteral(R"(^\[([^\]]+)\]\s+(\S+)\s*: ?(.*)$)"));
    Listing out;
    for (const QString &text : QString::fromUtf8(exiftool.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            out.append({match.captured(1) + u':' + match.captured(2), match.captured(3)});
    }
    return out;
}

QStringList changedTags(const Listing &before, const Listing &after)
{
    static const QSet<QString> bookkeeping{QStringLiteral("System:FileSize"),
                                           QStringLiteral("System:FileModifyDate"),
                                           QStringLiteral("System:FileAccessDate"),
                                           QStringLiteral("System:FileInodeChangeDate"),
                                           QStringLiteral("File:CurrentIPTCDigest"),
                                           QStringLiteral("Photoshop:IPTCDigest"),
                                           QStringLiteral("IPTC:ApplicationRecordVersion"),
                                           QStringLiteral("IPTC:EnvelopeRecordVersion"),
                                           QStringLiteral("XMP-x:XMPToolkit")};
    QStringList changed;
    // Compares whole pairs but notes only the tag. Run both ways, it finds removed or altered
    // entries first and added ones second; a tag whose value went from "a" to "b" turns up in both
    // passes and is noted once. A different order, or the same pair listed more often, does not
    // count as a change.
    const auto note = [&](const Listing &from, const Listing &in) {
        for (const auto &entry : from)
            if (!in.contains(entry) && !bookkeeping.contains(entry.first) && !changed.contains(entry.first))
                changed.append(entry.first);
    };
    note(before, after);
    note(after, before);
    changed.sort();
    return changed;
}

// The listing can hold a tag several times because of -a; the first one wins.
QString value(const Listing &listing, const QString &key)
{
    for (const auto &entry : listing)
        if (entry.first == key)
            return entry.second;
    return {};
}

} // namespace ExiftoolListing

bool changeCatalog(const QString &database, const QString &script)
{
    QProcess python;
    python.setProgram(QStringLiteral("python3"));
    // Path and script travel as separate arguments, so neither needs quoting. With
    // isolation_level=None each statement commits by itself: if the third one fails, the first two
    // remain, unless the script opens its own transaction.
    python.setArguments(
        {QStringLiteral("-c"),
         QStringLiteral("import sqlite3, sys; c = sqlite3.connect(sys.argv[1], isolation_level=None); "
                        "c.executescript(sys.argv[2]); c.close()"),
         database, script});
    python.start();
    // An SQL error raises an exception that ends python3 with a non-zero code, so it gives false,
    // as do a missing python3 and a script that runs past 60 seconds.
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit &&
           python.exitCode() == 0;
}
