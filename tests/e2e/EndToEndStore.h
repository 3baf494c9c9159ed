#pragma once

#include "store/Store.h"
#include "support/StoreFixture.h"

#include <QDir>
#include <QImage>
#include <QList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>

class MountWatcher;

// The real store driving the stand-in backend of the built application folder, with a catalog folder,
// photo folders, selection files and settings of its own in one temporary folder per test.
class EndToEndStore : public ::testing::Test
{
protected:
    void SetUp() override;
    // The store goes first: it may hold the test's mount watcher and timers.
    void TearDown() override { m_store.reset(); }

    // The folder a test lays its photo folders into.
    QString scratch(const QString &relative = QString()) const;
    QString catalogFolder() const { return scratch(QStringLiteral("catalog")); }
    QString holdFile() const { return scratch(QStringLiteral("hold")); }

    // Made on first use; `mountWatcher` and `timers` only take effect before that.
    Store &store();
    // A second store on the same catalog, as after a restart of the program.
    std::unique_ptr<Store> restartedStore();
    // A store on another catalog folder, otherwise set up as this test's (a catalog shared by tests).
    std::unique_ptr<Store> storeOn(const QString &catalogFolder);
    MountWatcher *mountWatcher = nullptr;
    TimerSource *timers = nullptr;
    // Finding faces starts Node helpers for every scan; only the tests about faces pay for them.
    bool findFaces = false;

    // Waits until no backend command runs or waits. Every command of these tests ends well within the
    // time-out; it only keeps a broken backend from hanging the run.
    bool waitIdle(int timeoutMs = 60000) { return waitStoreIdle(store(), timeoutMs); }
    // Runs one command and waits for it and everything it queued.
    void runAndWait(const QStringList &command);
    // Adds folders through a selection file, as the add panel does, and waits.
    void scanFolders(const QStringList &folders);
    // The commands of the sidebar and of the photo grid, as the views send them.
    void runIDs(const QString &name, const QStringList &ids, const QStringList &before = {});
    void photoCommand(const QString &name, const QStringList &ids, const QStringList &after = {});

    // Adds the folder "Фото" with `EndToEndPhotos::writeCopyAndLookAlike`'s three files and answers
    // its path; a failure is a fatal failure of the test.
    QString addCopiesFolder();

    // Writes a file "filler" into `folder` until its file system is full; false if it never fills.
    static bool fillFileSystem(const QString &folder);

    // Clears the error line as the interface does when the user dismisses it.
    void dismissError() { store().setError(std::nullopt); }
    std::string errorText() const;

    // Looks-ups in the published catalog.
    std::optional<Photo> photo(const QString &rel) const;
    std::optional<Photo> photoById(const QString &id) const;
    std::optional<Root> root(const QString &path) const;
    QStringList rels() const;
    static QStringList ids(const QList<Photo> &photos);
    // Waits until every folder check the store has started has answered and been applied. The checks
    // run on the global thread pool and answer through the event loop; a result from before the latest
    // catalog would look the same as a current one, so the pool itself is waited for.
    bool waitFoldersChecked(int timeoutMs = 10000);

    // While the hold file exists, an import of the stand-in stops after the first file it recorded and
    // says so by writing the file's ".reached" companion; so a test acts at that moment exactly,
    // however fast the machine reads the folder.
    bool holdImports();
    bool waitImportHeld(int timeoutMs = 60000);
    bool releaseImports();
    // With the hold file, the stand-in holds at this point of a photo file's replacement instead of an
    // import ("replaced:2": once the second file of a batch is in place); read at every launch.
    QString holdPoint;

    // Every status text the store shows from now on, in order.
    QStringList &recordStatuses();
    QStringList statuses;
    // Files whose cached pictures the store dropped.
    QStringList invalidated;

    // A test's own seams (panels, the Trash), laid over the setup before the store is made.
    virtual void adjustSetup(StoreSetup &) {}

private:
    StoreSetup setup();

    QTemporaryDir m_scratch;
    std::shared_ptr<SyncPreferences> m_preferences;
    std::unique_ptr<Store> m_store;
};

// Runs SQL on a catalog file as a tool of another program would, triggers and all.
bool changeCatalog(const QString &database, const QString &script);

// Photo files for the tests, written by Qt's encoders.
namespace EndToEndPhotos {
// A JPEG of the quadrant picture (marker top left) with an EXIF orientation (0: no EXIF block).
bool writeJpeg(const QString &path, int width = 320, int height = 160, int orientation = 1);
bool writePng(const QString &path, int width = 120, int height = 90);
// "оригинал.jpg", its byte copy "Копии/копия.jpg" and the same picture smaller as "другое.png".
bool writeCopyAndLookAlike(const QString &folder);
// A file that starts like a JPEG and then holds nothing a decoder can read.
bool writeCorruptJpeg(const QString &path);
// A JPEG whose XMP packet names the city "Казань" beside one property nested `levels` deep.
bool writeJpegWithNestedXmp(const QString &path, int levels);
bool writeText(const QString &path, const QByteArray &text);
// `count` different JPEG files made from one encoded picture: a comment segment numbers each copy, so
// every file has its own content and signature while costing no encoding.
bool writeNumberedJpegs(const QString &folder, int count, int width, int height);
// The image stored at `path`, turned upright by its orientation.
QImage readUpright(const QString &path);
} // namespace EndToEndPhotos

// Photo files as exiftool writes and lists them, for tests on files another program wrote and of
// what a write changed in them.
namespace ExiftoolListing {
using Listing = QList<std::pair<QString, QString>>;
// Writes the assignments ("-XMP-dc:Subject=лето") into the file in place, as another program would.
bool write(const QString &path, const QStringList &assignments);
// The file as `exiftool -a -G1 -s` lists it: ("group:tag", value) pairs in its order; a line break in
// a value reads ".".
Listing of(const QString &path);
// The tags whose values differ, without what any write changes beside them: the file's size and
// dates, and the digests, record versions and tool name exiftool keeps.
QStringList changedTags(const Listing &before, const Listing &after);
// The value listed for a tag; empty when it is not there.
QString value(const Listing &listing, const QString &key);
} // namespace ExiftoolListing
