/*
 * Runs the store's annotation commands on folders of JPEGs on disk and reads back the
 * .kestrela.ini file that each folder gets. A test names faces in the catalog, then lets the file
 * be written either by the scheduled flush, with timers moved by hand, or by an explicit export.
 * It then damages a file or takes a folder away and checks that the trouble is told in the
 * annotations message and the status, while the store's error stays empty.
 */
#include "EndToEndStore.h"
#include "store/SyncPreferences.h"
#include "support/ManualTimerSource.h"
#include "support/QtPrinters.h"

#include <QFile>

using namespace EndToEndPhotos;
using namespace Qt::StringLiterals;

namespace {

class AnnotationsEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp() so that the store works with the manual timers from its
        // start.
        timers = &manualTimers;
        EndToEndStore::SetUp();
        // A fatal assertion in the base SetUp() only leaves that function, so it has to be checked
        // here before the store is used.
        if (HasFatalFailure())
            return;
        folder = scratch(u"Фото"_s);
        ASSERT_TRUE(writeJpeg(QDir(folder).filePath(u"Лето/море.jpg"_s)));
        ASSERT_TRUE(writeJpeg(QDir(folder).filePath(u"Зима/ёлка.jpg"_s)));
        scanFolders({folder});
        ASSERT_EQ(errorText(), "");
    }

    QString annotationFile(const QString &subfolder) const
    {
        return QDir(folder).filePath(subfolder + u"/.kestrela.ini"_s);
    }

    // Lets the store's timers run until the scheduled flush has answered.
    void runScheduledFlush()
    {
        // The message must be empty on entry, or the wait ends before any flush. Time is moved on
        // by one flush delay per check, and only while no process runs, so a command at work is
        // not overtaken by the timers. A failure here leaves only this helper, and the test itself
        // goes on.
        ASSERT_TRUE(waitUntil(
            [&] {
                if (!store().annotationsMessage().isEmpty())
                    return true;
                if (!store().process())
                    manualTimers.advance(StoreSetup().annotationFlushDelay);
                return false;
            },
            600000))
            << "the scheduled flush never answered";
    }

    ManualTimerSource manualTimers;
    QString folder;
};

} // namespace

TEST_F(AnnotationsEndToEndTest, ANamedFaceReachesItsFolderFileByTheScheduledFlushAndADamagedFileIsReported)
{
    store().syncPreferences().setPortableAnnotations(true);
    runAndWait({u"add-face"_s, photo(u"Лето/море.jpg"_s)->id, u"[0.25,0.125,0.5,0.5]"_s, u"Анна"_s});
    ASSERT_EQ(errorText(), "");
    runScheduledFlush();
    // Only Лето has a face, so one folder is written. Зима has nothing to keep and gets no file,
    // nor is it counted as unchanged.
    EXPECT_EQ(store().annotationsMessage(), u"Записано папок: 1. Без изменений: 0. Ошибок: 0."_s);
    EXPECT_FALSE(store().annotationsPending());
    QFile written(annotationFile(u"Лето"_s));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains(u"face = 0.25, 0.125, 0.5, 0.5; Анна"_s.toUtf8()));
    EXPECT_FALSE(QFile::exists(annotationFile(u"Зима"_s)));

    // The third line gives one number where a face box needs four, which is the line the message
    // names.
    ASSERT_TRUE(writeText(annotationFile(u"Зима"_s), "version = 1\n[ёлка.jpg]\nface = 0.1\n"));
    runAndWait({u"annotations-restore"_s, folder});
    // A damaged file is not a failure of the command: the error stays empty and the message
    // carries the details. The intact file in Лето agrees with the catalog and adds to none of the
    // counts.
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().annotationsMessage(),
              u"Восстановлено фото: 0. Сохранена локальная разметка: 0. Ошибок: 1.\n"_s +
                  annotationFile(u"Зима"_s) +
                  u": строка 3: рамка лица должна быть четырьмя числами через запятую, разметка папки не "
                  u"восстановлена."_s);
    EXPECT_EQ(store().status(), u"Переносимая копия сохранена не полностью. Подробности — в настройках."_s);
}

TEST_F(AnnotationsEndToEndTest, AnExportWritesEveryFolderFileFromTheCatalogAndNamesAFolderItCannotReach)
{
    const QString drive = scratch(u"Диск"_s);
    ASSERT_TRUE(writeJpeg(drive + u"/Поездка/горы.jpg"_s));
    // Поездка is scanned as a root of its own, so its photo is known as горы.jpg without a folder
    // in front.
    scanFolders({drive + u"/Поездка"_s});
    runAndWait({u"add-face"_s, photo(u"Лето/море.jpg"_s)->id, u"[0.25,0.125,0.5,0.5]"_s, u"Анна"_s});
    // An empty name adds a face without a person, and its line in the file then ends after the
    // four numbers, with no semicolon.
    runAndWait({u"add-face"_s, photo(u"Зима/ёлка.jpg"_s)->id, u"[0.1,0.2,0.3,0.4]"_s, QString()});
    runAndWait({u"add-face"_s, photo(u"горы.jpg"_s)->id, u"[0.5,0.5,0.25,0.25]"_s, u"Борис"_s});
    ASSERT_EQ(errorText(), "");
    // Without portable annotations nothing is written until the user asks for a copy.
    EXPECT_FALSE(QFile::exists(annotationFile(u"Лето"_s)));

    runAndWait({u"annotations-export"_s});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Записано папок: 3. Без изменений: 0."_s);
    EXPECT_EQ(store().annotationsMessage(), u"Записано папок: 3. Без изменений: 0. Ошибок: 0."_s);
    // A file that cannot be opened reads as an empty string, so the checks for its contents fail
    // instead of passing unnoticed.
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString summer = read(annotationFile(u"Лето"_s));
    EXPECT_TRUE(summer.contains(u"\n[море.jpg]\nface = 0.25, 0.125, 0.5, 0.5; Анна\n"_s))
        << summer.toStdString();
    const QString winter = read(annotationFile(u"Зима"_s));
    EXPECT_TRUE(winter.contains(u"\n[ёлка.jpg]\nface = 0.1, 0.2, 0.3, 0.4\n"_s)) << winter.toStdString();
    EXPECT_TRUE(read(drive + u"/Поездка/.kestrela.ini"_s).contains(u"; Борис\n"_s));

    // A second copy finds every file as the catalog has it; a folder gone from its disk is named.
    ASSERT_TRUE(QDir().rename(drive, scratch(u"отключён"_s)));
    // Лето and Зима match the catalog and count as unchanged. The renamed drive takes Поездка
    // away, which makes the one error but does not keep the other two from being checked.
    runAndWait({u"annotations-export"_s});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Переносимая копия сохранена не полностью. Подробности — в настройках."_s);
    EXPECT_EQ(store().annotationsMessage(),
              u"Записано папок: 0. Без изменений: 2. Ошибок: 1.\n"_s + drive +
                  u"/Поездка: папка недоступна, разметка не записана. Если её переместили, укажи новое "
                  u"расположение папки."_s);
    EXPECT_EQ(read(annotationFile(u"Лето"_s)), summer);
}
