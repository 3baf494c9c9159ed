/*
 * Checks the batch metadata form as a plain value, with no store or widget involved. A draft names
 * the photos and the section asked for. opened() turns it into a form whose modes decide what
 * happens to the date, the place, the keywords and the description, and prefill() puts the values
 * read from a single photo behind those modes. canSave() and save() then judge the result: save()
 * returns an outcome that carries either an error or the JSON changes to send. Each test walks a
 * table of cases, so a new rule usually means a new row.
 */
#include "files/BatchMetadataForm.h"

#include "support/CatalogFixtures.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <limits>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

using Mode = MetadataFieldMode;
using TextMode = MetadataTextMode;

// The ids are numbered from one, so a count of 3 gives p1, p2 and p3, and a count of 0 leaves the
// list empty. The prefill tests rely on the first id being p1.
BatchMetadataDraft draftOf(qsizetype count, const QString &section)
{
    BatchMetadataDraft draft{.section = section};
    // The byte array built for the id is a temporary that lives until the end of the append
    // statement, so the pointer taken from it stays valid while photo() runs.
    for (qsizetype i = 0; i < count; ++i)
        draft.photos.append(photo(QByteArray("p" + QByteArray::number(i + 1)).constData(), "a/IMG.jpg"));
    return draft;
}

// The place is fixed, so a filled city proves that the location was copied along with the date.
// Passing another token makes a second reading that differs from the first.
FileMetadata metadataOf(const char *photoID, std::optional<QString> shotDate,
                        std::optional<QString> token = u"t1"_s)
{
    return {.photoID = QString::fromUtf8(photoID),
            .shotDate = std::move(shotDate),
            .readToken = std::move(token),
            .location = ShootingLocation{.country = u"Россия"_s,
                                         .city = u"Казань"_s,
                                         .latitude = 55.79,
                                         .longitude = 49.1,
                                         .manual = true}};
}

} // namespace

TEST(BatchMetadataForm, OnePhotoOpensOnTheAskedFieldAndSeveralOpenAtKeep)
{
    // With one photo the section picks the field that opens: date and location start at set, text
    // starts the description at add. With no photo, or with several, the section is ignored and
    // every mode starts at keep.
    const struct
    {
        qsizetype photos;
        QString section;
        Mode date, location;
        TextMode description;
        // Follows the number of photos and not the section: a single photo is read even when no
        // section was asked for.
        bool reads;
    } cases[] = {
        {1, u"date"_s, Mode::set, Mode::keep, TextMode::keep, true},
        {1, u"location"_s, Mode::keep, Mode::set, TextMode::keep, true},
        {1, u"text"_s, Mode::keep, Mode::keep, TextMode::add, true},
        {1, u""_s, Mode::keep, Mode::keep, TextMode::keep, true},
        {2, u"date"_s, Mode::keep, Mode::keep, TextMode::keep, false},
        {3, u"text"_s, Mode::keep, Mode::keep, TextMode::keep, false},
        {0, u"date"_s, Mode::keep, Mode::keep, TextMode::keep, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.section.toStdString() + " with " + std::to_string(c.photos));
        const BatchMetadataDraft draft = draftOf(c.photos, c.section);
        const BatchMetadataForm form = BatchMetadataForm::opened(draft);
        EXPECT_EQ(form.dateMode, c.date);
        EXPECT_EQ(form.locationMode, c.location);
        EXPECT_EQ(form.textEdits.descriptionMode, c.description);
        EXPECT_EQ(form.textEdits.keywordMode, TextMode::keep);
        EXPECT_EQ(BatchMetadataForm::readsFile(draft), c.reads);
        // Only a field opened on "text" waits for text before it can be saved.
        EXPECT_EQ(form.canSave(false), c.date == Mode::set || c.location == Mode::set);
        // Passing true forbids saving whatever the modes are, even for the rows that could be
        // saved with false.
        EXPECT_FALSE(form.canSave(true));
    }
}

TEST(BatchMetadataForm, PrefillFillsDateTimeAndPlaceOnceForTheDraftsOnePhoto)
{
    // A full timestamp is split and reordered, so 2021-05-12T10:20:30 becomes the date 12.05.2021
    // and the time 10:20:30. A bare year stays as it is with no time, and a missing date leaves
    // both empty.
    const struct
    {
        std::optional<QString> shotDate;
        QString date, time;
    } dates[] = {
        {u"2021-05-12T10:20:30"_s, u"12.05.2021"_s, u"10:20:30"_s},
        {u"2021"_s, u"2021"_s, QString()},
        {std::nullopt, QString(), QString()},
    };
    for (const auto &c : dates) {
        const BatchMetadataDraft draft = draftOf(1, QString());
        BatchMetadataForm form = BatchMetadataForm::opened(draft);
        // Text already in the field gives way to the first reading, even when that reading has no
        // date and so empties it.
        form.date = u"набрано до ответа"_s;
        ASSERT_TRUE(form.prefill(draft, metadataOf("p1", c.shotDate)));
        EXPECT_EQ(form.date, c.date);
        EXPECT_EQ(form.time, c.time);
        EXPECT_EQ(form.location.city, u"Казань"_s);
        // The modes stay where the opener put them; the values wait behind them.
        EXPECT_EQ(form.dateMode, Mode::keep);
        // A change is judged by the modes, not by the values, so filling the fields in does not
        // count as one.
        EXPECT_FALSE(form.changed());
        // This reading has another date and another token, yet is refused: once loaded, a form
        // takes no further reading for the same photo.
        EXPECT_FALSE(form.prefill(draft, metadataOf("p1", u"1999"_s, u"t2"_s))) << "only once";
        EXPECT_EQ(form.date, c.date);
    }

    const BatchMetadataDraft one = draftOf(1, u"date"_s);
    BatchMetadataForm form = BatchMetadataForm::opened(one);
    EXPECT_FALSE(form.prefill(one, metadataOf("p9", u"2021"_s))) << "another photo's reading";
    EXPECT_FALSE(form.prefill(one, std::nullopt));
    // A refused reading must not mark the form as loaded, or the right one arriving later would be
    // turned away.
    EXPECT_FALSE(form.loaded);
    // The reading offered next matches this draft's first photo, so it is the number of photos
    // that causes the refusal.
    const BatchMetadataDraft two = draftOf(2, u"date"_s);
    EXPECT_FALSE(form.prefill(two, metadataOf("p1", u"2021"_s))) << "several photos read nothing";
    // Starts again from a default form to show that a reading without a place is accepted and
    // leaves the default location.
    form = {};
    ASSERT_TRUE(form.prefill(one, FileMetadata{.photoID = u"p1"_s}));
    EXPECT_EQ(form.location, ShootingLocation());
}

TEST(BatchMetadataForm, TheChangeObjectHoldsOnlyTheFieldsNotKept)
{
    // Both coordinates are exact in binary, so the JSON prints them as 55.5 and 49.25 with no
    // rounding digits to upset the text comparison.
    const ShootingLocation edited{
        .country = u"Россия"_s, .city = u"Казань"_s, .latitude = 55.5, .longitude = 49.25};
    // The date is trimmed but the time is not: "12.05.2021" and " 10:20 " are joined by one space
    // into "12.05.2021  10:20 ", with two spaces between. A blank time becomes 00:00:00, and a
    // bare year drops its time. Keywords are split by line, trimmed and stripped of blanks, so " a
    // \n\nb" gives a and b, while a description is sent exactly as typed.
    const struct
    {
        const char *what;
        BatchMetadataForm form;
        // Clearing a place sends empty names with replaceCoordinates, while setting one without
        // coordinates leaves latitude, longitude and that flag out. Names equal to the unconfirmed
        // derived ones go out empty; confirmed ones are sent in full.
        const char *json;
    } cases[] = {
        {"a year keeps no time",
         {.dateMode = Mode::set, .date = u" 2021 "_s, .time = u"10:00"_s},
         R"({"shotDate":"2021"})"},
        {"a full date without time",
         {.dateMode = Mode::set, .date = u"\t12.05.2021\n"_s},
         R"({"shotDate":"12.05.2021 00:00:00"})"},
        {"the time as typed",
         {.dateMode = Mode::set, .date = u"12.05.2021"_s, .time = u" 10:20 "_s},
         R"({"shotDate":"12.05.2021  10:20 "})"},
        {"a blank time is no time",
         {.dateMode = Mode::set, .date = u"12.05.2021"_s, .time = u"  "_s},
         R"({"shotDate":"12.05.2021 00:00:00"})"},
        {"the date cleared whatever the field holds",
         {.dateMode = Mode::clear, .date = u"12.05.2021"_s},
         R"({"shotDate":""})"},
        {"the place cleared",
         {.locationMode = Mode::clear, .location = edited},
         R"({"location":{"country":"","city":"","region":"","place":"","approximate":false,"replaceCoordinates":true}})"},
        {"the place untouched on several photos",
         {.locationMode = Mode::set},
         R"({"location":{"country":"","city":"","region":"","place":"","approximate":false}})"},
        {"the place as edited",
         {.locationMode = Mode::set, .location = edited},
         R"({"location":{"country":"Россия","city":"Казань","region":"","place":"","latitude":55.5,"longitude":49.25,"approximate":false}})"},
        {"keywords added",
         {.textEdits = {.keywordMode = TextMode::add, .keywords = u" a \n\nb"_s}},
         R"({"keywords":["a","b"],"keywordsMode":"add"})"},
        {"keywords cleared",
         {.textEdits = {.keywordMode = TextMode::clear, .keywords = u"a"_s}},
         R"({"keywords":[]})"},
        {"a description added as typed",
         {.textEdits = {.descriptionMode = TextMode::add, .description = u" Вечер\n у реки "_s}},
         R"({"description":" Вечер\n у реки ","descriptionMode":"add"})"},
        {"the description cleared",
         {.textEdits = {.descriptionMode = TextMode::clear}},
         R"({"description":""})"},
        {"a spot beside names guessed from the point",
         {.locationMode = Mode::set,
          .location = {.country = u"Россия"_s,
                       .city = u"Казань"_s,
                       .place = u"Кремль"_s,
                       .latitude = 55.5,
                       .longitude = 49.25},
          .derivedNames = DerivedPlaceNames{.country = u"Россия"_s, .city = u"Казань"_s}},
         R"({"location":{"country":"","city":"","region":"","place":"Кремль","latitude":55.5,"longitude":49.25,"approximate":false}})"},
        {"names guessed from the point and confirmed",
         {.locationMode = Mode::set,
          .location = edited,
          .derivedNames = DerivedPlaceNames{.country = u"Россия"_s, .city = u"Казань"_s, .confirmed = true}},
         R"({"location":{"country":"Россия","city":"Казань","region":"","place":"","latitude":55.5,"longitude":49.25,"approximate":false}})"},
        {"hidden values of kept fields stay home",
         {.textEdits = {.description = u"x"_s}, .date = u"2021"_s, .location = edited},
         "{}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const BatchMetadataForm::Outcome outcome = c.form.save();
        EXPECT_FALSE(outcome.error);
        // The comparison is on the text, so the order of the keys and the absence of unexpected
        // ones are checked too.
        EXPECT_EQ(QString::fromUtf8(outcome.changes.json()), QString::fromUtf8(c.json));
    }
}

TEST(BatchMetadataForm, ABlankDateOrAPlaceWithoutNumbersSendsNothingAndSaysWhy)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One bad field stops the whole save: the rows that pair it with a valid keyword or a cleared
    // date still expect no changes at all.
    const struct
    {
        BatchMetadataForm form;
        QString error;
    } cases[] = {
        {{.dateMode = Mode::set, .date = u" \n "_s, .time = u"10:00"_s},
         u"Введи дату или выбери «Очистить»."_s},
        {{.dateMode = Mode::set, .textEdits = {.keywordMode = TextMode::add, .keywords = u"a"_s}},
         u"Введи дату или выбери «Очистить»."_s},
        {{.locationMode = Mode::set, .location = {.city = u"Казань"_s, .latitude = nan, .longitude = 49.0}},
         u"Место съёмки не сохранено: его координаты не числа. Выбери место заново."_s},
        {{.dateMode = Mode::clear,
          .locationMode = Mode::set,
          .location = {.latitude = 1.0, .longitude = std::numeric_limits<double>::infinity()}},
         u"Место съёмки не сохранено: его координаты не числа. Выбери место заново."_s},
    };
    for (const auto &c : cases) {
        const BatchMetadataForm::Outcome outcome = c.form.save();
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_TRUE(outcome.changes.isEmpty());
    }
}

TEST(BatchMetadataForm, SavingNeedsAChangedFieldReadyText)
{
    // A field set to add needs text that is more than white space, and one such field without it
    // blocks saving even when the date is changed as well. Clearing needs no text. A blank date is
    // not caught here but later, by save().
    const struct
    {
        BatchMetadataForm form;
        bool canSave;
    } cases[] = {
        {{}, false},
        {{.dateMode = Mode::clear}, true},
        {{.locationMode = Mode::set}, true},
        {{.textEdits = {.descriptionMode = TextMode::add, .description = u" \n"_s}}, false},
        {{.textEdits = {.descriptionMode = TextMode::add, .description = u"x"_s}}, true},
        {{.textEdits = {.keywordMode = TextMode::add, .keywords = u" \n\t"_s}}, false},
        {{.dateMode = Mode::set, .textEdits = {.keywordMode = TextMode::add}}, false},
        {{.textEdits = {.keywordMode = TextMode::clear}}, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.form.canSave(false), c.canSave);
        EXPECT_FALSE(c.form.canSave(true));
    }
}
