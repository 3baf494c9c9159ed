/*
 * Runs the storage window, the backup strip and the settings model against a backend that works on
 * files in scratch folders, then compares the store's data, the shown texts and the files on disk.
 * SetUp gives each test a catalog of two scanned photos, and the helpers add automatic copies,
 * named faces or a merge of people. Commands run asynchronously, so a result is read after
 * runAndWait, waitIdle or a wait for a certain state. Tests that clean up point XDG_DATA_HOME at a
 * scratch folder first, and TearDown puts the variable back. Restarted or second stores check that
 * a result lives in the catalog and not just in the memory of the first store.
 */
#include "EndToEndStore.h"
#include "StorageTestSupport.h"
#include "kit/ElidedLineLabel.h"
#include "model/ByteCountText.h"
#include "model/JsonWriter.h"
#include "model/MetadataTextEdits.h"
#include "storage/BackupProgressView.h"
#include "storage/StorageView.h"
#include "storage/StorageWindowModel.h"
#include "storage/SyncSettingsModel.h"
#include "store/Images.h"
#include "store/SyncPreferences.h"
#include "support/QtPrinters.h"
#include "support/WidgetTestApplication.h"

#include <QCheckBox>
#include <QDialog>
#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

using namespace EndToEndPhotos;
using namespace Qt::StringLiterals;

namespace {

// The storage window, the backup strip and the store driving the stand-in backend over a catalog
// of two photos.
class StorageWindowEndToEnd : public EndToEndStore
{
protected:
    void SetUp() override
    {
        EndToEndStore::SetUp();
        // A failed ASSERT in the base SetUp leaves that function alone and returns here, so the
        // failure has to be looked up before going on.
        if (HasFatalFailure())
            return;
        photos = scratch(u"Фото"_s);
        ASSERT_TRUE(writeJpeg(QDir(photos).filePath(u"a.jpg"_s), 320, 160, 1));
        ASSERT_TRUE(writePng(QDir(photos).filePath(u"b.png"_s), 120, 90));
        scanFolders({photos});
        ASSERT_EQ(errorText(), "");
        // Later checks name exactly a.jpg and b.png, so a photo missed by the scan must stop the
        // test here.
        ASSERT_EQ(rels().size(), 2);
    }
    void TearDown() override
    {
        // The view inside the sheet was built over the store, so it goes before the base class
        // tears down.
        sheet.reset();
        EndToEndStore::TearDown();
        if (savedDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedDataHome);
    }
    void adjustSetup(StoreSetup &setup) override { setup.panels = panels; }

    // Opens the window in a dialog the fixture owns. The layout makes the view a child of that
    // dialog, so the returned reference holds until the next call or TearDown. Without an argument
    // the restore callback is empty.
    StorageView &openStorage(StorageView::Restore restore = {})
    {
        sheet = std::make_unique<QDialog>();
        view = new StorageView(store(), *sheet, [](const QString &) {});
        view->setRestore(std::move(restore));
        auto *layout = new QVBoxLayout(sheet.get());
        layout->addWidget(view);
        sheet->resize(1030, 790);
        sheet->show();
        // Waits for the listing the window requests when it opens, so that callers can read
        // storageInfo() at once. It is an EXPECT because a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(waitIdle());
        return *view;
    }
    // The Trash of this test, not the user's.
    QString useOwnTrash()
    {
        // Call this before the clean-up is started: a process receives its environment when it
        // starts. The old value is kept for TearDown.
        savedDataHome = qgetenv("XDG_DATA_HOME");
        const QString dataHome = scratch(u"share"_s);
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        // The layout of the freedesktop Trash: under the data folder, moved files lie in
        // Trash/files.
        return QDir(dataHome).filePath(u"Trash/files"_s);
    }
    // Sorted by name, which puts the oldest copy first. The tests rely on it when they take
    // first() for the oldest and last() for the newest.
    QStringList automaticCopies() const
    {
        return QDir(QDir(catalogFolder()).filePath(u"backups"_s))
            .entryList({u"catalog-*.sqlite"_s}, QDir::Files, QDir::Name);
    }

    // Three automatic copies: the daily one at start, and one of the catalog each restore replaces.
    void makeThreeAutomaticCopies()
    {
        // The count runs 1 for the daily copy, still 1 after save-backup, whose copy is a manual
        // one, then 2 and 3 as each restore keeps the catalog it replaces.
        runAndWait({u"list"_s});
        const QString saved = scratch(u"KestrelaLocal-manual"_s);
        runAndWait({u"save-backup"_s, saved});
        runAndWait({u"restore"_s, saved});
        runAndWait({u"restore"_s, saved});
        ASSERT_EQ(errorText(), "");
        ASSERT_EQ(automaticCopies().size(), 3);
    }
    // "В Корзину" of the clean-up confirmation, waited for until the store has the next listing.
    void cleanUp(StorageWindowModel &model)
    {
        // Needs a listing already in the store, so the window must be open. The token marks which
        // listing is held.
        const QString token = store().storageInfo()->token;
        model.cleanUp();
        ASSERT_TRUE(waitUntil(
            [&] {
                // Being idle is not enough, as the store may be idle between the clean-up and the
                // next listing. A token other than the remembered one proves that the new listing
                // has arrived.
                return !store().process() && store().storageInfo() && store().storageInfo()->token != token;
            },
            60000));
        ASSERT_EQ(errorText(), "");
    }
    // A face drawn on a photo and named, sent as the viewer's face sheet sends it (the sheet itself is
    // driven in the viewer and people tests).
    void drawFace(const QString &rel, const QList<double> &box, const QString &name)
    {
        // The box travels as one JSON array, such as [0.25,0.125,0.5,0.5], in a single command
        // argument. The photo must already be in the catalog, as its id is read without a check.
        JsonWriter corners;
        corners.beginArray();
        for (const double value : box)
            corners.value(value);
        corners.endArray();
        runAndWait({u"add-face"_s, photo(rel)->id, QString::fromUtf8(corners.data()), name});
        ASSERT_EQ(errorText(), "");
    }

    // People merged as the merge sheet asks for it (the sheet itself is driven in the people tests):
    // the stand-in makes an automatic copy before it merges.
    void merge(const QString &survivor, const QString &other)
    {
        // Both ids go in one JSON array with the survivor's first; the last argument is the name
        // that must remain. Both people have to exist beforehand, since personNamed gives an empty
        // id for an unknown name.
        runAndWait(
            {u"merge-people"_s, jsonTextOfStrings({personNamed(survivor), personNamed(other)}), survivor});
        ASSERT_EQ(errorText(), "");
        EXPECT_EQ(personNamed(other), QString());
        EXPECT_FALSE(personNamed(survivor).isEmpty());
    }
    // Returns the id of the first person with this name, or an empty string, which merge() uses to
    // check that the other person is gone.
    QString personNamed(const QString &name)
    {
        for (const Person &person : store().data().people)
            if (person.name == name)
                return person.id;
        return {};
    }

    std::shared_ptr<ScriptedStoragePanels> panels = std::make_shared<ScriptedStoragePanels>();
    QString photos;
    std::unique_ptr<QDialog> sheet;
    // Owned by the dialog in sheet, not by this pointer.
    StorageView *view = nullptr;
    QByteArray savedDataHome;
};

// Each face of a catalog as "photo: person [box]", sorted: what a restore must bring back.
QStringList facesByPhoto(const Store &shown)
{
    // Names and paths are used instead of ids, so that two catalogs of the same folder can be
    // compared. A confirmed face reads "a.jpg: Анна ✓ [0.25, 0.125, 0.5, 0.5]".
    QStringList faces;
    for (const Face &face : shown.data().faces) {
        QString rel, name;
        for (const Photo &photo : shown.data().photos)
            if (photo.id == face.photo)
                rel = photo.rel;
        for (const Person &person : shown.data().people)
            if (person.id == face.person)
                name = person.name;
        QStringList box;
        for (const double side : face.box)
            box.append(QString::number(side));
        // QString::number keeps six significant digits, so boxes are compared to that precision. A
        // face without a person leaves the name empty.
        faces.append(rel + u": "_s + name + (face.confirmed ? u" ✓"_s : QString()) + u" ["_s +
                     box.join(u", "_s) + u']');
    }
    // Catalogs may hold their faces in different orders, and the comparison must not depend on
    // that.
    faces.sort();
    return faces;
}

// The strip's two texts at one moment, compared together through the defaulted operator.
struct StripShown
{
    QString title;
    QString percent;
    bool operator==(const StripShown &) const = default;
};

} // namespace

TEST_F(StorageWindowEndToEnd, BackupIsSavedWithTheStripListedInTheWindowAndRestored)
{
    StorageView &storage = openStorage();
    ASSERT_TRUE(store().storageInfo());
    auto *tabs = storage.findChild<QTabWidget *>();
    EXPECT_EQ(tabs->tabText(1), u"Ручные копии (0)"_s);
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(showsText(storage, u"Ручные резервные копии ещё не зарегистрированы."_s));

    QWidget host;
    auto *strip = new BackupProgressView(store(), &host);
    host.show();
    EXPECT_TRUE(strip->isHidden());
    QList<StripShown> shown;
    // The strip is hidden again by the time the store is idle, so its texts have to be collected
    // while the command runs. Both signals are watched because the title comes with the status and
    // the percentage with the fraction.
    for (auto signal : {&Store::statusChanged, &Store::progressFractionChanged})
        QObject::connect(&store(), signal, strip, [&] {
            if (!strip->isHidden())
                shown.append({strip->titleText(), strip->percentText()});
        });

    panels->folder = scratch(u"копии"_s);
    ASSERT_TRUE(QDir().mkpath(*panels->folder));
    store().backup();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(errorText(), "");
    EXPECT_TRUE(strip->isHidden());
    // How many samples lie between the first and the last depends on the run, so just those two
    // are checked.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), (StripShown{u"Создание резервной копии базы"_s, u"0%"_s}));
    EXPECT_EQ(shown.last().percent, u"100%"_s);

    // The saved copy is listed, newest and protected.
    EXPECT_EQ(tabs->tabText(1), u"Ручные копии (1)"_s);
    // The list is an optional, separate from an empty one. After the single backup, index 0 is the
    // copy just made.
    const ManualBackup saved = store().storageInfo()->manualBackups->value(0);
    EXPECT_TRUE(saved.name.startsWith(u"KestrelaLocal-"_s));
    EXPECT_TRUE(showsText(storage, saved.name));
    EXPECT_TRUE(showsText(storage, u"Последняя копия · запись защищена"_s));

    // A later catalog, then the restore as the main window's confirmation sends it.
    ASSERT_TRUE(writeJpeg(QDir(photos).filePath(u"c.jpg"_s), 200, 100, 1));
    runAndWait({u"sync-files"_s});
    ASSERT_EQ(rels().size(), 3);
    // Dropping the backup's samples makes first() below belong to the restore.
    shown.clear();
    runAndWait({u"restore"_s, saved.path});
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(rels(), QStringList({u"a.jpg"_s, u"b.png"_s}));
    EXPECT_TRUE(strip->isHidden());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first().title, u"Восстановление базы из резервной копии"_s);

    // The catalog the restore replaced is kept among the automatic copies.
    storage.model().refresh();
    ASSERT_TRUE(waitIdle());
    ASSERT_FALSE(store().storageInfo()->entries.isEmpty());
    EXPECT_TRUE(store().storageInfo()->entries.first().isProtected);
    // The window's entries and the files in the backups folder must agree in number, so a copy on
    // disk cannot go unlisted.
    EXPECT_EQ(automaticCopies().size(), store().storageInfo()->entries.size());
}

TEST_F(StorageWindowEndToEnd, CleanUpMovesOnlyTheChosenCopyToTheTrash)
{
    const QString trash = useOwnTrash();
    // An ASSERT inside a helper ends only the helper; this macro makes its failure end the test
    // too.
    ASSERT_NO_FATAL_FAILURE(makeThreeAutomaticCopies());
    const QStringList copies = automaticCopies();

    StorageView &storage = openStorage();
    StorageWindowModel &model = storage.model();
    ASSERT_EQ(model.rows().size(), 3);
    EXPECT_TRUE(model.rows().first().isProtected);
    EXPECT_TRUE(showsText(storage, u"Доступно: 2 · Защищено: 1"_s));
    // Rows run from newest to oldest, the reverse of automaticCopies(), so the last row is the
    // first file name.
    const StorageEntry oldest = model.rows().last();
    EXPECT_EQ(oldest.name, copies.first());
    model.setTicked(oldest.id, true);
    // The newest copy is protected. Ticking it too shows that chosen() leaves it out: two ticks,
    // one chosen entry.
    model.setTicked(model.rows().first().id, true);
    ASSERT_EQ(model.chosen().size(), 1);

    ASSERT_NO_FATAL_FAILURE(cleanUp(model));
    // Of three copies mid(1) leaves the second and third, so exactly the oldest has gone.
    EXPECT_EQ(automaticCopies(), copies.mid(1));
    EXPECT_TRUE(QFileInfo::exists(QDir(trash).filePath(oldest.name)));
    EXPECT_EQ(store().storageInfo()->entries.size(), 2);
    // Ticks are dropped with the clean-up, so neither the moved entry nor the protected one stays
    // selected.
    EXPECT_TRUE(model.selected().isEmpty());

    // The working catalog is untouched.
    runAndWait({u"list"_s});
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(rels(), QStringList({u"a.jpg"_s, u"b.png"_s}));
}

// A caption and keywords an older Windows program wrote in its own code page, declaring none: an
// addition reads on, and the file as it was stays in the storage window until the user moves it,
// and it alone, to the Trash.
TEST_F(StorageWindowEndToEnd, AnAdditionToALegacyCaptionKeepsTheFileAsItWasUntilTheCleanUpMovesIt)
{
    // The test photo can be prepared only with this tool, so the test is skipped where it is
    // absent.
    if (QStandardPaths::findExecutable(u"exiftool"_s).isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    const QString trash = useOwnTrash();
    runAndWait({u"list"_s}); // the daily copy, which the clean-up must leave
    const QStringList copies = automaticCopies();
    const QString path = QDir(photos).filePath(u"агентство.jpg"_s);
    ASSERT_TRUE(writeJpeg(path, 200, 100, 1));
    // The charset option makes exiftool write the texts in cp1251. With -overwrite_original it
    // leaves no second file of its own in the photo folder, where the scan could meet it.
    ASSERT_EQ(
        QProcess::execute(u"exiftool"_s, {u"-q"_s, u"-overwrite_original"_s, u"-charset"_s, u"iptc=cp1251"_s,
                                          u"-IPTC:Caption-Abstract=Старая подпись агентства"_s,
                                          u"-IPTC:Keywords=Москва"_s, u"-IPTC:Keywords=зима"_s, path}),
        0);
    runAndWait({u"sync-files"_s});
    ASSERT_TRUE(photo(u"агентство.jpg"_s));
    const QString id = photo(u"агентство.jpg"_s)->id;
    runAndWait({u"metadata"_s, id});
    ASSERT_TRUE(store().metadata());
    EXPECT_EQ(store().metadata()->description, u"Старая подпись агентства"_s);
    // Taken after exiftool and before the store's own write: these bytes are what the kept
    // original and the file in the Trash must equal.
    const QByteArray before = fileContent(path);

    // As the metadata sheet sends an addition to both texts.
    const MetadataChanges changes = MetadataTextEdits{.descriptionMode = MetadataTextMode::add,
                                                      .keywordMode = MetadataTextMode::add,
                                                      .description = u"Добавка"_s,
                                                      .keywords = u"пакет"_s}
                                        .changes();
    const std::optional<QString> selection = store().selectionArgument(changes.json());
    ASSERT_TRUE(selection);
    // The revision comes from the metadata read just before, so that read must have finished
    // before the write is sent.
    runAndWait({u"write-metadata"_s, id, *selection, *store().metadata()->revision});
    ASSERT_EQ(errorText(), "");
    runAndWait({u"metadata"_s, id});
    // An added description follows the old one on a new line, while the added keyword goes to the
    // end of the list: two old ones, then the new one.
    EXPECT_EQ(store().metadata()->description, u"Старая подпись агентства\nДобавка"_s);
    EXPECT_EQ(store().metadata()->keywords, (QList<QString>{u"Москва"_s, u"зима"_s, u"пакет"_s}));

    StorageView &storage = openStorage();
    StorageWindowModel &model = storage.model();
    // One photo was changed once, so the originals take exactly the size of that one file.
    ASSERT_EQ(store().storageInfo()->originalBytes, before.size());
    EXPECT_TRUE(showsText(storage, byteCountText(before.size())));
    // Originals are left out of the rows until the check box is ticked, so there are as many rows
    // as automatic copies.
    EXPECT_EQ(model.rows().size(), copies.size());
    auto *show = qobject_cast<QCheckBox *>(buttonNamed(storage, u"Показать исходники до правок"_s));
    ASSERT_TRUE(show);
    show->click();
    QCoreApplication::processEvents(); // the new rows show once the event loop runs
    const QList<StorageEntry> rows = model.rows();
    // One more row than before, and the original stands after the copies.
    ASSERT_EQ(rows.size(), copies.size() + 1);
    const StorageEntry original = rows.last();
    EXPECT_EQ(original.kind, u"original"_s);
    EXPECT_EQ(original.name, u"агентство.jpg"_s);
    // Titled by the photo's whole path (two photos of one name in two folders are told apart); a
    // title too long for its line shows whole as the tool tip.
    EXPECT_EQ(original.label, u"Исходник до правок · "_s + path);
    const QList<QLabel *> labels = storage.findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QLabel *label) {
        return label->isVisibleTo(&storage) &&
               (label->text() == original.label || label->toolTip().contains(path.toHtmlEscaped()));
    }));
    // The kept file equals the photo byte for byte as it was, while the photo in the folder now
    // differs.
    EXPECT_EQ(fileContent(original.path), before);
    EXPECT_NE(fileContent(path), before);

    model.setTicked(original.id, true);
    ASSERT_EQ(model.chosen().size(), 1);
    ASSERT_NO_FATAL_FAILURE(cleanUp(model));
    EXPECT_EQ(fileContent(QDir(trash).filePath(u"агентство.jpg"_s)), before);
    EXPECT_FALSE(QFileInfo::exists(original.path));
    // The Trash holds this file and no other, so the untouched daily copy is checked from both
    // sides.
    EXPECT_EQ(QDir(trash).entryList(QDir::Files), QStringList({u"агентство.jpg"_s}));
    EXPECT_EQ(automaticCopies(), copies);
    EXPECT_EQ(store().storageInfo()->originalBytes, 0);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(StorageWindowEndToEnd, ACatalogThatCannotBeOpenedStillListsItsCopiesAndOffersThemForARestore)
{
    runAndWait({u"list"_s}); // the daily copy
    ASSERT_EQ(automaticCopies().size(), 1);
    QFile catalog(QDir(catalogFolder()).filePath(u"catalog.sqlite"_s));
    ASSERT_TRUE(catalog.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A block of x bytes carries no SQLite header. The file exists but cannot be read as a
    // database.
    catalog.write(QByteArray(4096, 'x'));
    catalog.close();

    QString offered;
    // The callback just records the path: the window offers a copy and leaves the restore itself
    // to its owner.
    StorageView &storage = openStorage([&offered](const QString &path) { offered = path; });
    ASSERT_EQ(errorText(), "");
    EXPECT_TRUE(store().status().startsWith(u"Каталог повреждён"_s)) << store().status().toStdString();
    ASSERT_EQ(storage.model().rows().size(), 1);
    QPushButton *restore = nullptr;
    // The same text may stand on buttons that are not on show, so visibility decides which one is
    // pressed.
    for (QPushButton *button : storage.findChildren<QPushButton *>())
        if (button->text() == u"Восстановить…"_s && button->isVisible())
            restore = button;
    ASSERT_TRUE(restore);
    restore->click();
    EXPECT_EQ(offered, storage.model().rows().first().path);

    // What the main window's confirmation then sends.
    runAndWait({u"restore"_s, offered});
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(rels(), QStringList({u"a.jpg"_s, u"b.png"_s}));
}

TEST_F(StorageWindowEndToEnd, EveryStorageActionEndsWithItsOwnResultOnTheStatusLine)
{
    StorageView &storage = openStorage();
    StorageWindowModel &model = storage.model();
    EXPECT_FALSE(storage.statusLabel()->isVisibleTo(&storage))
        << "the sheet's own first report leaves the room";
    const QString first = scratch(u"первая"_s);
    const QString second = scratch(u"вторая"_s);
    ASSERT_TRUE(QDir().mkpath(first));
    // A folder chosen in the panel receives the copy in a subfolder, so the record's parent is
    // compared. For save-backup the given folder is the copy itself. An unknown folder gives an
    // empty id.
    const auto manualID = [&](const QString &folder) {
        for (const ManualBackup &record :
             store().storageInfo()->manualBackups.value_or(QList<ManualBackup>()))
            if (QFileInfo(record.path).absolutePath() == folder || record.path == folder)
                return record.id;
        return QString();
    };

    // The action names the step in failure messages, and status is the beginning of the expected
    // line.
    struct Step
    {
        const char *action;
        std::function<void()> run;
        QString status;
    };
    // The order matters: each step works on the catalog as the earlier ones left it. The newest
    // manual record is protected, so the older can be forgotten only after the newer exists, and
    // it can be registered again because forgetting leaves its files in place.
    const Step steps[] = {
        {"refresh", [&] { model.refresh(); }, u"Размер базы и резервных копий обновлён"_s},
        {"save limits",
         [&] {
             model.setMaxCopies(4);
             model.savePolicy();
         },
         u"Ограничения резервных копий сохранены."_s},
        {"compact", [&] { model.optimize(); }, u"База уменьшена: "_s},
        {"manual backup",
         [&] {
             panels->folder = first;
             store().backup();
         },
         u"Резервная копия базы сохранена: "_s + first + u"/KestrelaLocal-"_s},
        {"a newer copy",
         [&] {
             store().run({u"save-backup"_s, second});
         },
         u"Резервная копия базы сохранена: "_s + second},
        {"forget the older",
         [&] {
             model.setManualTicked(manualID(first), true);
             model.forgetManual();
         },
         u"Убрано из списка копий: 1. Сами копии не тронуты."_s},
        {"register it again",
         [&] {
             // The name of the copy's folder is not known beforehand, so the single subfolder is
             // looked up on disk. This runs inside the step, after the backup has created it.
             panels->folder =
                 QDir(first).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot).value(0).filePath();
             model.registerBackup();
         },
         u"Резервная копия добавлена в список."_s},
        {"the merge sheet's question", [&] { store().run({u"backup-policy"_s}); },
         u"Автоматическая резервная копия базы включена."_s},
    };
    for (const Step &step : steps) {
        step.run();
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(errorText(), "") << step.action;
        // Only the beginning is compared, because sizes and generated folder names follow it.
        EXPECT_TRUE(store().status().startsWith(step.status))
            << step.action << ": " << store().status().toStdString();
        // The sheet covers the main window's status line: the result is read in the sheet.
        EXPECT_TRUE(storage.statusLabel()->isVisibleTo(&storage)) << step.action;
        // The label may shorten a long line, so its full text is compared with the store's.
        EXPECT_EQ(storage.statusLabel()->fullText(), store().status()) << step.action;
    }
    // Two copies were made, one record was forgotten, leaving one, and registering it again makes
    // two.
    EXPECT_EQ(store().storageInfo()->manualBackups->size(), 2);
}

TEST_F(StorageWindowEndToEnd, ThumbnailsPurgedAfterABackupAreMadeAgainWhenItIsRestored)
{
    const QString saved = scratch(u"KestrelaLocal-before-purge"_s);
    runAndWait({u"save-backup"_s, saved});
    // Removes the scanned folder from the catalog, which takes both photos with it; the restore
    // must then bring back records whose pictures are no longer there.
    runAndWait({u"purge-root"_s, store().data().roots.value(0).id});
    ASSERT_EQ(errorText(), "");
    ASSERT_TRUE(store().data().photos.isEmpty());

    runAndWait({u"restore"_s, saved});
    // The store looks at the restored catalog's pictures, then has the file check make the missing ones.
    ASSERT_TRUE(waitFoldersChecked());
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(errorText(), "");
    ASSERT_EQ(rels(), QStringList({u"a.jpg"_s, u"b.png"_s}));
    // The check's result follows the restore's once that has been read.
    EXPECT_TRUE(waitUntil([&] { return store().status().contains(u"Восстановлено миниатюр: 2."_s); }))
        << store().status().toStdString();

    // After a restart every tile finds its picture where the catalog says.
    std::unique_ptr<Store> again = restartedStore();
    again->run({u"list"_s});
    ASSERT_TRUE(waitStoreIdle(*again, 60000));
    ASSERT_EQ(again->data().photos.size(), 2);
    Images images(Images::costLimit, 1);
    for (const Photo &photo : again->data().photos) {
        EXPECT_TRUE(QFileInfo(photo.thumb).isFile()) << photo.rel.toStdString();
        // Beyond being present, the file must decode to a picture; an empty or broken one would
        // pass the check above.
        EXPECT_FALSE(images.load(photo.thumb, Images::defaultMaximum).isNull()) << photo.rel.toStdString();
    }
}

// Limits saved in the window delete no copy; the next automatic copy, the one a merge of people
// makes first, drops exactly the oldest automatic copies beyond them and keeps the newest, and the
// manual backup stays.
TEST_F(StorageWindowEndToEnd, BackupLimitsDropExactlyTheOldestAutomaticCopiesAndKeepTheNewest)
{
    ASSERT_NO_FATAL_FAILURE(makeThreeAutomaticCopies());
    const QStringList copies = automaticCopies();
    ASSERT_NO_FATAL_FAILURE(drawFace(u"a.jpg"_s, {0.25, 0.125, 0.5, 0.5}, u"Анна"_s));
    ASSERT_NO_FATAL_FAILURE(drawFace(u"b.png"_s, {0.25, 0.125, 0.5, 0.5}, u"Борис"_s));

    StorageView &storage = openStorage();
    // Taken as the first spin box in the window; the policy check below confirms that it sets the
    // number of copies.
    auto *limit = storage.findChild<QSpinBox *>();
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->minimum(), 1);
    // Below the three copies present, so saving the limit would already have something to delete
    // if it deleted anything.
    limit->setValue(2);
    QAbstractButton *save = buttonNamed(storage, u"Сохранить ограничения"_s);
    ASSERT_TRUE(save && save->isEnabled());
    save->click();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(store().status(), u"Ограничения резервных копий сохранены."_s);
    EXPECT_EQ(store().storageInfo()->policy.maxCopies, 2);
    EXPECT_EQ(automaticCopies(), copies);
    EXPECT_EQ(storage.model().rows().size(), 3);

    ASSERT_NO_FATAL_FAILURE(merge(u"Анна"_s, u"Борис"_s));
    // The merge adds a fourth copy, and a limit of 2 then drops the two oldest. What stays is the
    // newest of the former three and the merge's own.
    const QStringList kept = automaticCopies();
    ASSERT_EQ(kept.size(), 2) << kept.join(u", "_s).toStdString();
    EXPECT_EQ(kept.first(), copies.last());
    EXPECT_FALSE(copies.contains(kept.last()));

    QAbstractButton *refresh = buttonNamed(storage, u"Обновить"_s);
    ASSERT_TRUE(refresh && refresh->isEnabled());
    refresh->click();
    ASSERT_TRUE(waitIdle());
    // Read after the refresh, so the rows come from a listing made after the merge. They run
    // newest first, and therefore compare with the sorted file names in reverse.
    const QList<StorageEntry> rows = storage.model().rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, kept.last());
    EXPECT_TRUE(rows[0].isProtected);
    EXPECT_EQ(rows[1].name, kept.first());
    // The one manual backup made by makeThreeAutomaticCopies does not count towards the limit.
    const QList<ManualBackup> manual = store().storageInfo()->manualBackups.value_or(QList<ManualBackup>());
    ASSERT_EQ(manual.size(), 1);
    EXPECT_TRUE(manual.first().available);
    // A manual backup is a folder, and its catalog file must still be inside.
    EXPECT_TRUE(QFileInfo::exists(QDir(manual.first().path).filePath(u"catalog.sqlite"_s)));
}

// Compacting the catalog drops only the pictures no record names: every photo's thumbnail and every
// face's picture is there after it and after a restart.
TEST_F(StorageWindowEndToEnd, CompactingKeepsEveryPictureTheCatalogNamesAndDropsOnlyStrayOnes)
{
    ASSERT_NO_FATAL_FAILURE(drawFace(u"a.jpg"_s, {0.25, 0.125, 0.5, 0.5}, u"Анна"_s));
    ASSERT_EQ(store().data().faces.size(), 1);
    // Two photo thumbnails, then the face's picture. The list taken after the restart is built in
    // the same order, since the two are compared item by item.
    QStringList pictures;
    for (const Photo &photo : store().data().photos)
        pictures.append(photo.thumb);
    pictures.append(store().data().faces.first().thumb);
    for (const QString &picture : pictures)
        ASSERT_TRUE(QFileInfo(picture).isFile()) << picture.toStdString();
    // A picture left behind by an earlier catalog beside the others.
    const QString stray = QFileInfo(pictures.first()).dir().filePath(u"stray.jpg"_s);
    // A copy of a valid picture in the same folder: nothing but the lack of a record tells it
    // apart from those to be kept.
    ASSERT_TRUE(QFile::copy(pictures.first(), stray));

    StorageView &storage = openStorage();
    QAbstractButton *compact = buttonNamed(storage, u"Уменьшить размер базы"_s);
    ASSERT_TRUE(compact && compact->isEnabled());
    compact->click();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(errorText(), "");
    // Exactly one removal is reported, the stray file. A larger number would mean that a picture
    // in use was dropped.
    EXPECT_TRUE(store().status().endsWith(u"Удалено лишних миниатюр: 1."_s))
        << store().status().toStdString();
    EXPECT_FALSE(QFileInfo::exists(stray));

    std::unique_ptr<Store> again = restartedStore();
    again->startup();
    ASSERT_TRUE(waitStoreIdle(*again, 60000));
    QStringList named;
    for (const Photo &photo : again->data().photos)
        named.append(photo.thumb);
    for (const Face &face : again->data().faces)
        named.append(face.thumb);
    EXPECT_EQ(named, pictures);
    Images images(Images::costLimit, 1);
    for (const QString &picture : named)
        EXPECT_FALSE(images.load(picture, Images::defaultMaximum).isNull()) << picture.toStdString();
}

// Names and face boxes written to the folders' annotation files come back in a fresh catalog of the
// same folders through the settings window's "Восстановить…"; a second restore finds nothing to do.
TEST_F(StorageWindowEndToEnd, AnnotationFilesRestoreTheSamePeopleFacesAndBoxesIntoAFreshCatalogOnce)
{
    // These fractions are exact in binary and short in decimal, so writing them to a file and
    // reading them back cannot change the compared text.
    const QList<std::pair<QString, QList<double>>> drawn = {{u"Анна"_s, {0.25, 0.125, 0.5, 0.5}},
                                                            {u"Борис"_s, {0.5, 0.25, 0.25, 0.5}}};
    const QStringList rels = {u"a.jpg"_s, u"b.png"_s};
    for (qsizetype i = 0; i < rels.size(); ++i)
        ASSERT_NO_FATAL_FAILURE(drawFace(rels[i], drawn[i].second, drawn[i].first));
    // The model is used without its window; no appearance is chosen here, so its callback does
    // nothing.
    SyncSettingsModel settings(store(), store().syncPreferences(), [](KestrelaAppearance) {});
    settings.exportAnnotations();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(store().annotationsMessage(), u"Записано папок: 1. Без изменений: 0. Ошибок: 0."_s);
    // Taken from the first catalog, as the state that the second one has to reach.
    const QStringList before = facesByPhoto(store());

    // The same folder added to a catalog of its own, which knows no faces yet.
    const QString fresh = scratch(u"другой каталог"_s);
    ASSERT_TRUE(QDir().mkpath(fresh));
    // A separate store with a catalog of its own, scanning the same photo folder, where the
    // annotation file now lies.
    std::unique_ptr<Store> other = storeOn(fresh);
    other->runIDs(u"scan-folders"_s, {photos});
    ASSERT_TRUE(waitStoreIdle(*other, 60000));
    ASSERT_EQ(other->error(), std::nullopt);
    // Scanning alone brings in no faces, so those found later must come from the restore.
    ASSERT_EQ(facesByPhoto(*other), QStringList());

    SyncSettingsModel restoring(*other, other->syncPreferences(), [](KestrelaAppearance) {});
    // Answers the folder question that chooseRestore() asks, for both calls below.
    panels->folder = photos;
    restoring.chooseRestore();
    ASSERT_TRUE(waitStoreIdle(*other, 60000));
    ASSERT_EQ(other->error(), std::nullopt);
    EXPECT_EQ(other->annotationsMessage(),
              u"Восстановлено фото: 2. Сохранена локальная разметка: 0. Ошибок: 0."_s);
    EXPECT_EQ(facesByPhoto(*other), before);
    // The ids of the restored faces, kept for comparison because facesByPhoto leaves ids out.
    QStringList faceIDs;
    for (const Face &face : other->data().faces)
        faceIDs.append(face.id);

    restoring.chooseRestore();
    ASSERT_TRUE(waitStoreIdle(*other, 60000));
    ASSERT_EQ(other->error(), std::nullopt);
    EXPECT_EQ(other->annotationsMessage(),
              u"Восстановлено фото: 0. Сохранена локальная разметка: 0. Ошибок: 0."_s);
    EXPECT_EQ(facesByPhoto(*other), before);
    QStringList again;
    for (const Face &face : other->data().faces)
        again.append(face.id);
    // Faces deleted and made again would give the same text but new ids, so equal ids show that
    // the second restore left them alone.
    EXPECT_EQ(again, faceIDs);
}
