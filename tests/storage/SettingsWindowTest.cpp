/*
 * Drives the settings window through its own controls and compares what the preferences answer,
 * what a second reader finds in the settings file and which callbacks ran. The fixture makes the
 * preferences on the first call of settings() and the window on the first call of view(), so a
 * test can put values into the file before either exists. Helpers that look for a control read the
 * window directly, hence view() has to run before them. Folder questions go to scripted panels and
 * commands to a scripted backend, whose recorded runs show what a click started.
 */
#include "StorageTestSupport.h"
#include "storage/StorageView.h"
#include "storage/SyncSettingsView.h"
#include "store/SyncPreferences.h"
#include "support/QtPrinters.h"
#include "support/StoreFixture.h"
#include "support/WidgetTestApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QProgressBar>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

class SettingsWindowFixture : public StoreFixture
{
protected:
    // The store and the test share this one panels object, so a folder set in the middle of a test
    // answers the next question.
    void adjustSetup(StoreSetup &setup) override { setup.panels = panels; }

    // Preferences over a suite of their own, so the test sees every key the window writes.
    SyncPreferences &settings()
    {
        // Opening waits for the first call: the interval test writes 45 into the file beforehand,
        // and these preferences then find it there.
        if (!m_settings) {
            m_settings = std::make_unique<SyncPreferences>(
                std::move(*SettingsSuite::open(u"settings-window"_s, m_folder.path())));
            // Counting starts here, so values seeded through another suite object are not in the
            // count.
            m_settings->setChanged([this] { ++changes; });
        }
        return *m_settings;
    }
    SyncSettingsView &view()
    {
        if (!m_view) {
            m_view = std::make_unique<SyncSettingsView>(
                store(), settings(), [this](KestrelaAppearance appearance) { applied.append(appearance); });
            m_view->resize(700, 640);
            m_view->show();
        }
        return *m_view;
    }
    // Matches the whole label and returns null when no box carries it. It reads m_view, so view()
    // must have been called.
    QCheckBox *box(const QString &text) const
    {
        for (QCheckBox *box : m_view->findChildren<QCheckBox *>())
            if (box->text() == text)
                return box;
        return nullptr;
    }
    QComboBox *interval() const { return m_view->findChild<QComboBox *>(); }
    // A new suite object on the same file: what is stored, not what the window remembers.
    QVariant stored(const QString &key) const
    {
        // An absent key gives an invalid QVariant. That is how the tests tell a setting never
        // written from one written as false.
        return SettingsSuite::open(u"settings-window"_s, m_folder.path())->value(key);
    }
    // The window goes while the store and the preferences it was built over still exist.
    void TearDown() override { m_view.reset(); }

    // With no folder set the panels act like a cancelled dialog: the question is kept in asked and
    // no command follows.
    std::shared_ptr<ScriptedStoragePanels> panels = std::make_shared<ScriptedStoragePanels>();
    // One entry for each call of the appearance callback, in order, so a needless call shows up as
    // well as a wrong value.
    QList<KestrelaAppearance> applied;
    int changes = 0;
    // Declared before m_settings, so the folder with the settings file is removed after the
    // preferences are destroyed.
    QTemporaryDir m_folder;

private:
    std::unique_ptr<SyncPreferences> m_settings;
    std::unique_ptr<SyncSettingsView> m_view;
};

// The keys the first test expects to be absent. A new preference needs its key here, or an
// unwanted write of it goes unnoticed.
const QStringList allKeys = {u"appearance.mode"_s,      u"sync.onLaunch"_s, u"sync.onMount"_s,
                             u"sync.recognizeNew"_s,    u"sync.periodic"_s, u"sync.interval"_s,
                             u"annotations.automatic"_s};

} // namespace

TEST_F(SettingsWindowFixture, OpeningWritesNothingAndEachControlStoresOnlyItsOwnKey)
{
    // Opening is itself the action under test: filling the controls with defaults must not pass
    // for a user's change and freeze those defaults into the file.
    view();
    for (const QString &key : allKeys)
        EXPECT_FALSE(stored(key).isValid()) << key.toStdString();
    EXPECT_TRUE(box(u"Проверять при запуске программы"_s)->isChecked());
    EXPECT_FALSE(box(u"Включить периодическую проверку"_s)->isChecked());

    box(u"Проверять при подключении диска с фотографиями"_s)->click();
    EXPECT_FALSE(settings().onMount());
    EXPECT_EQ(stored(u"sync.onMount"_s).toString(), u"false"_s);
    EXPECT_EQ(changes, 1) << "the coordinator sets its timer again";
    for (const QString &key : allKeys) {
        if (key != u"sync.onMount"_s) {
            EXPECT_FALSE(stored(key).isValid()) << key.toStdString();
        }
    }

    box(u"Автоматически распознавать лица на новых фотографиях"_s)->click();
    box(u"Проверять при запуске программы"_s)->click();
    EXPECT_EQ(stored(u"sync.recognizeNew"_s).toString(), u"false"_s);
    EXPECT_EQ(stored(u"sync.onLaunch"_s).toString(), u"false"_s);
    // One notification from the disk box above and one from each of the two boxes just clicked.
    EXPECT_EQ(changes, 3);
}

TEST_F(SettingsWindowFixture, IntervalPickerShowsTheReadIntervalAndWorksOnlyWithPeriodicChecks)
{
    // An interval outside the list reads as one minute.
    SettingsSuite::open(u"settings-window"_s, m_folder.path())->setValue(u"sync.interval"_s, 45);
    EXPECT_EQ(settings().interval(), 60);
    view();
    QComboBox *picker = interval();
    ASSERT_TRUE(picker);
    QStringList labels;
    for (int i = 0; i < picker->count(); ++i)
        labels.append(picker->itemText(i));
    EXPECT_EQ(labels, QStringList({u"15 секунд"_s, u"30 секунд"_s, u"1 минута"_s, u"2 минуты"_s, u"5 минут"_s,
                                   u"10 минут"_s, u"15 минут"_s, u"30 минут"_s, u"1 час"_s}));
    EXPECT_EQ(picker->currentText(), u"1 минута"_s);
    // Periodic checks are off by default, so the picker shows the interval but cannot be used yet.
    EXPECT_FALSE(picker->isEnabled());

    box(u"Включить периодическую проверку"_s)->click();
    EXPECT_TRUE(picker->isEnabled());
    EXPECT_EQ(picker->currentText(), u"1 минута"_s);
    EXPECT_EQ(stored(u"sync.interval"_s).toInt(), 45) << "switching periodic checks on leaves the interval";
    const int fiveMinutes = picker->findText(u"5 минут"_s);
    picker->setCurrentIndex(fiveMinutes);
    // QComboBox sends activated for a user's choice and not for setCurrentIndex, so the test emits
    // it to stand for the user.
    Q_EMIT picker->activated(fiveMinutes);
    EXPECT_EQ(settings().interval(), 300);
    EXPECT_EQ(stored(u"sync.interval"_s).toInt(), 300);
    // The periodic switch and the chosen interval make two. Writing 45 went through a suite object
    // without the callback.
    EXPECT_EQ(changes, 2);
}

TEST_F(SettingsWindowFixture, AppearanceIsStoredAndAppliedOnlyWhenTheUserChoosesAnother)
{
    // The stored word is compared with its case: "dark" is the known one, so "Dark" falls back to
    // the system's appearance.
    settings().defaults().setValue(u"appearance.mode"_s, u"Dark"_s);
    view();
    auto segment = [&](const QString &title) { return buttonNamed(view(), title); };
    ASSERT_TRUE(segment(u"Как в системе"_s));
    EXPECT_TRUE(segment(u"Как в системе"_s)->isChecked()) << "an unknown word reads as the system's choice";
    // This segment is checked already, so the click changes nothing: no callback, and the unknown
    // word stays in the file.
    segment(u"Как в системе"_s)->click();
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_EQ(stored(u"appearance.mode"_s).toString(), u"Dark"_s);

    segment(u"Тёмное"_s)->click();
    EXPECT_EQ(applied, QList<KestrelaAppearance>{KestrelaAppearance::dark});
    EXPECT_EQ(stored(u"appearance.mode"_s).toString(), u"dark"_s);
    EXPECT_TRUE(segment(u"Тёмное"_s)->isChecked());
    EXPECT_FALSE(segment(u"Как в системе"_s)->isChecked());
    segment(u"Светлое"_s)->click();
    EXPECT_EQ(stored(u"appearance.mode"_s).toString(), u"light"_s);
    EXPECT_EQ(applied.size(), 2);
}

TEST_F(SettingsWindowFixture, AnnotationFilesAreSwitchedOnOnlyAfterConfirmationAndOffAtOnce)
{
    // The comma operator runs view() first, so the window exists by the time box() searches it.
    QCheckBox *portable = (view(), box(u"Автоматически сохранять разметку рядом с фотографиями"_s));
    ASSERT_TRUE(portable);
    portable->click();
    EXPECT_FALSE(portable->isChecked()) << "the box stays clear while the question is open";
    ASSERT_TRUE(view().confirmation());
    EXPECT_EQ(view().confirmation()->text(), u"Сохранять разметку в папках фотографий?"_s);
    // Cancelling leaves the key absent; it does not store a "false".
    buttonNamed(*view().confirmation(), u"Отмена"_s)->click();
    EXPECT_FALSE(settings().portableAnnotations());
    EXPECT_FALSE(stored(u"annotations.automatic"_s).isValid());
    EXPECT_FALSE(portable->isChecked());

    portable->click();
    // The box is clicked anew, so the question is fetched again and no pointer is kept from the
    // cancelled one.
    buttonNamed(*view().confirmation(), u"Включить"_s)->click();
    EXPECT_TRUE(settings().portableAnnotations());
    EXPECT_EQ(stored(u"annotations.automatic"_s).toString(), u"true"_s);
    EXPECT_TRUE(portable->isChecked());
    EXPECT_EQ(changes, 0) << "the annotation flag notifies nobody";
    // Waiting first gives a wrongly started export the time to appear among the runs.
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(backend.runs().isEmpty()) << "no export is started";

    // Switching off asks nothing, and unlike the cancelled question it does write "false".
    portable->click();
    EXPECT_FALSE(view().confirmation());
    EXPECT_FALSE(settings().portableAnnotations());
    EXPECT_EQ(stored(u"annotations.automatic"_s).toString(), u"false"_s);
}

TEST_F(SettingsWindowFixture, AnnotationActionsAndCheckNowRunCommandsAndWaitWhileOneRuns)
{
    view();
    backend.script(u"annotations-export"_s, {u"exit 0"_s});
    buttonNamed(view(), u"Создать копию"_s)->click();
    ASSERT_TRUE(waitIdle());
    // No folder is set yet, so this click ends with the question. The command list below holds a
    // single restore, the one from the second click.
    buttonNamed(view(), u"Восстановить…"_s)->click();
    ASSERT_EQ(panels->asked.size(), 1);
    EXPECT_EQ(panels->asked[0].message, u"Выбери фотоархив с .kestrela.ini. Локальная разметка сохраняется, "
                                        u"конфликты пропускаются. Распознавание не запускается."_s);
    // The space and the Cyrillic letters must reach the backend within one argument.
    panels->folder = u"/media/archive/Фото 2019"_s;
    backend.script(u"annotations-restore"_s, {u"exit 0"_s});
    buttonNamed(view(), u"Восстановить…"_s)->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(backend.commandNames(), QStringList({u"annotations-export"_s, u"annotations-restore"_s}));
    EXPECT_EQ(backend.runs()[1].arguments,
              QStringList({u"annotations-restore"_s, u"/media/archive/Фото 2019"_s}));

    // A background synchronisation: the status row with its stop button shows, the commands wait,
    // the check boxes stay usable.
    const auto *workBar = view().findChildren<QProgressBar *>().value(0);
    ASSERT_TRUE(workBar);
    EXPECT_FALSE(buttonNamed(view(), u"Остановить"_s)->isVisibleTo(&view()));
    // One progress line without a fraction, then a long sleep that keeps the command running while
    // the controls are examined. The stop button ends it early.
    backend.script(u"sync-files"_s, {u"print {\"progress\":\"Проверяю папки…\"}"_s, u"sleep 30"_s});
    buttonNamed(view(), u"Проверить сейчас"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return store().syncing() && store().status() == u"Проверяю папки…"_s; }));
    EXPECT_TRUE(buttonNamed(view(), u"Остановить"_s)->isVisibleTo(&view()));
    EXPECT_TRUE(showsText(view(), u"Проверяю папки…"_s));
    EXPECT_FALSE(workBar->isVisibleTo(&view())) << "no fraction: no bar";
    EXPECT_FALSE(buttonNamed(view(), u"Создать копию"_s)->isEnabled());
    EXPECT_FALSE(buttonNamed(view(), u"Восстановить…"_s)->isEnabled());
    EXPECT_FALSE(buttonNamed(view(), u"Проверить сейчас"_s)->isEnabled());
    EXPECT_TRUE(box(u"Проверять при запуске программы"_s)->isEnabled());
    EXPECT_TRUE(buttonNamed(view(), u"Хранение и резервные копии…"_s)->isEnabled());
    buttonNamed(view(), u"Остановить"_s)->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(buttonNamed(view(), u"Остановить"_s)->isVisibleTo(&view()));
    EXPECT_TRUE(buttonNamed(view(), u"Проверить сейчас"_s)->isEnabled());
    // Stopping with nothing running does nothing.
    view().model().stop();
    EXPECT_FALSE(store().process());
}

TEST_F(SettingsWindowFixture, AnnotationResultScrollsInALowBoxAndAnEmptyOneIsHidden)
{
    view();
    // Found by position, as the second scroll area of the window. Another one placed before it
    // would shift this index.
    auto *result = view().findChildren<QScrollArea *>().value(1);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->isVisibleTo(&view()));
    // One summary and eight failures make nine lines, enough to tell a box of limited height from
    // one that grows with its text.
    QStringList lines = {u"Записано папок: 3. Без изменений: 1. Ошибок: 8."_s};
    for (int i = 0; i < 8; ++i)
        lines.append(u"/photos/%1: нет доступа"_s.arg(i));
    store().setAnnotationsMessage(lines.join(u'\n'));
    EXPECT_TRUE(result->isVisibleTo(&view()));
    EXPECT_LE(result->maximumHeight(), 85);
    EXPECT_TRUE(showsText(view(), lines.join(u'\n')));
    store().setAnnotationsMessage(QString());
    EXPECT_FALSE(result->isVisibleTo(&view()));
}

TEST_F(SettingsWindowFixture, StorageButtonOpensTheStorageSheetOverTheSettings)
{
    // Opening the sheet asks for a listing by itself, so the answer is scripted before the click.
    backend.script(u"storage-info"_s, {u"exit 0"_s});
    buttonNamed(view(), u"Хранение и резервные копии…"_s)->click();
    ASSERT_TRUE(view().storageSheet());
    EXPECT_TRUE(view().storageSheet()->isVisible());
    EXPECT_TRUE(view().storageSheet()->findChild<StorageView *>());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(backend.commandNames(), QStringList({u"storage-info"_s}));
    buttonNamed(*view().storageSheet(), u"Готово"_s)->click();
    // The sheet may be gone only after the event loop has run, hence a wait and not a direct
    // check.
    ASSERT_TRUE(waitUntil([&] { return !view().storageSheet(); }));
}
