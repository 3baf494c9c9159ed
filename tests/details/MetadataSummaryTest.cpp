/*
 * Checks, without building a widget, how file metadata becomes the text and place data shown for a
 * photo. Small helpers turn literals into tag tables and places, these go into MetadataTagTable
 * and the static MetadataSummary functions, and the results are compared as whole strings or
 * lists. The place checks weigh the effective, EXIF and XMP places against each other, with names
 * derived from a point as a further source. Case tables drive much of it, and the text after <<
 * tells which case failed.
 */
#include "details/MetadataSummary.h"

#include "support/Utf8Text.h"

#include <gtest/gtest.h>

namespace {

// Takes a list of pairs rather than a map, so a key may repeat and the order is kept; the lookup
// test needs both for its two "A:Twice" entries.
MetadataTagTable table(std::initializer_list<std::pair<const char *, const char *>> items)
{
    QList<MetadataItem> list;
    for (const auto &[key, value] : items)
        list.append({t(key), t(value)});
    return MetadataTagTable(list);
}

// Builds the tag table from the metadata's own allTags, so a case states its tags once and the
// rows see the same tags as the rest of the metadata.
QStringList rowTexts(const FileMetadata &metadata)
{
    QStringList out;
    for (const MetadataSummaryRow &row : MetadataSummary::rows(metadata, MetadataTagTable(metadata.allTags)))
        out.append(row.text());
    return out;
}

// The names are fixed, so two places made here differ only in point and flags. An unset manual is
// kept distinct from false.
ShootingLocation placeAt(double latitude, double longitude, bool approximate = false,
                         std::optional<bool> manual = std::nullopt)
{
    return {.country = t("Россия"),
            .city = t("Казань"),
            .latitude = latitude,
            .longitude = longitude,
            .approximate = approximate,
            .manual = manual};
}

} // namespace

TEST(MetadataTagTable, LookupOrderArraysAndFirstOfRepeatedKeys)
{
    // Lists arrive as JSON text inside the value. An empty array counts as no value, an array of
    // strings is joined with a comma and a space, and an array holding a number, or text that
    // merely begins with a bracket, comes back unchanged.
    const MetadataTagTable tags = table({
        {"IFD0:Make", ""},
        {"XMP-tiff:Make", "Canon"},
        {"A:Empty", "[]"},
        {"A:List", R"(["Анна","Борис"])"},
        {"A:Mixed", R"(["Анна",3])"},
        {"A:Bracket", "[не список"},
        {"A:Twice", "первое"},
        {"A:Twice", "второе"},
    });
    // Keys are tried in the order given and the first one with a value wins: IFD0:Make is present
    // but empty, so the lookup goes on to XMP-tiff:Make and returns "Canon". With no key left the
    // result is empty; the comparison does not tell a null QString from an empty one.
    const struct
    {
        QStringList keys;
        QString value;
    } cases[] = {
        {{"IFD0:Make", "XMP-tiff:Make"}, "Canon"},
        {{"A:Empty", "A:List"}, t("Анна, Борис")},
        {{"A:Mixed"}, t(R"(["Анна",3])")},
        {{"A:Bracket"}, t("[не список")},
        {{"A:Twice"}, t("первое")},
        {{"A:Missing", "A:Empty"}, QString()},
        {{}, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tags.tag(c.keys), c.value) << c.keys.join(u',').toStdString();
}

TEST(MetadataSummary, CameraJoinsMakeAndModelUnlessTheModelNamesTheMake)
{
    // The make is dropped only when the model holds the whole of it, whatever the letter case.
    // "NIKON CORPORATION" is not found in "NIKON D750", so both are joined even though one word
    // then repeats. A missing half leaves no stray blank.
    const struct
    {
        const char *make, *model, *camera;
    } cases[] = {
        {"NIKON", "NIKON D750", "NIKON D750"},
        {"NIKON CORPORATION", "NIKON D750", "NIKON CORPORATION NIKON D750"},
        {"Canon", "canon eos r6", "canon eos r6"},
        {"Canon", "EOS R6", "Canon EOS R6"},
        {"", "EOS R6", "EOS R6"},
        {"Canon", "", "Canon"},
        {"", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MetadataSummary::camera(table({{"IFD0:Make", c.make}, {"IFD0:Model", c.model}})),
                  t(c.camera))
            << c.make << "|" << c.model;
}

TEST(MetadataSummary, ExposureAndShootingParameters)
{
    // Short decimal times become a rounded fraction: 1 / 0.0166667 is 59.9999, shown as 1/60, and
    // 1e-3 gives 1/1000. Zero, negative, nan, an existing fraction and text with a leading blank
    // are passed through as they are.
    const struct
    {
        const char *in, *out;
    } exposures[] = {
        {"0.008", "1/125"}, {"0.0166667", "1/60"}, {"0.3", "0.3"}, {"2", "2"},
        {"1/125", "1/125"}, {" 0.008", " 0.008"},  {"0", "0"},     {"-0.5", "-0.5"},
        {"nan", "nan"},     {"1e-3", "1/1000"},
    };
    for (const auto &e : exposures)
        EXPECT_EQ(MetadataSummary::shortExposure(t(e.in)), t(e.out)) << e.in;

    // The order of the parts is fixed by the summary, and the exposure time appears in its short
    // form, 0.008 as 1/125.
    EXPECT_EQ(MetadataSummary::shootingParameters(table({{"ExifIFD:FNumber", "2.8"},
                                                         {"ExifIFD:ExposureTime", "0.008"},
                                                         {"ExifIFD:ISO", "200"},
                                                         {"ExifIFD:FocalLength", "35"}})),
              t("ƒ/2.8 · 1/125 с · ISO 200 · 35 мм"));
    // Other tags stand in when the EXIF ones are absent, and a missing part takes its separator
    // with it.
    EXPECT_EQ(
        MetadataSummary::shootingParameters(table({{"Composite:Aperture", "4"}, {"XMP-exif:ISO", "100"}})),
        t("ƒ/4 · ISO 100"));
}

TEST(MetadataSummary, RowsForFilesOfEveryShape)
{
    // Long enough to show that a row carries the value uncut.
    const QString huge(100'000, u'x');
    const struct
    {
        const char *what;
        FileMetadata metadata;
        // The complete list is compared, so a missing, extra or misplaced row fails. Six rows are
        // there in every case, with a dash for no value, while the lens and shooting parameter
        // rows appear only in the case that has their tags.
        QStringList rows;
    } cases[] = {
        {"no EXIF at all",
         {},
         {"Камера: —", "Место съёмки: —", "ПО: —", "Автор: —", "Описание: —", "Ключевые слова: —"}},
        {"GPS only",
         {.location = placeAt(55.79, 49.12), .exifLocation = placeAt(55.79, 49.12)},
         {"Камера: —", t("Место съёмки: Россия, Казань"), "ПО: —", "Автор: —", "Описание: —",
          "Ключевые слова: —"}},
        {"GPS only, named from the point",
         {.location = ShootingLocation{.latitude = 55.79, .longitude = 49.12},
          .exifLocation = ShootingLocation{.latitude = 55.79, .longitude = 49.12},
          .derivedLocation = placeAt(55.79, 49.12)},
         {"Камера: —", t("Место съёмки: Россия, Казань (по\u00A0координатам)"), "ПО: —", "Автор: —",
          "Описание: —", "Ключевые слова: —"}},
        {"XMP only",
         {.keywords = {t("море"), t("лето")},
          .description = t("Вечер\n<b>на реке</b>"),
          .allTags = QList<MetadataItem>{{t("XMP-dc:Creator"), t(R"(["Анна"])")},
                                         {t("XMP-xmp:CreatorTool"), t("darktable")}}},
         {"Камера: —", "Место съёмки: —", "ПО: darktable", t("Автор: Анна"),
          t("Описание: Вечер\n<b>на реке</b>"), t("Ключевые слова: море, лето")}},
        {"lens and parameters, control characters kept as text",
         {.allTags = QList<MetadataItem>{{t("IFD0:Model"), t("X\x01\x1b[31mT5")},
                                         {t("ExifIFD:LensModel"), t("XF 35mm")},
                                         {t("ExifIFD:ISO"), t("160")}}},
         {t("Камера: X\x01\x1b[31mT5"), "Объектив: XF 35mm", t("Параметры съёмки: ISO 160"),
          "Место съёмки: —", "ПО: —", "Автор: —", "Описание: —", "Ключевые слова: —"}},
        {"huge tag value",
         {.allTags = QList<MetadataItem>{{t("IFD0:Software"), huge}}},
         {"Камера: —", "Место съёмки: —", t("ПО: ") + huge, "Автор: —", "Описание: —", "Ключевые слова: —"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rowTexts(c.metadata), c.rows) << c.what;
}

TEST(MetadataSummary, PlaceBlockChoosesBetweenFilePlaces)
{
    // The XMP place is both approximate and manual, to show which flag wins, and its latitude has
    // seven decimals, to tell the rounded text from the exact pin.
    FileMetadata metadata{.location = placeAt(55.79, 49.12),
                          .exifLocation = placeAt(55.79, 49.12),
                          .xmpLocation = placeAt(55.7512345, 49.1, true, true)};
    auto block = MetadataSummary::placeBlock(metadata, t("exif"), t("p1"));
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->sourceChoice);
    EXPECT_EQ(block->exifTitle, t("GPS в EXIF"));
    EXPECT_EQ(block->xmpTitle, t("XMP · вручную"));
    EXPECT_EQ(block->coordinates, t("55.790000, 49.120000"));
    // The EXIF place is neither approximate nor manual, so there is nothing to note.
    EXPECT_EQ(block->note, QString());
    EXPECT_EQ(block->pin.photo, t("p1"));

    block = MetadataSummary::placeBlock(metadata, t("xmp"), t("p1"));
    ASSERT_TRUE(block);
    // The text is rounded to six decimals, 55.7512345 to 55.751235, while the pin below keeps the
    // full value.
    EXPECT_EQ(block->coordinates, t("55.751235, 49.100000"));
    EXPECT_EQ(block->note, t("Вручную")) << "manual wins over approximate";
    EXPECT_EQ(block->pin.location.latitude, 55.7512345);
    EXPECT_FALSE(block->namedBy) << "the file's own names came from no settlement";

    // Whichever file point the pin stands on, it bears the names of the place row (here named from
    // the point, where the EXIF point holds no names), so the map names the settlement the row does.
    FileMetadata pointsAlone{.location = ShootingLocation{.latitude = 55.79, .longitude = 49.12},
                             .exifLocation = ShootingLocation{.latitude = 55.79, .longitude = 49.12},
                             .xmpLocation = ShootingLocation{.latitude = 55.8, .longitude = 49.1},
                             .derivedLocation = placeAt(55.79, 49.12),
                             .derivedSettlement = NamedSettlement{t("Казань"), 55.78874, 49.12214}};
    for (const char *source : {"exif", "xmp"}) {
        const auto pinned = MetadataSummary::placeBlock(pointsAlone, t(source), t("p1"));
        ASSERT_TRUE(pinned) << source;
        EXPECT_EQ(pinned->pin.location.city, t("Казань")) << source;
        EXPECT_EQ(pinned->pin.location.country, t("Россия")) << source;
        // With the settlement that named it, which the map names.
        ASSERT_TRUE(pinned->namedBy) << source;
        EXPECT_EQ(pinned->namedBy->centre(), (GeoCoordinate{55.78874, 49.12214})) << source;
    }

    // A choice that would change nothing is not offered: the EXIF position copied into XMP.
    const struct
    {
        const char *what;
        ShootingLocation xmp;
        bool offered;
    } copies[] = {
        {"the EXIF position copied into XMP", placeAt(55.7900000001, 49.12), false},
        {"the same point set by hand", placeAt(55.79, 49.12, false, true), true},
        {"a settlement's centre at the same point", placeAt(55.79, 49.12, true), true},
        {"another point", placeAt(55.8, 49.12), true},
    };
    for (const auto &c : copies) {
        const FileMetadata copied{
            .location = placeAt(55.79, 49.12), .exifLocation = placeAt(55.79, 49.12), .xmpLocation = c.xmp};
        const auto shown = MetadataSummary::placeBlock(copied, t("exif"), t("p1"));
        ASSERT_TRUE(shown) << c.what;
        EXPECT_EQ(shown->sourceChoice, c.offered) << c.what;
    }

    // Conflicting places: without an XMP place the choice goes, and an XMP choice falls back.
    metadata.xmpLocation.reset();
    // The EXIF place is moved away from the effective one, so that the coordinates reveal which of
    // them the fallback takes.
    metadata.exifLocation = placeAt(10, 20, true);
    block = MetadataSummary::placeBlock(metadata, t("xmp"), t("p1"));
    ASSERT_TRUE(block);
    EXPECT_FALSE(block->sourceChoice);
    // These are the effective place's coordinates, not the EXIF 10, 20: a chosen source with no
    // place of its own falls back to metadata.location.
    EXPECT_EQ(block->coordinates, t("55.790000, 49.120000"));
    EXPECT_EQ(MetadataSummary::placeBlock(metadata, t("exif"), t("p1"))->note, t("Приблизительно"));

    // A file place without a point is not offered, and never hides the other file place's point.
    const ShootingLocation noPoint{.city = t("Казань")};
    // In the last case the effective place is at 1, 2, so the expected 55.79, 49.12 can only come
    // from the XMP place.
    const struct
    {
        const char *what;
        FileMetadata metadata;
        const char *source;
        QString coordinates;
    } onePoint[] = {
        {"XMP place without a point",
         {.location = placeAt(55.79, 49.12), .exifLocation = placeAt(55.79, 49.12), .xmpLocation = noPoint},
         "exif",
         t("55.790000, 49.120000")},
        {"XMP chosen before its point went",
         {.location = placeAt(55.79, 49.12), .exifLocation = placeAt(55.79, 49.12), .xmpLocation = noPoint},
         "xmp",
         t("55.790000, 49.120000")},
        {"EXIF place without a point",
         {.location = placeAt(1, 2), .exifLocation = noPoint, .xmpLocation = placeAt(55.79, 49.12)},
         "exif",
         t("55.790000, 49.120000")},
    };
    for (const auto &c : onePoint) {
        block = MetadataSummary::placeBlock(c.metadata, t(c.source), t("p1"));
        ASSERT_TRUE(block) << c.what;
        EXPECT_FALSE(block->sourceChoice) << c.what;
        EXPECT_EQ(block->coordinates, c.coordinates) << c.what;
    }

    // Without a usable effective place there is no block, even if EXIF has a point. A latitude
    // beyond 90 or a longitude beyond 180 also gives none, and a shown place out of range is not
    // replaced by the valid effective one.
    const struct
    {
        const char *what;
        FileMetadata metadata;
    } none[] = {
        {"no effective place", {.exifLocation = placeAt(1, 2)}},
        {"effective place without coordinates", {.location = ShootingLocation{.city = t("Казань")}}},
        {"out-of-range latitude", {.location = placeAt(91, 10)}},
        {"shown EXIF place out of range", {.location = placeAt(1, 2), .exifLocation = placeAt(10, 200)}},
    };
    for (const auto &c : none)
        EXPECT_FALSE(MetadataSummary::placeBlock(c.metadata, t("exif"), t("p1"))) << c.what;
}

TEST(MetadataSummary, TagListSearchKeepsOrderAndTitleCountsAll)
{
    // The search looks in keys and values and ignores case: "iso" finds the key ExifIFD:ISO and
    // the value "Isolated trees".
    const QList<MetadataItem> items{{t("ExifIFD:ISO"), t("200")},
                                    {t("IFD0:Make"), t("Canon")},
                                    {t("XMP-dc:Subject"), t("Isolated trees")},
                                    {t("File:FileName"), t("a b.jpg")}};
    EXPECT_EQ(MetadataSummary::allTagsTitle(items), t("Все метаданные файла · 4"));
    QStringList keys;
    for (const MetadataItem &item : MetadataSummary::matchingTags(items, t("iso")))
        keys.append(item.key);
    EXPECT_EQ(keys, (QStringList{"ExifIFD:ISO", "XMP-dc:Subject"}));
    EXPECT_EQ(MetadataSummary::matchingTags(items, QString()).size(), 4);
    // Trimmed to "b", the search would also find the key XMP-dc:Subject and return two items.
    EXPECT_EQ(MetadataSummary::matchingTags(items, t(" b")).size(), 1) << "blanks are part of the search";
}
