/*
 * Checks the finder's rules one by one on plain values, without a store, a backend or a window.
 * Where a rule has many cases they stand in a table of inputs and expected results, and
 * SCOPED_TRACE names the case that fails. The filter cache, the watches and the zoom remember
 * earlier calls, so their tests are sequences in which each step builds on the one before and
 * can't be reordered freely.
 */
#include "DuplicateRecords.h"
#include "duplicates/ComparisonZoom.h"
#include "duplicates/DuplicateFinderWatches.h"
#include "duplicates/DuplicateLevels.h"
#include "duplicates/DuplicateSearchDraft.h"
#include "duplicates/DuplicateSelection.h"
#include "duplicates/DuplicateTexts.h"
#include "duplicates/ShownDuplicateGroups.h"
#include "model/ByteCountText.h"
#include "model/DuplicateJson.h"
#include "support/CatalogFixtures.h"
#include "support/QtPrinters.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using duplicateRecords::group;

QStringList ids(const QList<DuplicateMember> &members)
{
    QStringList result;
    for (const DuplicateMember &m : members)
        result.append(m.id);
    return result;
}

// One row of the marks table: the groups and the marked ids go in, the ordered member ids and the
// answer about kept copies are expected back.
struct SelectionCase
{
    const char *name;
    QList<DuplicateGroup> groups;
    QSet<QString> marked;
    QStringList members;
    bool retainsCopy;
};

} // namespace

namespace {

// Writes each group as its id and member ids, such as "g1:a,b", so that one comparison covers both
// which groups remain and which members they keep.
QStringList groupsWithMembers(const QList<DuplicateGroup> &groups)
{
    QStringList result;
    for (const DuplicateGroup &g : groups)
        result.append(g.id + u":"_s + ids(g.members).join(u","_s));
    return result;
}

// The id is also used as the photo's file name; only the id matters to the filter tested here.
CatalogIndex indexOf(std::initializer_list<const char *> photoIds)
{
    Catalog catalog = Catalog::empty();
    for (const char *id : photoIds)
        catalog.photos.append(fixture::photo(id, id));
    return CatalogIndex(catalog);
}

} // namespace

// Filtered once for a report and a catalog, so one refresh of the finder does not filter thousands of
// groups several times; never stale when either of them is new.
TEST(ShownDuplicateGroups, FilteredOncePerReportAndCatalogAndAfreshWhenEitherIsNew)
{
    // Against a, b and c the first group keeps two members, the second keeps one and the third has
    // none, so only g1 remains.
    const QList<DuplicateGroup> report = {group(u"g1"_s, {u"a"_s, u"gone"_s, u"b"_s}),
                                          group(u"g2"_s, {u"c"_s, u"gone"_s}), group(u"g3"_s, {})};
    const CatalogIndex abc = indexOf({"a", "b", "c"});
    ShownDuplicateGroups shown;
    const QList<DuplicateGroup> first = shown.of(report, abc);
    EXPECT_EQ(groupsWithMembers(first), QStringList{u"g1:a,b"_s});
    // isSharedWith() is true only when both lists use the same data block. An equal list that had
    // been filtered anew would fail here, which is what proves the reuse.
    EXPECT_TRUE(shown.of(report, abc).isSharedWith(first));

    // With "gone" back in the catalog g2 has two members again, so a result kept from the first
    // catalog would be wrong.
    const CatalogIndex withGone = indexOf({"a", "b", "c", "gone"});
    EXPECT_EQ(groupsWithMembers(shown.of(report, withGone)), (QStringList{u"g1:a,gone,b"_s, u"g2:c,gone"_s}));

    // A new report is filtered again for the same catalog, and the first again for the first catalog.
    QList<DuplicateGroup> next = report;
    // Writing to the copy detaches it from "report", which keeps its own members for the later
    // calls. g2 is left with "c" alone in the new list.
    next[1].members.removeLast();
    EXPECT_EQ(groupsWithMembers(shown.of(next, withGone)), QStringList{u"g1:a,gone,b"_s});
    // Both the report and the catalog differ from the last call, so the answer must be that of the
    // first one again.
    EXPECT_EQ(groupsWithMembers(shown.of(report, abc)), QStringList{u"g1:a,b"_s});
    EXPECT_TRUE(shown.of({}, abc).isEmpty());
}

// Each setting follows the stored report until the user sets it; a scope counts only in scoped mode.
TEST(DuplicateSearchDraft, SettingsFollowTheStoredReportUntilTheUserSetsThem)
{
    // The stored and the chosen scope differ in root, path and subfolder flag, so taking one for
    // the other can't go unnoticed.
    const DuplicateSearchScope stored{{DuplicateFolder{u"r1"_s, u"2019"_s}}, true};
    const DuplicateSearchScope chosen{{DuplicateFolder{u"r2"_s, u""_s}}, false};
    const DuplicateReport scopedReport{.level = u"wide"_s, .created = u"вчера"_s, .scope = stored};
    const DuplicateReport wholeReport{.level = u"exact"_s, .created = u"вчера"_s};
    // "change" is what the user sets; the fields after it are expected. "folders" are those
    // remembered for scoped mode, while "active" is what a search would use and is absent for the
    // whole catalog.
    struct Case
    {
        const char *name;
        std::optional<DuplicateReport> report;
        std::function<void(DuplicateSearchDraft &)> change;
        QString level;
        bool scoped;
        DuplicateSearchScope folders;
        std::optional<DuplicateSearchScope> active;
    };
    // Where the whole catalog is chosen over a scoped report, the folders are still remembered and
    // only the active scope goes. Choosing folders doesn't turn scoped mode on either: with a
    // whole-catalog report the mode stays off until it is set.
    const Case cases[] = {
        {"no report, nothing set", std::nullopt, [](DuplicateSearchDraft &) {},
         DuplicateLevels::defaultLevel(), false, DuplicateSearchScope(), std::nullopt},
        {"whole-catalog report", wholeReport, [](DuplicateSearchDraft &) {}, u"exact"_s, false,
         DuplicateSearchScope(), std::nullopt},
        {"scoped report", scopedReport, [](DuplicateSearchDraft &) {}, u"wide"_s, true, stored, stored},
        {"level set over a report", scopedReport, [](DuplicateSearchDraft &d) { d.setLevel(u"strict"_s); },
         u"strict"_s, true, stored, stored},
        {"whole catalog chosen over a scoped report", scopedReport,
         [](DuplicateSearchDraft &d) { d.setScopedMode(false); }, u"wide"_s, false, stored, std::nullopt},
        {"folders chosen, mode still the report's", wholeReport,
         [&](DuplicateSearchDraft &d) { d.setScope(chosen); }, u"exact"_s, false, chosen, std::nullopt},
        {"folders and mode chosen", scopedReport,
         [&](DuplicateSearchDraft &d) {
             d.setScope(chosen);
             d.setScopedMode(true);
         },
         u"wide"_s, true, chosen, chosen},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new draft for each case, so settings made in one don't reach the next.
        DuplicateSearchDraft draft;
        c.change(draft);
        // The report is passed in at each read. The draft itself holds just what the user set and
        // needs no update when the report changes.
        EXPECT_EQ(draft.level(c.report), c.level);
        EXPECT_EQ(draft.scopedModeShown(c.report), c.scoped);
        EXPECT_EQ(draft.folderScope(c.report), c.folders);
        EXPECT_EQ(draft.activeScope(c.report), c.active);
    }
}

// The watches compare with what they saw last, one step after another; a list equal to the last one
// changes nothing, whether it is the same list or a new one.
TEST(DuplicateFinderWatches, ReportOnlyWhatChangedSinceTheLastLook)
{
    const DuplicateSearchScope folder{{DuplicateFolder{u"r1"_s, u""_s}}, true};
    const QList<DuplicateGroup> opening = {group(u"g1"_s, {u"a"_s, u"b"_s}),
                                           group(u"g2"_s, {u"c"_s, u"d"_s})};
    // One look at the finder's state and the effect expected from it. A list left out of the
    // effect means no change, while an empty list means that nothing is shown any more.
    struct Step
    {
        const char *name;
        std::optional<DuplicateSearchScope> scope;
        QList<DuplicateGroup> shown;
        DuplicateWatchEffect effect;
    };
    // Each row is compared with the one above it. When g1 leaves, both the group ids and the
    // member ids change; swapping "d" for "e" inside g2 changes only the members; renaming g2 to
    // g3 changes only the groups.
    const Step steps[] = {
        {"the opening values again", std::nullopt, opening, {}},
        {"an equal new list",
         std::nullopt,
         {group(u"g1"_s, {u"a"_s, u"b"_s}), group(u"g2"_s, {u"c"_s, u"d"_s})},
         {}},
        {"another scope", folder, opening, {.scopeChanged = true}},
        {"a group left",
         folder,
         {group(u"g2"_s, {u"c"_s, u"d"_s})},
         {.groupIds = QStringList{u"g2"_s}, .memberIds = QStringList{u"c"_s, u"d"_s}}},
        {"a member changed in its group",
         folder,
         {group(u"g2"_s, {u"c"_s, u"e"_s})},
         {.memberIds = QStringList{u"c"_s, u"e"_s}}},
        {"the group renamed", folder, {group(u"g3"_s, {u"c"_s, u"e"_s})}, {.groupIds = QStringList{u"g3"_s}}},
        {"the whole catalog and nothing shown",
         std::nullopt,
         {},
         {.scopeChanged = true, .groupIds = QStringList{}, .memberIds = QStringList{}}},
    };
    // The opening values count as the first look, so the first step, which repeats them, must
    // report nothing.
    DuplicateFinderWatches watches(std::nullopt, opening);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // observe() also remembers what it was given, so it is called once for each step.
        const DuplicateWatchEffect effect = watches.observe(step.scope, step.shown);
        EXPECT_EQ(effect.scopeChanged, step.effect.scopeChanged);
        EXPECT_EQ(effect.groupIds, step.effect.groupIds);
        EXPECT_EQ(effect.memberIds, step.effect.memberIds);
    }
}

TEST(DuplicateSelection, MarkedFilesAndKeptCopies)
{
    // A copy is kept when each group has at least one unmarked member. With no groups that holds
    // trivially, and an empty group breaks it since it has no member at all. Marks are an
    // unordered set, so the order of the result comes from the groups: e, c and a are returned as
    // a, c, e.
    const QList<SelectionCase> cases = {
        {"nothing marked", {group(u"g1"_s, {u"a"_s, u"b"_s})}, {}, {}, true},
        {"no groups", {}, {u"a"_s}, {}, true},
        {"an empty group keeps no copy even unmarked",
         {group(u"g1"_s, {u"a"_s, u"b"_s}), group(u"g2"_s, {})},
         {},
         {},
         false},
        {"marks in group and member order",
         {group(u"g1"_s, {u"a"_s, u"b"_s, u"c"_s}), group(u"g2"_s, {u"d"_s, u"e"_s})},
         {u"e"_s, u"c"_s, u"a"_s},
         {u"a"_s, u"c"_s, u"e"_s},
         true},
        {"an id in two groups counts once, at its first place",
         {group(u"g1"_s, {u"a"_s, u"x"_s}), group(u"g2"_s, {u"x"_s, u"b"_s})},
         {u"x"_s},
         {u"x"_s},
         true},
        {"marks of files not shown are ignored",
         {group(u"g1"_s, {u"a"_s, u"b"_s})},
         {u"zz"_s, u"b"_s},
         {u"b"_s},
         true},
        {"a wholly marked group fails although others keep copies",
         {group(u"g1"_s, {u"a"_s, u"b"_s}), group(u"g2"_s, {u"c"_s, u"d"_s})},
         {u"a"_s, u"b"_s, u"c"_s},
         {u"a"_s, u"b"_s, u"c"_s},
         false},
    };
    for (const SelectionCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(DuplicateSelection::members(c.groups, c.marked)), c.members);
        EXPECT_EQ(DuplicateSelection::retainsCopy(c.groups, c.marked), c.retainsCopy);
    }
}

TEST(DuplicateSearchScope, FoldersCompareAsASetAndCanonically)
{
    // Form D splits "Й" into a base letter and a combining mark. The two strings then differ
    // character by character although they name the same folder.
    const QString decomposed = u"Лето/Йошкар-Ола"_s.normalized(QString::NormalizationForm_D);
    const DuplicateFolder composed{u"r1"_s, u"Лето/Йошкар-Ола"_s};
    ASSERT_NE(decomposed, composed.relative);
    EXPECT_EQ((DuplicateFolder{u"r1"_s, decomposed}), composed);
    // Equal folders need equal hashes, otherwise a hashed container could hold the same folder
    // twice.
    EXPECT_EQ(qHash(DuplicateFolder{u"r1"_s, decomposed}), qHash(composed));
    // The added folder itself is not any of its subfolders; root and path are fed apart.
    EXPECT_NE((DuplicateFolder{u"r1"_s, u""_s}), (DuplicateFolder{u"r1"_s, u"2019"_s}));
    EXPECT_NE((DuplicateFolder{u"r1"_s, u"2019"_s}), (DuplicateFolder{u"r2"_s, u"2019"_s}));

    const DuplicateFolder a{u"r1"_s, u"a"_s};
    const DuplicateFolder b{u"r2"_s, u""_s};
    // The order of the folders is ignored, but the subfolder flag and the set itself count.
    EXPECT_EQ((DuplicateSearchScope{{a, b}, true}), (DuplicateSearchScope{{b, a}, true}));
    EXPECT_NE((DuplicateSearchScope{{a, b}, true}), (DuplicateSearchScope{{a, b}, false}));
    EXPECT_NE((DuplicateSearchScope{{a}, true}), (DuplicateSearchScope{{a, b}, true}));
    // A default scope has no folders and includes subfolders.
    EXPECT_EQ(DuplicateSearchScope(), (DuplicateSearchScope{{}, true}));

    DuplicateSearchScope scope;
    scope.insert(a);
    // A folder built anew but equal to one already there is not added again.
    scope.insert(DuplicateFolder{u"r1"_s, u"a"_s});
    EXPECT_EQ(scope.folders.size(), 1);
    scope.remove(a);
    EXPECT_TRUE(scope.folders.isEmpty());
}

TEST(DuplicateSearchScope, ReportsReadTheSameWithAbsentOrNullScopeAndFolderOrderIgnored)
{
    simdjson::dom::parser parser;
    // The parser is shared, and each parse replaces its previous document. The report is therefore
    // decoded in full before the lambda returns.
    const auto decode = [&parser](const char *json) {
        DuplicateReport report;
        EXPECT_TRUE(decodeJson(parser.parse(std::string_view(json)).value(), report)) << json;
        return report;
    };
    // The key "extra" isn't part of a report and must be passed over without an error.
    const DuplicateReport absent =
        decode(R"({"groups":[],"level":"exact","checked":1,"errors":0,"created":"сегодня","extra":1})");
    const DuplicateReport null =
        decode(R"({"groups":[],"level":"exact","checked":1,"errors":0,"created":"сегодня","scope":null})");
    EXPECT_FALSE(absent.scope);
    EXPECT_FALSE(null.scope);
    JsonWriter written;
    encodeJson(written, null);
    // A report without a scope is written without the key, not with a null value.
    EXPECT_FALSE(written.data().contains("scope"));

    // The two texts differ in the order of the folders and in the order of the JSON keys, and
    // neither may affect the comparison.
    const DuplicateReport first = decode(
        R"({"groups":[],"level":"x","checked":0,"errors":0,"created":"","scope":{"folders":[{"root":"r1","relative":""},)"
        R"({"root":"r1","relative":"2019"}],"includeSubfolders":false}})");
    const DuplicateReport second = decode(
        R"({"groups":[],"level":"x","checked":0,"errors":0,"created":"","scope":{"includeSubfolders":false,)"
        R"("folders":[{"relative":"2019","root":"r1"},{"root":"r1","relative":""}]}})");
    EXPECT_EQ(first.scope, second.scope);
}

TEST(DuplicateLevels, KeysInPickerOrderAndUnknownKeysReadAsSimilar)
{
    QStringList keys;
    for (const DuplicateLevel &level : DuplicateLevels::all())
        keys.append(level.key + u'=' + level.label);
    EXPECT_EQ(keys, QStringList({u"exact=Только точные"_s, u"strict=Очень похожие"_s, u"similar=Похожие"_s,
                                 u"wide=Шире"_s}));
    // Keys are matched exactly, so "Exact" with a capital is as unknown as "fuzzy" and gets the
    // label of "similar".
    for (const QString &other : {u"similar"_s, u""_s, u"fuzzy"_s, u"Exact"_s})
        EXPECT_EQ(DuplicateLevels::label(other), u"Похожие"_s) << other.toStdString();
    EXPECT_EQ(DuplicateLevels::defaultLevel(), u"similar"_s);
}

TEST(DuplicateTexts, ReportLineCountsShownGroupsAndNamesTheScope)
{
    // The report holds three groups but the line says 2: the number is the argument, which the
    // caller takes from the shown groups.
    DuplicateReport report{.groups = {group(u"g1"_s, {u"a"_s, u"b"_s}), group(u"g2"_s, {u"c"_s, u"d"_s}),
                                      group(u"g3"_s, {u"e"_s, u"f"_s})},
                           .level = u"wide"_s,
                           .checked = 120,
                           .errors = 3,
                           .created = u"14.12.2026, 10:05"_s};
    EXPECT_EQ(
        DuplicateTexts::reportLine(report, 2),
        u"Последний поиск: 14.12.2026, 10:05 · Весь каталог · Шире · проверено 120 · групп 2 · ошибок 3"_s);
    // A root and a folder inside it count as two chosen folders, even though the first covers the
    // second.
    report.scope = DuplicateSearchScope{{{u"r1"_s, u""_s}, {u"r1"_s, u"a"_s}}, true};
    report.level = u"???"_s;
    EXPECT_EQ(
        DuplicateTexts::reportLine(report, 0),
        u"Последний поиск: 14.12.2026, 10:05 · Папок: 2 с подпапками · Похожие · проверено 120 · групп 0 · "
        u"ошибок 3"_s);
    report.scope->includeSubfolders = false;
    EXPECT_EQ(DuplicateTexts::scopeText(report.scope), u"Папок: 2"_s);

    EXPECT_EQ(DuplicateTexts::folderButtonTitle(0), u"Выбрать папки…"_s);
    EXPECT_EQ(DuplicateTexts::folderButtonTitle(3), u"Изменить выбор (3)…"_s);
    EXPECT_EQ(DuplicateTexts::noReportText(DuplicateSearchScope()), u"Выбери папки для поиска."_s);
    EXPECT_EQ(DuplicateTexts::noReportText(std::nullopt),
              u"Нажми «Найти дубли», чтобы проверить выбранную область."_s);
}

TEST(DuplicateTexts, GroupRowsAndSizeLines)
{
    DuplicateGroup exact = group(u"g"_s, {u"a"_s, u"b"_s, u"c"_s}, u"exact"_s);
    // The summary shows the file name of the first member, without its folders.
    exact.members[0].path = u"/фото/2019/IMG_0412.JPG"_s;
    EXPECT_EQ(DuplicateTexts::groupTitle(exact), u"Точные копии"_s);
    // A kind that isn't known is titled like similar pictures, and a group without members still
    // has a title.
    EXPECT_EQ(DuplicateTexts::groupTitle(group(u"g"_s, {}, u"whatever"_s)), u"Похожие снимки"_s);
    EXPECT_EQ(DuplicateTexts::groupSummary(exact), u"3 фото · IMG_0412.JPG"_s);
    // "z" isn't in the group, so there is no text at all instead of a count of zero. On the next
    // line it is left out of the count for the same reason.
    EXPECT_FALSE(DuplicateTexts::groupMarks(exact, {u"z"_s}));
    EXPECT_EQ(DuplicateTexts::groupMarks(exact, {u"a"_s, u"c"_s, u"z"_s}), u"Отмечено: 2"_s);

    const DuplicateMember big{.id = u"a"_s, .width = 4000, .height = 3000, .size = 2500000};
    EXPECT_EQ(DuplicateTexts::sizeLine(big), u"4000 × 3000 · 2,5 МБ"_s);
    // Units step by 1000. The values sit at the edges: 999499 rounds to 999 КБ, while 999500 would
    // round to 1000 КБ and so moves on to 1 МБ. Kilobytes have no decimals, gigabytes up to two,
    // and trailing zeros are dropped.
    const struct
    {
        qint64 bytes;
        QString text;
    } sizes[] = {
        {0, u"0 байт"_s},      {999, u"999 байт"_s},       {1000, u"1 КБ"_s},
        {412345, u"412 КБ"_s}, {999499, u"999 КБ"_s},      {999500, u"1 МБ"_s},
        {3000000, u"3 МБ"_s},  {1234567890, u"1,23 ГБ"_s}, {2000000000000, u"2 ТБ"_s},
    };
    for (const auto &size : sizes)
        EXPECT_EQ(byteCountText(size.bytes), size.text) << size.bytes;
}

TEST(ComparisonZoom, PinchStaysWithinOneToEightAndDragMovesOnlyWhenZoomed)
{
    ComparisonZoom zoom;
    // At scale 1 the picture fills its place, so a drag must leave no offset behind, not even
    // after it ends.
    zoom.drag({40, 10});
    zoom.endDrag();
    EXPECT_EQ(zoom.pan, QPointF());

    // Factors that lead out of the range are cut to its limits: 20 gives 8 and 0.1 gives 1.
    zoom.magnify(20);
    EXPECT_EQ(zoom.scale, 8);
    zoom.magnify(0.1);
    EXPECT_EQ(zoom.scale, 1);
    zoom.magnify(2);
    zoom.endMagnify();
    // Ending the pinch makes the scale it reached the starting point of the next one.
    EXPECT_EQ(zoom.startScale, 2);

    zoom.drag({50, 0});
    EXPECT_EQ(zoom.pan, QPointF(50, 0));
    zoom.endDrag();
    // A new drag adds to the offset stored when the last one ended: (50, 0) and (10, -20) give
    // (60, -20).
    zoom.drag({10, -20});
    EXPECT_EQ(zoom.pan, QPointF(60, -20));
    zoom.endDrag();

    // Ending a pinch near 1 keeps the offset; ending exactly at 1 clears it.
    zoom.magnify(0.525);
    zoom.endMagnify();
    // 2 × 0.525 is 1.05, still above 1, so the offset is kept. The next factor of 0.5 would give
    // 0.525, which is raised to 1, and there the offset is cleared.
    EXPECT_DOUBLE_EQ(zoom.scale, 1.05);
    EXPECT_EQ(zoom.pan, QPointF(60, -20));
    zoom.magnify(0.5);
    zoom.endMagnify();
    EXPECT_EQ(zoom.scale, 1);
    EXPECT_EQ(zoom.pan, QPointF());
    EXPECT_EQ(zoom.startPan, QPointF());

    zoom.magnify(3);
    zoom.endMagnify();
    zoom.drag({5, 5});
    // The drag is still under way here. Resetting must clear the starting values as well as the
    // current ones, or the next gesture would continue from the old position.
    zoom.reset();
    EXPECT_EQ(zoom.scale, 1);
    EXPECT_EQ(zoom.startScale, 1);
    EXPECT_EQ(zoom.pan, QPointF());
    EXPECT_EQ(zoom.startPan, QPointF());
}
