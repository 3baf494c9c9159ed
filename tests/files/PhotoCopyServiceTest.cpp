/*
 * Runs the photo copy service on real files in a temporary directory, with its folder panel and
 * conflict question replaced by functions that record the call and return a prepared answer. A
 * copy goes on after copyPhotos returns and holds the store meanwhile, so a test checks the held
 * state first, waits, and then compares the target folder, the summary and the commands sent. The
 * last test follows hidden leftovers of a broken copy, whose folders are remembered in the
 * preferences and swept when a service starts.
 */
#include "files/PhotoCopyService.h"

#include "files/CopyLeftovers.h"
#include "files/LeftoverCopyFolders.h"
#include "support/QtPrinters.h"
#include "support/StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Each test gets two source photos, whose files contain their own names as bytes, and an empty
// target folder.
class PhotoCopyServiceTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(folder(u"source"_s)));
        ASSERT_TRUE(QDir().mkpath(folder(u"out"_s)));
        for (const QString &name : {u"a.jpg"_s, u"b.jpg"_s}) {
            QFile file(folder(u"source/"_s + name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
            photos.append(Photo{.id = name, .rel = name, .path = file.fileName()});
        }
    }

    // Only builds a path under the temporary root; nested names work, and nothing is created.
    QString folder(const QString &name) const { return QDir(m_root.path()).filePath(name); }

    // The functions capture the fixture and read its fields when called, so a test may set the
    // answers after building the service. The service must not outlive the fixture.
    PhotoCopyService::Dialogs dialogs()
    {
        PhotoCopyService::Dialogs dialogs;
        dialogs.chooseFolder = [this](const QString &title, const QString &prompt) {
            panels.append(title + u" / "_s + prompt);
            return chosen;
        };
        dialogs.askConflict = [this](const QString &name) {
            questions.append(name);
            // Once one question arrives on another thread the flag stays false, whatever later
            // questions do.
            askedOnMainThread =
                askedOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            return onConflict ? onConflict() : PhotoCopy::Conflict::rename;
        };
        return dialogs;
    }

    // Waits for the service and the store's copy flag first, then for the commands that start only
    // when the copy ends, such as "clear-undo" or one held back meanwhile.
    bool waitCopied(PhotoCopyService &service)
    {
        return waitUntil([&] { return !service.running() && !store().copyingPhotos(); }) && waitIdle();
    }

    QList<Photo> photos;
    QStringList panels;
    // Empty stands for a folder panel closed without a choice.
    std::optional<QString> chosen;
    QStringList questions;
    bool askedOnMainThread = true;
    std::function<PhotoCopy::Conflict()> onConflict;

private:
    QTemporaryDir m_root;
};

} // namespace

TEST_F(PhotoCopyServiceTest, NothingHappensWhileTheStoreIsBusyOrWhenNoFolderIsChosen)
{
    PhotoCopyService service(store(), dialogs());
    // A folder is ready, so only the checks made before the panel can stop the next three calls:
    // busy store, recycling store, empty photo list.
    chosen = folder(u"out"_s);
    store().setBusy(true);
    service.copyPhotos(photos);
    store().setBusy(false);
    store().setRecycling(true);
    service.copyPhotos(photos);
    store().setRecycling(false);
    service.copyPhotos({});
    EXPECT_TRUE(panels.isEmpty());

    chosen.reset();
    service.copyPhotos(photos);
    // Exactly one entry proves that the panel opened for this call and for none of the earlier
    // ones.
    EXPECT_EQ(panels, QStringList{u"Куда скопировать оригиналы фотографий? / Вставить"_s});
    EXPECT_FALSE(service.running());
    EXPECT_FALSE(store().copyingPhotos());
    EXPECT_TRUE(QDir(folder(u"out"_s)).isEmpty());
}

TEST_F(PhotoCopyServiceTest, ACopyHoldsTheStoreAsksAboutTakenNamesOnTheMainThreadAndSumsUp)
{
    PhotoCopyService service(store(), dialogs());
    chosen = folder(u"out"_s);
    // An empty file under the second photo's name forces the conflict; a.jpg stays free and must
    // raise no question.
    QFile taken(folder(u"out/b.jpg"_s));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    Photo gone{.id = u"gone"_s, .rel = u"Лето/нет.jpg"_s, .path = folder(u"source/нет.jpg"_s)};

    // The photo without a file stands in the middle, which shows that an error doesn't keep the
    // following photo from being copied.
    service.copyPhotos({photos[0], gone, photos[1]});
    // Checked before any event loop runs: the store must be held by the time copyPhotos returns,
    // or another command could slip in.
    EXPECT_TRUE(store().copyingPhotos());
    EXPECT_TRUE(store().recycling());
    EXPECT_TRUE(store().busy());
    EXPECT_EQ(store().status(), u"Копирую оригиналы…"_s);

    ASSERT_TRUE(waitCopied(service));
    EXPECT_EQ(questions, QStringList{u"b.jpg"_s});
    EXPECT_TRUE(askedOnMainThread);
    // Renaming adds a number before the extension and leaves the existing b.jpg in place.
    EXPECT_EQ(QDir(folder(u"out"_s)).entryList(QDir::Files, QDir::Name),
              (QStringList{u"a.jpg"_s, u"b (1).jpg"_s, u"b.jpg"_s}));
    // The counts add up to the three photos passed: a.jpg and the renamed b.jpg copied, the absent
    // one failed. The error names it by its relative path.
    EXPECT_EQ(store().status(), u"Скопировано: 2; пропущено: 0; ошибок: 1."_s);
    EXPECT_EQ(store().error(), u"Лето/нет.jpg: Файл не найден."_s);
    EXPECT_FALSE(store().busy());
    EXPECT_FALSE(store().recycling());
    EXPECT_FALSE(store().progressFraction());
    EXPECT_EQ(backend.commandNames(), QStringList{u"clear-undo"_s});
}

TEST_F(PhotoCopyServiceTest, TheStopControlEndsTheCopyWithoutClearingUndo)
{
    PhotoCopyService service(store(), dialogs());
    chosen = folder(u"out"_s);
    // Both names are taken, so a copy that went on after the stop would ask a second question.
    for (const Photo &photo : photos) {
        QFile taken(folder(u"out/"_s + photo.rel));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    // The user presses the stop control while the question is open, then answers it.
    onConflict = [&] {
        // The answer that follows would allow the copy, yet the stop wins: nothing is written and
        // the photo counts neither as copied nor as skipped.
        service.cancel();
        return PhotoCopy::Conflict::rename;
    };

    service.copyPhotos(photos);
    // Recording starts after the copy has set its opening status, so the first recorded one is the
    // summary.
    recordStatuses();
    store().run({u"rename-person"_s, u"h1"_s, u"Имя"_s});
    // No process starts while the copy holds the store; the command waits.
    EXPECT_FALSE(store().process());
    ASSERT_TRUE(waitCopied(service));

    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(statuses.first(), u"Скопировано: 0; пропущено: 0; ошибок: 0. Копирование остановлено."_s);
    EXPECT_FALSE(store().error());
    // No "clear-undo"; the command held during the copy runs at its end.
    EXPECT_EQ(backend.commandNames(), QStringList{u"rename-person"_s});
    // Hidden files are listed too, so a temporary file left by the stopped copy would make this
    // more than the two files placed beforehand.
    EXPECT_EQ(QDir(folder(u"out"_s)).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A card pulled mid-copy keeps the hidden copy files nothing could remove from it: the folder stays
// remembered while it cannot be read, and the first start (or mount) that reads it again removes
// exactly those, whatever else lies there.
TEST_F(PhotoCopyServiceTest, HiddenCopyFilesOfACopyCutShortGoAtTheFirstStartThatSeesTheirFolder)
{
    const QString card = folder(u"card/DCIM"_s);
    // The folder doesn't exist yet, which stands for a card that is not mounted.
    LeftoverCopyFolders(store().syncPreferences().defaults()).remember(card);
    {
        PhotoCopyService away(store(), dialogs());
        // The spy is attached after construction, so this relies on the service reporting its
        // sweep later, from the event loop; wait() runs that loop.
        QSignalSpy swept(&away, &PhotoCopyService::leftoversSwept);
        ASSERT_TRUE(swept.wait());
    }
    // A new object reads the same preferences, so the list is shown to persist there and not in
    // the service that has just been destroyed.
    EXPECT_EQ(LeftoverCopyFolders(store().syncPreferences().defaults()).folders(), QStringList{card});

    ASSERT_TRUE(QDir().mkpath(card));
    const QString leftover = card + u"/"_s + CopyLeftovers::temporaryName();
    // One name made by the copy code itself, one hidden look-alike it did not make, and one
    // ordinary photo; only the first may go.
    for (const QString &name : {leftover, card + u"/.kestrela-copy-не-наш"_s, card + u"/IMG_0001.JPG"_s}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bytes");
    }
    PhotoCopyService back(store(), dialogs());
    QSignalSpy swept(&back, &PhotoCopyService::leftoversSwept);
    ASSERT_TRUE(swept.wait());
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(QDir(card).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{u".kestrela-copy-не-наш"_s, u"IMG_0001.JPG"_s}));
    // The folder is forgotten once it has been swept, even though other files remain in it.
    EXPECT_TRUE(LeftoverCopyFolders(store().syncPreferences().defaults()).folders().isEmpty());
}
