/*
 * Applies single backend messages to a store and checks what changes in its status, error,
 * progress, shown metadata, catalog and index. A message comes with the context of its command,
 * its arguments and whether it ran in the background, and the same message can have different
 * effects under different contexts. Tests that need a catalog put one in first, then apply the
 * message and look at the store. The scripted backend shows which commands the store starts on its
 * own as a result, and the fixture's invalidated list shows whose pictures were dropped.
 */
#include "support/QtPrinters.h"
#include "support/StoreFixture.h"

namespace {

// For messages whose effect should not depend on a special command.
const CommandContext foreground{{QStringLiteral("list")}, false};

CommandContext command(const QStringList &arguments, bool background = false)
{
    return CommandContext{arguments, background};
}

// Derives everything from the id: "p1" gives the file dir/p1.jpg, the thumbnail /t/p1 and the path
// /p/p1. Another stamp for the same id stands for a file whose content changed.
Photo stampedPhoto(const QString &id, const QString &stamp = QStringLiteral("1"))
{
    return Photo{.id = id,
                 .root = "r1",
                 .rel = "dir/" + id + ".jpg",
                 .stamp = stamp,
                 .thumb = "/t/" + id,
                 .path = "/p/" + id};
}

} // namespace

TEST_F(StoreFixture, StatusAndErrorTextsOfTheAppliers)
{
    struct Case
    {
        BackendMessage message;
        CommandContext command;
        QString status;
        // No value means that the message must leave the store without an error, which is not the
        // same as an empty error text.
        std::optional<QString> error;
    };
    // Has counts but no creation time, unlike the report in the duplicate count test below. The
    // expected status is therefore that no search has been run, in spite of the 40 checked photos.
    DuplicateReport report;
    report.groups = {DuplicateGroup{}, DuplicateGroup{}};
    report.checked = 40;
    report.errors = 3;
    StorageInfo emptyInfo;
    StorageInfo info;
    info.message = QStringLiteral("Освобождено 2 ГБ");
    // The text a new store starts with. The folder notice is expected to leave it in place, which
    // shows that this message sets the error alone.
    const QString initial = QStringLiteral("Выбери папку с фотографиями — на компьютере или внешнем диске");

    // The first four cases send the same kind of message. From background work it turns into a
    // status saying that the work is put off, worded by the command, and raises no error. From a
    // foreground command it gives a general status and puts the backend's text into the error.
    const QList<Case> cases = {
        {ErrorMessage{"нет диска"}, command({"sync-files"}, true), "Синхронизация отложена: нет диска", {}},
        {ErrorMessage{"нет диска"},
         command({"annotations-flush"}, true),
         "Синхронизация отложена: нет диска",
         {}},
        {ErrorMessage{"занято"},
         command({"refresh-suggestions", "auto"}, true),
         "Подбор совпадений отложен: занято",
         {}},
        {ErrorMessage{"сбой"}, foreground, "Операция не завершена", "сбой"},
        {FolderImportNoticeMessage{"Папка уже добавлена"}, foreground, initial, "Папка уже добавлена"},
        {SyncYieldedMessage{},
         command({"sync-files"}, true),
         "Проверка файлов приостановлена для твоего действия.",
         {}},
        {MetadataMessage{FileMetadata{.photoID = "p1"}},
         foreground,
         "Метаданные прочитаны из исходного файла",
         {}},
        {DuplicateReportMessage{report}, foreground, "Поиск дублей ещё не выполнялся", {}},
        {StorageInfoMessage{emptyInfo}, foreground, "Размер базы и резервных копий обновлён", {}},
        {StorageInfoMessage{info}, foreground, "Освобождено 2 ГБ", {}},
        {BackupPolicyMessage{StoragePolicy{.enabled = true}},
         foreground,
         "Автоматическая резервная копия базы включена.",
         {}},
        {BackupPolicyMessage{StoragePolicy{.enabled = false}},
         foreground,
         "Автоматическая резервная копия базы выключена.",
         {}},
        {AnnotationsResultMessage{"t", "Записано папок: 1. Без изменений: 0.", {}},
         foreground,
         "Записано папок: 1. Без изменений: 0.",
         {}},
        {AnnotationsResultMessage{"t", "s", {BackendErrorEntry{{"path", "/a"}}}},
         foreground,
         "Переносимая копия сохранена не полностью. Подробности — в настройках.",
         {}},
    };
    for (const Case &c : cases) {
        // A new store for each case, since a message that sets no error would otherwise be checked
        // against the error of the case before.
        Store fresh(StoreSetup{.resourcesFolder = backend.resourcesFolder(),
                               .configureCatalogue = [](QProcessEnvironment &) {},
                               .syncPreferences = std::make_shared<SyncPreferences>(std::move(
                                   *SettingsSuite::open(QStringLiteral("a"), backend.catalogFolder())))});
        fresh.applyMessage(c.message, c.command);
        // The number is the position of the message type in the variant, not of the case in the
        // table, so the four error cases all print the same one.
        EXPECT_EQ(fresh.status(), c.status) << "message #" << c.message.index();
        EXPECT_EQ(fresh.error(), c.error) << "message #" << c.message.index();
    }
}

TEST_F(StoreFixture, ProgressSetsTheStatusAndTheFraction)
{
    struct Case
    {
        // Either number may be missing from a progress report, and the fraction can't be worked
        // out without both.
        std::optional<double> done, total;
        QStringList command;
        std::optional<double> fraction;
    };
    // 3 of 4 gives 0.75; 12 of 10 is cut to 1.0 and -2 of 10 raised to 0.0. With a total of 0 or a
    // missing number there is no fraction: the old one is cleared, except for
    // photo-batch-metadata, which keeps the 0.5 set before the message.
    const QList<Case> cases = {
        {3, 4, {"scan-folders"}, 0.75},
        {12, 10, {"scan-folders"}, 1.0},
        {-2, 10, {"scan-folders"}, 0.0},
        {7, 0, {"scan-folders"}, std::nullopt},
        {7, 0, {"photo-batch-metadata", "@/s", "{}"}, 0.5},
        {std::nullopt, 10, {"photo-batch-metadata", "@/s", "{}"}, 0.5},
        {std::nullopt, std::nullopt, {"list"}, std::nullopt},
    };
    for (const Case &c : cases) {
        // Set before each message so that a fraction that was kept can be told from one that was
        // cleared.
        store().setProgressFraction(0.5);
        store().applyMessage(ProgressMessage{"Сканирую", c.done, c.total}, command(c.command));
        EXPECT_EQ(store().status(), QStringLiteral("Сканирую"));
        EXPECT_EQ(store().progressFraction(), c.fraction) << c.command.first().toStdString();
    }
}

TEST_F(StoreFixture, FlagsAndAnswersOfTheAppliers)
{
    store().applyMessage(AnnotationsPendingMessage{}, foreground);
    EXPECT_TRUE(store().annotationsPending());
    store().applyMessage(NeedsSuggestionsMessage{}, foreground);
    EXPECT_TRUE(store().suggestionsNeedRefresh());
    store().applyMessage(RestoreCanCancelMessage{false}, command({"restore", "/b"}));
    EXPECT_FALSE(store().restoreCanCancel());
    store().applyMessage(UndoTitleMessage{"Отменить переименование"}, foreground);
    EXPECT_EQ(store().undoTitle(), QStringLiteral("Отменить переименование"));
    // A background check that gave way is noted as pending with the reason resumed, so the
    // interrupted work is not forgotten.
    store().applyMessage(SyncYieldedMessage{}, command({"sync-files"}, true));
    EXPECT_TRUE(store().pendingFileSync().contains(AutomaticSyncReason::resumed));
    // The first text is the full one and is kept for annotationsMessage. The second is the short
    // one, which the table of statuses above expects on the status line.
    store().applyMessage(AnnotationsResultMessage{"полный текст", "итог", {}}, foreground);
    EXPECT_EQ(store().annotationsMessage(), QStringLiteral("полный текст"));

    // The plan is kept in the store and not acted on here; its token shows that it is the one that
    // was sent.
    PhotoTrashPlan plan;
    plan.token = QStringLiteral("t7");
    store().applyMessage(PhotoTrashReadyMessage{plan}, foreground);
    ASSERT_TRUE(store().pendingTrashPlan());
    EXPECT_EQ(store().pendingTrashPlan()->token, QStringLiteral("t7"));
}

TEST_F(StoreFixture, PreviewUnavailableClearsOnlyTheMetadataOfThatPhoto)
{
    store().applyMessage(MetadataMessage{FileMetadata{.photoID = "p1"}}, foreground);
    // For another photo the status still changes, but the metadata on show stays.
    store().applyMessage(MetadataPreviewUnavailableMessage{"p2"}, foreground);
    EXPECT_TRUE(store().metadata());
    EXPECT_EQ(store().status(), QStringLiteral("Сведения об оригинале недоступны."));
    store().applyMessage(MetadataPreviewUnavailableMessage{"p1"}, foreground);
    EXPECT_FALSE(store().metadata());
}

TEST_F(StoreFixture, CanonicallyEquivalentIdsNameTheSamePhotoAndFolder)
{
    // "й" precomposed, and as "и" with a combining breve.
    const QString composed = QStringLiteral("p\u0439");
    const QString decomposed = QStringLiteral("p\u0438\u0306");
    Catalog catalog;
    // The catalog holds the precomposed spelling for both the photo and the folder. QString
    // compares code units, so a plain comparison with the other spelling would find neither.
    catalog.photos = {stampedPhoto(composed)};
    catalog.roots = {Root{.id = composed, .path = "/a", .online = true}};
    store().setData(catalog);

    store().setMetadata(FileMetadata{.photoID = composed});
    store().applyMessage(MetadataPreviewUnavailableMessage{decomposed}, foreground);
    EXPECT_FALSE(store().metadata());

    // The other way round: now the shown metadata has the decomposed id and the message the
    // precomposed one.
    store().setMetadata(FileMetadata{.photoID = decomposed});
    PhotoUpdate removal;
    removal.removedPhotos = {composed};
    store().applyMessage(PhotoUpdateMessage{removal}, foreground);
    EXPECT_FALSE(store().metadata());

    // Folder ids need the same treatment, or the folder would go on being shown as online.
    store().applyMessage(RootAvailabilityMessage{{{decomposed, false}}}, foreground);
    EXPECT_FALSE(store().data().roots[0].online);
}

// The stored report outlives copies moved to the Trash: the status counts the groups the finder shows.
TEST_F(StoreFixture, DuplicateStatusCountsTheGroupsTheCatalogStillHolds)
{
    Catalog catalog;
    catalog.photos = {stampedPhoto("a"), stampedPhoto("b"), stampedPhoto("c")};
    store().setData(catalog);
    const auto group = [](const QString &id, const QStringList &members) {
        DuplicateGroup group{.id = id, .kind = "exact"};
        for (const QString &member : members)
            group.members.append(DuplicateMember{.id = member});
        return group;
    };
    // g1 still has a and b. g2 has just c left, and one photo is no duplicate, so it doesn't
    // count. g3 lost a member but keeps a and c. That makes 2 groups, while the checked photos and
    // the errors are taken from the report as they are.
    DuplicateReport report{.groups = {group("g1", {"a", "b"}), group("g2", {"c", "trashed"}),
                                      group("g3", {"a", "c", "trashed"})},
                           .checked = 40,
                           .errors = 1,
                           .created = "02.03.2026 10:00"};
    store().applyMessage(DuplicateReportMessage{report}, foreground);
    EXPECT_EQ(store().status(), "Поиск дублей: групп 2, проверено фотографий 40, ошибок 1");
}

// Every failure, so that the alert's "…и ещё N" counts them all and its details list them all.
TEST_F(StoreFixture, BatchResultNamesPhotosByTheirPathInTheFolder)
{
    Catalog catalog;
    catalog.photos = {stampedPhoto("p1")};
    store().setData(catalog);
    // A photo in the catalog, one that isn't, an entry without a photo and an entry without an
    // error text. The missing parts are filled with "Фотография" and "Ошибка", so each entry still
    // gives a full line.
    QList<BackendErrorEntry> errors = {
        {{"photo", "p1"}, {"error", "только чтение"}},
        {{"photo", "gone"}, {"error", "нет файла"}},
        {{"error", "без фото"}},
        {{"photo", "p1"}},
    };
    // 41 more on top of the 4 above make 45 lines, ending with number 40. A limit on the length of
    // the list would show in the count and in the last line.
    for (int i = 0; i < 41; ++i)
        errors.append({{"photo", "p1"}, {"error", QString::number(i)}});
    store().applyMessage(BatchResultMessage{errors}, foreground);
    ASSERT_TRUE(store().error());
    const QStringList lines = store().error()->split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 45);
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"dir/p1.jpg: только чтение", "Фотография: нет файла",
                                            "Фотография: без фото", "dir/p1.jpg: Ошибка", "dir/p1.jpg: 0"}));
    EXPECT_EQ(lines.last(), "dir/p1.jpg: 40");
}

TEST_F(StoreFixture, DecisionIsPublishedWithItsMessageAndSavedFace)
{
    int published = 0;
    // The check inside runs while the signal is being sent. Whoever reacts to the saved face has
    // to find it in the catalog already, so the face id must not be set before this moment.
    QObject::connect(&store(), &Store::dataChanged, [&] {
        ++published;
        EXPECT_FALSE(store().savedManualFaceID()) << "the catalog comes before the saved face";
    });
    // A leftover text, to show that the decision replaces the status and doesn't leave the old one
    // standing.
    store().setStatus(QStringLiteral("старый"));
    DecisionUpdate update;
    update.faces = {Face{.id = "f9", .photo = "p1", .person = "x"}};
    update.savedFaceID = QStringLiteral("f9");
    store().applyMessage(DecisionMessage{update}, foreground);
    // Faces and saved face arrive in one message and are published once, not part by part.
    EXPECT_EQ(published, 1);
    EXPECT_EQ(store().status(), QString());
    EXPECT_EQ(store().savedManualFaceID(), QStringLiteral("f9"));
    EXPECT_TRUE(store().suggestionsNeedRefresh());
    // The face was in no catalog before, so the index has to take it from the update itself.
    EXPECT_TRUE(store().index().faceTables().faces().contains(QStringLiteral("f9")));
}

TEST_F(StoreFixture, PhotoUpdateDropsPicturesAndReadsShownMetadataAgain)
{
    // The command succeeds without sending a reading, so what the store shows after it is what it
    // kept.
    backend.script(QStringLiteral("metadata"), {});
    Catalog catalog;
    catalog.photos = {stampedPhoto("p1"), stampedPhoto("p2")};
    store().setData(catalog);
    store().setMetadata(FileMetadata{.photoID = "p1"});

    PhotoUpdate update;
    // The stamp alone goes from "1" to "2"; id and paths stay the same.
    update.photos = {stampedPhoto("p1", "2")};
    store().applyMessage(PhotoUpdateMessage{update}, foreground);
    // The file and the thumbnail of p1. p2 is not in the update and keeps its pictures.
    EXPECT_EQ(invalidated, (QStringList{"/p/p1", "/t/p1"}));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(backend.runs().last().arguments, (QStringList{"metadata", "p1"}));
    // After an update of single photos the old reading stays on show while the file is read again.
    // A whole catalog clears it first, as the next test checks.
    EXPECT_TRUE(store().metadata());

    PhotoUpdate removal;
    // The reading goes with its photo, and p2 is the one photo left in the index.
    removal.removedPhotos = {QStringLiteral("p1")};
    store().applyMessage(PhotoUpdateMessage{removal}, foreground);
    EXPECT_FALSE(store().metadata());
    EXPECT_EQ(store().index().photos.size(), 1);
}

// The window's writes (the batch editor, a rotation, a rename) answer with a whole catalog: the file
// metadata on show follows the file it was read from.
TEST_F(StoreFixture, ACatalogThatChangesTheShownFileReadsItAgainUnlessItsAnswerDid)
{
    // Gives no reading back, so a reading that was cleared stays cleared.
    backend.script(QStringLiteral("metadata"), {});
    struct Case
    {
        const char *name;
        // A background command is treated differently: in the table the stamp of p1 changes under
        // sync-files too, yet the reading stays and nothing is read again.
        CommandContext command;
        // The answer brought a reading before its catalog.
        bool answerRead;
        // The whole catalog after the command, so a photo missing here is gone from the store.
        QList<Photo> photos;
        bool readAgain;
        // The reading is still on show afterwards (a file read again shows nothing until it is read).
        bool shownAfter;
    };
    // Same id and same stamp but another path, so a moved file has to count as changed without any
    // change of its stamp.
    Photo renamed = stampedPhoto("p1");
    renamed.path = QStringLiteral("/p/другое имя.jpg");
    const Case cases[] = {
        {"written by the batch editor",
         command({"photo-batch-metadata", "@/s", "@/c"}),
         false,
         {stampedPhoto("p1", "2"), stampedPhoto("p2")},
         true,
         false},
        {"renamed", command({"rename-photo", "p1", "другое имя.jpg"}), false, {renamed}, true, false},
        {"written by the editor, whose answer read it",
         command({"write-metadata", "p1", "{}", "1"}),
         true,
         {stampedPhoto("p1", "2")},
         false,
         true},
        {"another photo written",
         command({"photo-rotate", "@/s", "clockwise"}),
         false,
         {stampedPhoto("p1"), stampedPhoto("p2", "2")},
         false,
         true},
        {"changed under a background check",
         command({"sync-files", "auto"}, true),
         false,
         {stampedPhoto("p1", "2")},
         false,
         true},
        {"gone", command({"purge-missing", "@/s"}), false, {stampedPhoto("p2")}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Catalog before;
        before.photos = {stampedPhoto("p1"), stampedPhoto("p2")};
        // Puts both photos back with stamp "1", since the cases share one store and the one before
        // may have changed or removed them.
        store().setData(before);
        store().setMetadata(FileMetadata{.photoID = "p1"});
        // Taken before the message because the runs of earlier cases stay in the list.
        const qsizetype runs = backend.runs().size();
        // Set just before the catalog is applied, as if the command's answer had already brought a
        // reading. With true, the changed stamp of p1 must not lead to a second one.
        store().setRunningCommandReadMetadata(c.answerRead);

        Catalog after;
        after.photos = c.photos;
        store().applyMessage(CatalogMessage{after, CatalogIndex(after), {}}, c.command);
        // Checked before waiting: at this moment a new reading has been asked for but has not
        // come, and the old one must be gone already.
        EXPECT_EQ(store().metadata().has_value(), c.shownAfter);
        ASSERT_TRUE(waitIdle());
        // Exactly one more run, or none. When p1 is gone the reading is cleared, but there is
        // nothing left to read.
        EXPECT_EQ(backend.runs().size(), runs + (c.readAgain ? 1 : 0));
        if (c.readAgain) {
            EXPECT_EQ(backend.runs().last().arguments, (QStringList{"metadata", "p1"}));
        }
    }
}

TEST_F(StoreFixture, CatalogStatusDependsOnTheCommand)
{
    struct Case
    {
        CommandContext command;
        QString message;
        QString status;
    };
    // Put on the status line before each case, so an expected status equal to it means that the
    // catalog left the line alone.
    const QString kept = QStringLiteral("прежний");
    // A message in the catalog always takes the line here, even for background work. Without one,
    // the result depends on the command: scan-folders, annotations-flush and the background
    // commands with "auto" leave the line as it was, while list and a background sync-files
    // without "auto" show the totals.
    const QList<Case> cases = {
        {command({"scan-folders", "@/s"}), "", kept},
        {command({"scan-folders", "@/s"}), "Добавлено 3", "Добавлено 3"},
        {command({"sync-files", "auto"}, true), "", kept},
        {command({"sync-files"}, true), "", "Фотографий: 1 · Лиц: 0 · База на этом компьютере"},
        {command({"refresh-suggestions", "auto"}, true), "", kept},
        {command({"annotations-flush"}, true), "", kept},
        {command({"refresh-suggestions", "auto"}, true), "Готово", "Готово"},
        {command({"list"}), "", "Фотографий: 1 · Лиц: 0 · База на этом компьютере"},
    };
    for (const Case &c : cases) {
        store().setStatus(kept);
        Catalog catalog;
        catalog.photos = {stampedPhoto("p1")};
        catalog.message = c.message;
        const CatalogIndex index(catalog);
        store().applyMessage(CatalogMessage{catalog, index, {}}, c.command);
        EXPECT_EQ(store().status(), c.status) << c.command.arguments.join(' ').toStdString();
    }
}

TEST_F(StoreFixture, AcceptedCatalogTakesTheReadersIndexAndDropsChangedPictures)
{
    Catalog catalog;
    catalog.roots = {Root{.id = "r1", .path = "/photos", .online = true}};
    catalog.photos = {stampedPhoto("p1")};
    // Built outside the store, as a reader would do it. Its revision marks this very index.
    const CatalogIndex index(catalog);
    // The third part names the pictures to drop. They are taken as given, although the store held
    // no earlier catalog to compare with.
    store().applyMessage(CatalogMessage{catalog, index, {"/p/p1", "/t/p1"}}, foreground);
    // An equal revision shows that the store took over the index that came along and didn't build
    // its own.
    EXPECT_EQ(store().index().revision, index.revision);
    EXPECT_FALSE(store().preparedIndex());
    EXPECT_EQ(invalidated, (QStringList{"/p/p1", "/t/p1"}));
    ASSERT_TRUE(store().index().roots.find(QStringLiteral("r1")));

    // A change the application makes itself indexes the catalog again, from the current index.
    const QUuid before = store().index().revision;
    // The data is the same, yet the revision has to change, because it marks an indexing and not
    // the content.
    store().setData(store().data());
    EXPECT_NE(store().index().revision, before);
    EXPECT_EQ(store().index().photos.size(), 1);
}

TEST_F(StoreFixture, RootAvailabilityReportChangesTheFolders)
{
    Catalog catalog;
    catalog.roots = {Root{.id = "r1", .path = "/a", .online = true},
                     Root{.id = "r2", .path = "/b", .online = true}};
    store().setData(catalog);
    const QUuid revision = store().index().revision;
    // "zz" is not in the catalog and must be passed over without adding a folder or disturbing the
    // known ones.
    store().applyMessage(RootAvailabilityMessage{{{"r2", false}, {"zz", false}}}, foreground);
    EXPECT_EQ(store().index().revision, revision) << "only the folder table of the index is replaced";
    EXPECT_TRUE(store().data().roots[0].online);
    // The state of r2 is kept in the catalog and in the index, and both have to change, or lookups
    // by id would still find the folder online.
    EXPECT_FALSE(store().data().roots[1].online);
    EXPECT_FALSE(store().index().roots.value(QStringLiteral("r2")).online);
}
