/*
 * Checks how the finder reacts to reports and catalogs put straight into the store, and which
 * commands it sends, with a fake backend that records its runs. A test usually sets a report, acts
 * on a finder and then reads its groups, marks, selection and focus token. The store is shared
 * state: replacing its report or catalog changes what a living finder shows and prunes its marks
 * and selection without another call. Commands are read through sent(), which first waits until
 * the store is idle.
 */
#include "duplicates/DuplicateFinder.h"

#include "DuplicateRecords.h"
#include "duplicates/DuplicateTexts.h"
#include "model/DuplicateJson.h"
#include "support/CatalogFixtures.h"
#include "support/QtPrinters.h"
#include "support/StoreFixture.h"

#include <QFile>
#include <simdjson.h>

using namespace Qt::StringLiterals;

namespace {

// The id alone decides whether the member is found in the catalog. The path follows the same
// pattern as setCatalog() uses for online photos, so "a" is "/фото/a.jpg" in both.
DuplicateMember member(const char *id)
{
    const QString text = QString::fromUtf8(id);
    return DuplicateMember{.id = text, .path = u"/фото/"_s + text + u".jpg"_s, .thumb = u"/th/"_s + text};
}

DuplicateGroup group(const char *id, std::initializer_list<const char *> members,
                     const char *kind = "similar")
{
    DuplicateGroup result{QString::fromUtf8(id), QString::fromUtf8(kind), {}};
    for (const char *m : members)
        result.members.append(member(m));
    return result;
}

QStringList groupIds(const QList<DuplicateGroup> &groups)
{
    QStringList ids;
    for (const DuplicateGroup &g : groups)
        ids.append(g.id);
    return ids;
}

class DuplicateFinderTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Six online photos that the reports below refer to by id; an id outside this set, such as
        // "gone", stands for a file that has left the catalog.
        setCatalog({"a", "b", "c", "d", "e", "f"});
    }

    // Photos in the online folder r1 and the offline folder r2 ("off-" ids).
    void setCatalog(std::initializer_list<const char *> ids)
    {
        Catalog catalog = Catalog::empty();
        catalog.roots = {Root{.id = u"r1"_s, .path = u"/фото"_s, .online = true},
                         Root{.id = u"r2"_s, .path = u"/диск"_s, .online = false}};
        for (const char *id : ids) {
            const bool offline = QString::fromUtf8(id).startsWith(u"off-"_s);
            // The temporary byte array lives until the end of this full expression, so the pointer
            // from constData() is valid during the call.
            Photo photo = fixture::photo(id, (QString::fromUtf8(id) + u".jpg"_s).toUtf8().constData(),
                                         std::nullopt, offline ? "r2" : "r1");
            // Puts the photo under the path of its own root: "off-1" becomes "/диск/off-1.jpg" in
            // r2, "a" becomes "/фото/a.jpg" in r1.
            photo.path = (offline ? u"/диск/"_s : u"/фото/"_s) + photo.rel;
            catalog.photos.append(photo);
        }
        // Replaces the whole catalog, so a second call within a test also removes the photos it
        // doesn't name.
        store().setData(std::move(catalog));
    }

    // Without a scope this is a report on the whole catalog. The non-empty "created" matters: a
    // report without it counts as no search and isn't shown.
    static DuplicateReport report(QList<DuplicateGroup> groups,
                                  std::optional<DuplicateSearchScope> scope = {})
    {
        return DuplicateReport{.groups = std::move(groups),
                               .level = u"strict"_s,
                               .checked = 6,
                               .errors = 0,
                               .created = u"сегодня"_s,
                               .scope = std::move(scope)};
    }

    // Returns the runs recorded since the start of the test, not just the new ones, so a second
    // command is found at index 1.
    QList<QStringList> sent()
    {
        EXPECT_TRUE(waitIdle());
        QList<QStringList> commands;
        for (const FakeBackend::Run &run : backend.runs())
            commands.append(run.arguments);
        return commands;
    }

    // A command passes longer data as a last argument of the form "@path"; mid(1) drops the "@" to
    // get the file name.
    static QByteArray selectionFile(const QStringList &command)
    {
        QFile file(command.last().mid(1));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << command.last().toStdString();
        return file.readAll();
    }

    const DuplicateFolder summer{u"r1"_s, u"Лето"_s};
};

} // namespace

TEST_F(DuplicateFinderTest, OpeningLoadsTheStoredReportOnlyWhenTheStoreHasNone)
{
    DuplicateFinder first(store());
    first.appear();
    // Opening the finder raises the token once, which asks for the focus to go to the group list.
    EXPECT_EQ(first.groupFocusToken(), 1);
    EXPECT_EQ(sent(), QList<QStringList>({{u"duplicates-load"_s}}));

    store().setDuplicateReport(report({group("g1", {"a", "b"})}));
    DuplicateFinder second(store());
    second.appear();
    // The count includes the load sent by the first finder, so 1 means that the second sent
    // nothing.
    EXPECT_EQ(sent().size(), 1);
    ASSERT_TRUE(second.visibleReport());
    EXPECT_EQ(second.level(), u"strict"_s);
}

TEST_F(DuplicateFinderTest, ShownGroupsKeepMembersOfTheCatalogAndGroupsOfTwoOrMore)
{
    // g1 loses "gone" and still has two members, g2 is left with "c" alone and disappears, g3
    // stays whole.
    store().setDuplicateReport(
        report({group("g1", {"a", "gone", "b"}), group("g2", {"c", "gone2"}), group("g3", {"d", "e"})}));
    DuplicateFinder finder(store());
    const QList<DuplicateGroup> shown = finder.groups();
    EXPECT_EQ(groupIds(shown), QStringList({u"g1"_s, u"g3"_s}));
    EXPECT_EQ(shown[0].members.size(), 2);
    EXPECT_EQ(
        DuplicateTexts::reportLine(*finder.visibleReport(), shown.size()),
        u"Последний поиск: сегодня · Весь каталог · Очень похожие · проверено 6 · групп 2 · ошибок 0"_s);
    // Nothing has been selected, so current() falls back on the first shown group.
    EXPECT_EQ(finder.current()->id, u"g1"_s);

    // A report that holds no search is stored but not shown.
    DuplicateReport empty = report({group("g1", {"a", "b"})});
    empty.created.clear();
    store().setDuplicateReport(empty);
    EXPECT_FALSE(finder.visibleReport());
    EXPECT_TRUE(finder.groups().isEmpty());
    EXPECT_FALSE(finder.current());
    EXPECT_TRUE(finder.canSearch());
}

TEST_F(DuplicateFinderTest, ScopeModeFollowsTheReportUntilChosenAndHidesReportsOfOtherScopes)
{
    store().setDuplicateReport(report({group("g1", {"a", "b"})}));
    DuplicateFinder finder(store());
    EXPECT_FALSE(finder.scopedModeShown());
    EXPECT_TRUE(finder.visibleReport());

    finder.setScopedMode(true);
    EXPECT_FALSE(finder.visibleReport());
    // An empty scope isn't the same as no scope: no scope means the whole catalog, while an empty
    // one means that folders are still to be chosen, so there is nothing to search.
    EXPECT_EQ(finder.activeScope(), DuplicateSearchScope());
    EXPECT_FALSE(finder.canSearch());
    EXPECT_EQ(DuplicateTexts::noReportText(finder.activeScope()), u"Выбери папки для поиска."_s);

    // A report for chosen folders opens the next window in that mode with its folders.
    store().setDuplicateReport(report({group("g1", {"a", "b"})}, DuplicateSearchScope{{summer}, true}));
    // A fresh finder is needed because the mode of the first one was set by hand and no longer
    // follows the report.
    DuplicateFinder scoped(store());
    EXPECT_TRUE(scoped.scopedModeShown());
    EXPECT_EQ(scoped.folderScope().folders, QList<DuplicateFolder>({summer}));
    EXPECT_TRUE(scoped.visibleReport());
    // A report is shown only for an equal scope. Changing the subfolder flag hides it, changing it
    // back shows it again, and adding another folder hides it even though the first one is still
    // chosen.
    scoped.setScope(DuplicateSearchScope{{summer}, false});
    EXPECT_FALSE(scoped.visibleReport());
    scoped.setScope(DuplicateSearchScope{{summer}, true});
    EXPECT_TRUE(scoped.visibleReport());
    scoped.setScope(DuplicateSearchScope{{summer, {u"r1"_s, u""_s}}, true});
    EXPECT_FALSE(scoped.visibleReport());
}

TEST_F(DuplicateFinderTest, SearchClearsMarksAndSelectionAndSendsTheLevelWithTheScope)
{
    store().setDuplicateReport(report({group("g1", {"a", "b"}), group("g2", {"c", "d"})}));
    DuplicateFinder finder(store());
    finder.selectGroup(u"g2"_s);
    finder.setMarked(u"c"_s, true);
    finder.search();
    // Marks and selection go as soon as the search is asked for, before any result arrives.
    EXPECT_TRUE(finder.marked().isEmpty());
    EXPECT_FALSE(finder.selectedGroup());
    // The level was never set, so "strict" comes from the stored report. A search of the whole
    // catalog has no scope argument.
    EXPECT_EQ(sent(), QList<QStringList>({{u"duplicates-scan"_s, u"strict"_s}}));

    // The mode was never set in this finder either, so the scoped report alone turns the next
    // search into a scoped one.
    store().setDuplicateReport(report({group("g1", {"a", "b"})}, DuplicateSearchScope{{summer}, true}));
    finder.setLevel(u"wide"_s);
    finder.search();
    const QList<QStringList> commands = sent();
    ASSERT_EQ(commands.size(), 2);
    ASSERT_EQ(commands[1].size(), 3);
    EXPECT_EQ(commands[1].mid(0, 2), QStringList({u"duplicates-scan"_s, u"wide"_s}));
    ASSERT_TRUE(commands[1][2].startsWith(u'@'));
    // The parser owns the parsed document, so it must outlive the element that decodeJson() reads.
    simdjson::dom::parser parser;
    const QByteArray json = selectionFile(commands[1]);
    DuplicateSearchScope written;
    ASSERT_TRUE(decodeJson(parser.parse(json.constData(), size_t(json.size())).value(), written))
        << json.data();
    EXPECT_EQ(written, (DuplicateSearchScope{{summer}, true}));
    // The drafts stay as chosen.
    EXPECT_EQ(finder.level(), u"wide"_s);
}

TEST_F(DuplicateFinderTest, ArrowsStepThroughShownGroupsWithoutWrapping)
{
    DuplicateFinder finder(store());
    // With no groups to step through, the key must leave the selection empty.
    finder.moveGroup(DuplicateFinder::downArrow);
    EXPECT_FALSE(finder.selectedGroup());

    store().setDuplicateReport(
        report({group("g1", {"a", "b"}), group("g2", {"c", "d"}), group("g3", {"e", "f"})}));
    const qint64 token = finder.groupFocusToken();
    // With no selection even the up arrow selects the first group instead of stepping from it.
    finder.moveGroup(DuplicateFinder::upArrow);
    EXPECT_EQ(finder.selectedGroup(), u"g1"_s);
    EXPECT_EQ(finder.groupFocusToken(), token + 1);
    // The third press down is at the last group and stays on g3, so the up arrow that follows
    // leads to g2.
    const struct
    {
        int key;
        const char *expected;
    } steps[] = {{DuplicateFinder::downArrow, "g2"},
                 {DuplicateFinder::downArrow, "g3"},
                 {DuplicateFinder::downArrow, "g3"},
                 {DuplicateFinder::upArrow, "g2"}};
    for (const auto &step : steps) {
        finder.moveGroup(step.key);
        EXPECT_EQ(finder.current()->id, QString::fromUtf8(step.expected));
    }
    // One press before the table and four in it make five; the press that stayed on g3 counts too.
    EXPECT_EQ(finder.groupFocusToken(), token + 5);
}

TEST_F(DuplicateFinderTest, MarksCountAcrossGroupsAndTrashNeedsACopyInEveryGroupAndOnlineFiles)
{
    setCatalog({"a", "b", "c", "d", "off-1", "off-2"});
    store().setDuplicateReport(
        report({group("g1", {"a", "b", "c"}), group("g2", {"d", "a"}), group("g3", {"off-1", "off-2"})}));
    DuplicateFinder finder(store());
    EXPECT_FALSE(finder.canTrash());
    finder.setMarked(u"a"_s, true);
    finder.setMarked(u"b"_s, true);
    finder.selectGroup(u"g2"_s);
    finder.setMarked(u"d"_s, true);
    // "a" is in both g1 and g2 but is counted once, so the chosen files are a, b and d.
    EXPECT_EQ(finder.chosen().size(), 3);
    EXPECT_EQ(DuplicateTexts::groupMarks(finder.groups()[0], finder.marked()), u"Отмечено: 2"_s);
    // "a" and "d" are both marked: group g2 keeps nothing.
    EXPECT_FALSE(finder.canTrash());
    finder.setMarked(u"d"_s, false);
    // g1 now keeps "c" and g2 keeps "d"; g3 has no marks and doesn't stand in the way.
    EXPECT_TRUE(finder.canTrash());
    EXPECT_TRUE(finder.canClearMarks());
    // A marked file whose drive is not connected blocks the whole move.
    finder.setMarked(u"off-1"_s, true);
    // "off-2" remains unmarked, so g3 would keep a copy and the refusal comes only from the
    // offline root.
    EXPECT_FALSE(finder.memberOnline(finder.groups()[2].members[0]));
    EXPECT_FALSE(finder.canTrash());
    finder.setMarked(u"off-1"_s, false);

    store().setBusy(true);
    // canTrash() judges the marks alone, while canTrashNow() also needs an idle store.
    EXPECT_TRUE(finder.canTrash());
    EXPECT_FALSE(finder.canTrashNow());
    EXPECT_FALSE(finder.canClearMarks());
    EXPECT_FALSE(finder.canSearch());
    store().setBusy(false);
    finder.clearMarks();
    EXPECT_TRUE(finder.marked().isEmpty());
}

TEST_F(DuplicateFinderTest, HandOffSendsTheReviewedIdsClosesTheReviewAndKeepsMarksUntilFilesLeave)
{
    store().setDuplicateReport(report({group("g1", {"a", "b", "c"}), group("g2", {"d", "e"})}));
    DuplicateFinder finder(store());
    // Marked in reverse on purpose: the review lists files in the order of groups and members,
    // giving a, b, e.
    finder.setMarked(u"e"_s, true);
    finder.setMarked(u"b"_s, true);
    finder.setMarked(u"a"_s, true);
    ASSERT_TRUE(finder.canTrashNow());
    finder.reviewTrash();
    EXPECT_TRUE(finder.confirmTrash());
    QStringList pending;
    for (const DuplicateMember &m : finder.pendingTrash())
        pending.append(m.id);
    EXPECT_EQ(pending, QStringList({u"a"_s, u"b"_s, u"e"_s}));

    finder.handOff();
    EXPECT_FALSE(finder.confirmTrash());
    // Handing off only starts the check of the files, which are still in the catalog, so the marks
    // stay for now.
    EXPECT_EQ(finder.marked().size(), 3);
    const QList<QStringList> commands = sent();
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0][0], u"duplicates-validate"_s);
    // The ids are sent as a JSON array in the reviewed order.
    EXPECT_EQ(selectionFile(commands[0]), QByteArray(R"(["a","b","e"])"));

    // The moved photos leave the catalog: their marks and the group left with one file go.
    setCatalog({"c", "d"});
    // Of g1 only "c" is left and of g2 only "d", so neither reaches the two members a shown group
    // needs.
    EXPECT_TRUE(finder.marked().isEmpty());
    EXPECT_TRUE(finder.groups().isEmpty());
}

TEST_F(DuplicateFinderTest, WatchesPruneSelectionAndMarksAsTheShownGroupsChange)
{
    store().setDuplicateReport(report({group("g1", {"a", "b"}), group("g2", {"c", "d"})}));
    DuplicateFinder finder(store());
    finder.selectGroup(u"g2"_s);
    finder.setMarked(u"c"_s, true);
    finder.setMarked(u"a"_s, true);

    // A new report with the same files keeps the marks that still name shown files.
    const qint64 token = finder.groupFocusToken();
    // The selection goes because no group is called g2 any more, and the token rises by one. Marks
    // go by photo id, so "a" and "c" survive although their groups have new names.
    store().setDuplicateReport(report({group("g9", {"a", "b"}), group("g1", {"c", "e"})}));
    EXPECT_FALSE(finder.selectedGroup());
    EXPECT_EQ(finder.groupFocusToken(), token + 1);
    EXPECT_EQ(finder.marked(), QSet<QString>({u"a"_s, u"c"_s}));
    // "c" is still in the catalog but in no shown group, and that is enough to lose its mark.
    store().setDuplicateReport(report({group("g9", {"a", "b"}), group("g1", {"d", "e"})}));
    EXPECT_EQ(finder.marked(), QSet<QString>({u"a"_s}));

    // A change of scope clears marks and selection.
    finder.selectGroup(u"g1"_s);
    // The active scope goes from none, the whole catalog, to an empty one. The groups of the
    // report are hidden with it.
    finder.setScopedMode(true);
    EXPECT_TRUE(finder.marked().isEmpty());
    EXPECT_FALSE(finder.selectedGroup());
}

TEST_F(DuplicateFinderTest, OpenLargeAndRevealUseTheCatalogPhotoAndTheCurrentGroupsPhotos)
{
    QStringList revealed;
    store().setDuplicateReport(report({group("g1", {"a", "b"}), group("g2", {"c", "d"})}));
    // The finder calls this function with the path to reveal. It captures the list by reference,
    // so the list is declared before the finder.
    DuplicateFinder finder(store(), [&revealed](const QString &path) { revealed.append(path); });
    finder.selectGroup(u"g2"_s);
    finder.openLarge(member("d"));
    ASSERT_TRUE(finder.preview());
    // The preview carries the catalog's photo, found by the id of the member passed in.
    EXPECT_EQ(finder.preview()->photo.id, u"d"_s);
    EXPECT_EQ(fixture::ids(finder.previewPhotos()), QStringList({u"c"_s, u"d"_s}));
    finder.closePreview();
    finder.reveal(member("c"));
    // "gone" has no photo in the catalog, so neither reveal() nor openLarge() does anything: the
    // list keeps its one path and the closed preview stays closed.
    finder.reveal(member("gone"));
    finder.openLarge(member("gone"));
    EXPECT_EQ(revealed, QStringList({u"/фото/c.jpg"_s}));
    EXPECT_FALSE(finder.preview());

    finder.compare();
    ASSERT_TRUE(finder.comparison());
    const QUuid first = finder.comparison()->id;
    finder.compare();
    // Each call makes a new id, so comparing the same group again is still seen as a new
    // comparison.
    EXPECT_NE(finder.comparison()->id, first);
    EXPECT_EQ(finder.comparison()->group.id, u"g2"_s);
}
