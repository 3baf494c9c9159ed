/*
 * Checks the three editor models of the sidebar, for albums, albums of people and folder groups,
 * against a store holding a small catalog. A test builds a model from a draft, changes it through
 * its setters, then looks at saveEnabled() and at the command that save() sends to the scripted
 * backend. Replacing the store's catalog in mid-edit stands for items disappearing while an editor
 * is open. Saving is disabled while the store is busy, so tests with several saves wait for it to
 * be idle between them.
 */
#include "SidebarTestSupport.h"
#include "sidebar/AlbumEditorModel.h"
#include "sidebar/FolderGroupEditorModel.h"
#include "sidebar/PeopleAlbumEditorModel.h"
#include "support/CatalogFixtures.h"

using namespace fixture;
using namespace sidebar_test;
using namespace Qt::StringLiterals;

namespace {

// Holds the irregular entries the tests lean on. The two albums share the name "Лето", so only the
// id tells them apart; pa1 lists hx, who is not among the people, and g1 lists r9, which is not
// among the roots. Of the people, h3 has no name, h5 has no face and the name of h4 ends in a
// blank.
Catalog editorCatalog()
{
    Catalog catalog = Catalog::empty();
    catalog.roots = {Root{.id = text("r1"), .path = text("/photos/Отпуск"), .online = true},
                     Root{.id = text("r2"), .path = text("/media/usb/Архив"), .online = false},
                     Root{.id = text("r3"), .path = text("/home/u/Дом"), .online = true}};
    catalog.photos = {photo("p1", "a.jpg"), photo("p2", "b.jpg")};
    catalog.people = {person("h1", "Анна"), person("h2", "борис"), person("h3", ""), person("h4", "Вера "),
                      person("h5", "Глеб")};
    catalog.faces = {face("f1", "p1", "h1", 1), face("f2", "p2", "h2", 1), face("f3", "p2", "h3", 0),
                     face("f4", "p1", "h4", 1)};
    catalog.albums = QList<Album>{Album{text("a1"), text("Лето"), texts({"p1"})},
                                  Album{text("a2"), text("Лето"), texts({})}};
    catalog.peopleAlbums =
        QList<PeopleAlbum>{PeopleAlbum{text("pa1"), text("Семья"), texts({"h1", "h5", "hx"})}};
    catalog.folderGroups = QList<FolderGroup>{FolderGroup{text("g1"), text("Поездки"), texts({"r3", "r9"})},
                                              FolderGroup{text("g2"), text("Дом"), texts({"r3"})}};
    return catalog;
}

// Texts that must reach the backend as one argument each, unchanged. The scripted backend records
// one argument per line; a line break inside a name travels to the stand-in backend in the sidebar's
// end-to-end test.
const QStringList hostileNames{u"@Лето"_s, u"-rf"_s, u"\"кавычки\" и 'апострофы'"_s, u"две\tстроки"_s,
                               u"  с пробелами  "_s};

class CollectionEditorsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        store().setData(editorCatalog());
    }
    // The command sent, with the ids of its selection file in place of the file.
    QList<QStringList> sent()
    {
        QList<QStringList> commands;
        for (QStringList command : sentCommands()) {
            // A selection goes to the backend as an argument of the form @file. Looking at the
            // last argument alone keeps a name such as "@Лето", which comes earlier, from being
            // taken for one.
            if (command.last().startsWith(QLatin1Char('@')))
                command.last() = selectionIDs(command.last()).join(QLatin1Char('|'));
            commands.append(command);
        }
        return commands;
    }
};

TEST_F(CollectionEditorsTest, AlbumDraftsChooseTheEditorsMode)
{
    // Braces matter here: with parentheses, AlbumEditorModel create(AlbumDraft()) would declare a
    // function.
    AlbumEditorModel create{AlbumDraft()};
    EXPECT_EQ(create.title(), u"Создать альбом"_s);
    EXPECT_EQ(create.saveTitle(), u"Сохранить"_s);
    EXPECT_FALSE(create.showsPicker());
    EXPECT_TRUE(create.name().isEmpty());
    const Album summer = store().data().albums->first();
    // An album without photos opens as a rename; the same album with photos, below, becomes the
    // target of an add and brings the picker.
    AlbumEditorModel rename{AlbumDraft::make(summer, {})};
    EXPECT_EQ(rename.title(), u"Переименовать альбом"_s);
    EXPECT_EQ(rename.name(), u"Лето"_s);
    AlbumEditorModel add{AlbumDraft::make(summer, {u"p2"_s})};
    EXPECT_EQ(add.title(), u"Добавить в альбом"_s);
    EXPECT_EQ(add.saveTitle(), u"Добавить"_s);
    EXPECT_TRUE(add.showsPicker());
}

TEST_F(CollectionEditorsTest, AlbumSaveNeedsANameOrAnAlbumOfTheCatalogAndAnIdleStore)
{
    struct Case
    {
        QString name;
        QString destination;
        bool busy;
        bool enabled;
    };
    // A destination is an album id and takes the place of the name, so a2 can be saved with no
    // name typed. An id that is not in the catalog blocks saving even when a name is there, and
    // the busy store blocks both valid forms.
    const QList<Case> cases{
        {QString(), QString(), false, false},  {u" \n\t "_s, QString(), false, false},
        {u" Лето "_s, QString(), false, true}, {QString(), u"a2"_s, false, true},
        {u"Лето"_s, QString(), true, false},   {QString(), u"a2"_s, true, false},
        {u"Лето"_s, u"gone"_s, false, false},
    };
    for (const Case &c : cases) {
        AlbumEditorModel model{AlbumDraft::make(std::nullopt, {u"p1"_s})};
        model.setName(c.name);
        model.setDestination(c.destination);
        store().setBusy(c.busy);
        EXPECT_EQ(model.saveEnabled(store()), c.enabled)
            << c.name.toStdString() << "/" << c.destination.toStdString() << "/" << c.busy;
        EXPECT_EQ(model.showsName(), c.destination.isEmpty());
    }
}

TEST_F(CollectionEditorsTest, AlbumCommandsCarryNamesUnchangedAndTheChosenAlbumsOwnName)
{
    for (const QString &name : hostileNames) {
        AlbumEditorModel create{AlbumDraft()};
        create.setName(name);
        EXPECT_TRUE(create.save(store()));
        ASSERT_TRUE(waitIdle());
    }
    AlbumEditorModel rename{AlbumDraft::make(store().data().albums->first(), {})};
    rename.setName(u"Осень"_s);
    EXPECT_TRUE(rename.save(store()));
    ASSERT_TRUE(waitIdle());
    // The photos keep the order of the draft and are not sorted: p2 is sent before p1.
    AlbumEditorModel intoNew{AlbumDraft::make(std::nullopt, {u"p2"_s, u"p1"_s})};
    intoNew.setName(u"Новый"_s);
    EXPECT_TRUE(intoNew.save(store()));
    ASSERT_TRUE(waitIdle());
    AlbumEditorModel intoExisting{AlbumDraft::make(std::nullopt, {u"p2"_s})};
    // The typed name must not reach the command: the chosen album's own name goes with its id.
    intoExisting.setName(u"не этот"_s);
    intoExisting.setDestination(u"a2"_s);
    EXPECT_TRUE(intoExisting.save(store()));

    QList<QStringList> expected;
    // Arguments are the command, the album id, the name and the selection. An empty id stands for
    // a new album, an empty selection for no photos.
    for (const QString &name : hostileNames)
        expected.append({u"save-album"_s, QString(), name, QString()});
    expected.append({u"save-album"_s, u"a1"_s, u"Осень"_s, QString()});
    expected.append({u"save-album"_s, QString(), u"Новый"_s, u"p2|p1"_s});
    expected.append({u"save-album"_s, u"a2"_s, u"Лето"_s, u"p2"_s});
    EXPECT_EQ(sent(), expected);
}

TEST_F(CollectionEditorsTest, AnAlbumThatLeftTheCatalogIsNeverSavedAsANewNamelessAlbum)
{
    AlbumEditorModel model{AlbumDraft::make(std::nullopt, {u"p1"_s})};
    model.setDestination(u"a2"_s);
    ASSERT_TRUE(model.saveEnabled(store()));
    Catalog without = editorCatalog();
    without.albums->removeLast();
    store().setData(without);

    EXPECT_FALSE(model.saveEnabled(store()));
    // The refused save also clears the dead destination, which brings the name field back with its
    // blank-name rule.
    EXPECT_FALSE(model.save(store()));
    EXPECT_TRUE(model.destination().isEmpty());
    EXPECT_TRUE(model.showsName());
    EXPECT_FALSE(model.saveEnabled(store())) << "the blank name rule applies again";
    model.setName(u"Зима"_s);
    EXPECT_TRUE(model.save(store()));
    EXPECT_EQ(sent(), (QList<QStringList>{{u"save-album"_s, QString(), u"Зима"_s, u"p1"_s}}));
}

TEST_F(CollectionEditorsTest, AnAlbumEditorLosesItsDestinationWhenANewCatalogDropsIt)
{
    AlbumEditorModel model{AlbumDraft::make(std::nullopt, {u"p1"_s})};
    model.setName(u"набранное"_s);
    model.setDestination(u"a1"_s);
    // a1 is still in this catalog, so the notice leaves the choice alone; the next one, without
    // a1, clears it and keeps the typed name.
    model.catalogChanged(store().data());
    EXPECT_EQ(model.destination(), u"a1"_s);
    Catalog without = editorCatalog();
    without.albums->removeFirst();
    model.catalogChanged(without);
    EXPECT_TRUE(model.destination().isEmpty());
    EXPECT_EQ(model.name(), u"набранное"_s);
}

TEST_F(CollectionEditorsTest, PeopleAlbumDraftsChooseTitlePickerNameAndTicks)
{
    const PeopleAlbum family = store().data().peopleAlbums->first();
    // With an album in the draft the ticks come from its members and the draft's own h2 is
    // ignored. hx stays ticked although no such person exists in the catalog.
    PeopleAlbumEditorModel edit{PeopleAlbumDraft{QUuid::createUuid(), family, {u"h2"_s}}};
    EXPECT_EQ(edit.title(), u"Изменить альбом людей"_s);
    EXPECT_FALSE(edit.showsPicker());
    EXPECT_EQ(edit.name(), u"Семья"_s);
    EXPECT_EQ(edit.selected(), (QSet<QString>{u"h1"_s, u"h5"_s, u"hx"_s}));
    PeopleAlbumEditorModel fresh{PeopleAlbumDraft()};
    EXPECT_EQ(fresh.title(), u"Альбом людей"_s);
    EXPECT_FALSE(fresh.showsPicker());
    EXPECT_TRUE(fresh.selected().isEmpty());
    EXPECT_FALSE(fresh.saveEnabled(store()));
    PeopleAlbumEditorModel person{PeopleAlbumDraft{QUuid::createUuid(), std::nullopt, {u"h2"_s}}};
    EXPECT_TRUE(person.showsPicker());
    EXPECT_EQ(person.selected(), QSet<QString>{u"h2"_s});
}

TEST_F(CollectionEditorsTest, PeopleOfferedAreNamedFaceOwnersFoundIgnoringCase)
{
    PeopleAlbumEditorModel model{PeopleAlbumDraft()};
    auto offered = [&](const QString &search) {
        model.setSearch(search);
        return ids(model.available(store().index()));
    };
    // h3 drops out for want of a name and h5 for want of a face.
    EXPECT_EQ(offered(QString()), (QStringList{u"h1"_s, u"h2"_s, u"h4"_s}));
    EXPECT_EQ(offered(u"БОР"_s), QStringList{u"h2"_s});
    // Trimming the text would match "Анна" as well as "Вера ".
    EXPECT_EQ(offered(u"а "_s), QStringList{u"h4"_s}) << "a trailing blank is searched for as typed";
    EXPECT_TRUE(offered(u"нет такого"_s).isEmpty());
}

TEST_F(CollectionEditorsTest, PeopleAlbumCommandsKeepHiddenAndUnlistedTicks)
{
    const PeopleAlbum family = store().data().peopleAlbums->first();
    PeopleAlbumEditorModel edit{PeopleAlbumDraft{QUuid::createUuid(), family, {}}};
    // The search hides h1 and h5 but must not touch ticks. Starting from h1, h5 and hx, ticking h2
    // and unticking h1 leaves h2, h5 and hx.
    edit.setSearch(u"бор"_s);
    edit.setTicked(u"h2"_s, true);
    edit.setTicked(u"h1"_s, false);
    edit.setName(hostileNames[3]);
    EXPECT_TRUE(edit.save(store()));
    ASSERT_TRUE(waitIdle());
    PeopleAlbumEditorModel empty{PeopleAlbumDraft()};
    empty.setName(hostileNames[0]);
    EXPECT_TRUE(empty.save(store()));
    ASSERT_TRUE(waitIdle());
    // An edit sends the whole member list with replace-people-album, while adding through the
    // picker uses save-people-album with the draft's person alone.
    PeopleAlbumEditorModel into{PeopleAlbumDraft{QUuid::createUuid(), std::nullopt, {u"h4"_s}}};
    into.setDestination(u"pa1"_s);
    EXPECT_TRUE(into.save(store()));

    const QList<QStringList> commands = sent();
    ASSERT_EQ(commands.size(), 3);
    EXPECT_EQ(commands[0].mid(0, 3), (QStringList{u"replace-people-album"_s, u"pa1"_s, hostileNames[3]}));
    // Sorted because the ticks are a QSet, which has no fixed order.
    QStringList members = commands[0][3].split(QLatin1Char('|'));
    members.sort();
    EXPECT_EQ(members, (QStringList{u"h2"_s, u"h5"_s, u"hx"_s}));
    EXPECT_EQ(commands[1], (QStringList{u"save-people-album"_s, QString(), hostileNames[0], QString()}));
    EXPECT_EQ(commands[2], (QStringList{u"save-people-album"_s, u"pa1"_s, u"Семья"_s, u"h4"_s}));
}

TEST_F(CollectionEditorsTest, APeopleAlbumThatLeftTheCatalogIsNeverSavedAsANewNamelessAlbum)
{
    PeopleAlbumEditorModel model{PeopleAlbumDraft{QUuid::createUuid(), std::nullopt, {u"h1"_s}}};
    model.setDestination(u"pa1"_s);
    ASSERT_TRUE(model.saveEnabled(store()));
    Catalog without = editorCatalog();
    // The whole list is absent here, not merely the album, and the lookup has to treat that as not
    // found.
    without.peopleAlbums = std::nullopt;
    store().setData(without);
    EXPECT_FALSE(model.save(store()));
    EXPECT_TRUE(model.destination().isEmpty());
    EXPECT_FALSE(model.saveEnabled(store()));
    store().setBusy(true);
    model.setName(u"Друзья"_s);
    EXPECT_FALSE(model.saveEnabled(store()));
    store().setBusy(false);
    EXPECT_TRUE(model.save(store()));
    EXPECT_EQ(sent(), (QList<QStringList>{{u"save-people-album"_s, QString(), u"Друзья"_s, u"h1"_s}}));
}

TEST_F(CollectionEditorsTest, NewFolderGroupNeedsANameAndTwoFoldersAndSendsThemInCatalogOrder)
{
    FolderGroupEditorModel model{FolderGroupDraft{QUuid::createUuid(), std::nullopt, QString(), {u"r3"_s}}};
    EXPECT_EQ(model.title(), u"Группа папок"_s);
    EXPECT_FALSE(model.saveEnabled(store()));
    model.setName(u"\n  \t"_s);
    model.setTicked(u"r1"_s, true);
    EXPECT_FALSE(model.saveEnabled(store()));
    model.setName(hostileNames[2]);
    EXPECT_TRUE(model.saveEnabled(store()));
    store().setBusy(true);
    EXPECT_FALSE(model.saveEnabled(store()));
    store().setBusy(false);
    // r3 was ticked first, yet r1 leads, because the order follows the catalog's roots.
    EXPECT_EQ(model.visibleSelection(store().data()), (QStringList{u"r1"_s, u"r3"_s}));
    EXPECT_TRUE(model.save(store()));
    // The folders travel as a JSON array inside one argument and not as a selection file, so the
    // raw commands are compared.
    EXPECT_EQ(sentCommands(),
              (QList<QStringList>{{u"save-root-group"_s, QString(), hostileNames[2], uR"(["r1","r3"])"_s}}));
}

TEST_F(CollectionEditorsTest, EditedFolderGroupKeepsOneFolderAndNeverSendsAGoneOne)
{
    const FolderGroup trips = store().data().folderGroups->first();
    FolderGroupEditorModel model{FolderGroupDraft{QUuid::createUuid(), trips.id, trips.name, trips.roots}};
    EXPECT_EQ(model.title(), u"Изменить группу папок"_s);
    EXPECT_EQ(model.visibleSelection(store().data()), QStringList{u"r3"_s}) << "r9 left the catalog";
    // One folder is enough for a group that already exists; a new one needs two.
    EXPECT_TRUE(model.saveEnabled(store()));
    model.setTicked(u"r3"_s, false);
    EXPECT_FALSE(model.saveEnabled(store()));
    model.setTicked(u"r2"_s, true);
    EXPECT_TRUE(model.save(store()));
    // r9 was in the draft and never unticked, but it is left out because the catalog has no such
    // root. r2 is accepted although it is offline.
    EXPECT_EQ(sentCommands(),
              (QList<QStringList>{{u"save-root-group"_s, u"g1"_s, u"Поездки"_s, uR"(["r2"])"_s}}));
}

TEST_F(CollectionEditorsTest, FolderRowsNameTheFirstGroupHoldingThem)
{
    // r3 is in both g1 and g2, and the group listed first wins.
    EXPECT_EQ(FolderGroupEditorModel::groupLine(store().data(), u"r3"_s), u"Группа: Поездки"_s);
    EXPECT_FALSE(FolderGroupEditorModel::groupLine(store().data(), u"r1"_s));
    Catalog without = editorCatalog();
    without.folderGroups = std::nullopt;
    EXPECT_FALSE(FolderGroupEditorModel::groupLine(without, u"r3"_s));
}

} // namespace
