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
        timers = &manualTimers;
        EndToEndStore::SetUp();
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
        for (int round = 0; round < 5 && store().annotationsMessage().isEmpty(); ++round) {
            manualTimers.advance(std::chrono::seconds(10));
            ASSERT_TRUE(waitIdle());
        }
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
    EXPECT_EQ(store().annotationsMessage(), u"Записано папок: 1. Без изменений: 0. Ошибок: 0."_s);
    EXPECT_FALSE(store().annotationsPending());
    QFile written(annotationFile(u"Лето"_s));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains(u"face = 0.25, 0.125, 0.5, 0.5; Анна"_s.toUtf8()));
    EXPECT_FALSE(QFile::exists(annotationFile(u"Зима"_s)));

    ASSERT_TRUE(writeText(annotationFile(u"Зима"_s), "version = 1\n[ёлка.jpg]\nface = 0.1\n"));
    runAndWait({u"annotations-restore"_s, folder});
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(store().annotationsMessage(),
              u"Восстановлено фото: 0. Сохранена локальная разметка: 0. Ошибок: 1.\n"_s +
                  annotationFile(u"Зима"_s) +
                  u": строка 3: рамка лица должна быть четырьмя числами через запятую"_s);
    EXPECT_EQ(store().status(), u"Переносимая копия сохранена не полностью. Подробности — в настройках."_s);
}
