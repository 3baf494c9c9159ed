/*
 * Checks how a photo's reading becomes an editable draft and how the draft becomes the change to
 * send. Each test loads a reading, edits the draft's fields directly and compares changes() with
 * an expected optional, where an absent value means that part is not sent at all. Loading has to
 * come before editing, because the reading loaded last is what edits are measured against. The
 * closing test passes a draft to FileMetadataSheetState::of, which works out the body, the names
 * and the enabled buttons from the draft, the reading and two flags.
 */
#include "details/FileMetadataDraft.h"

#include "support/Utf8Text.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The default revision is what lets a draft load; pass std::nullopt to get a reading that load()
// refuses. The fixed place, with its city "Казань", is the baseline the place tests change and
// then restore.
FileMetadata reading(std::optional<QString> shotDate, std::optional<QString> revision = QStringLiteral("r1"))
{
    return {.photoID = t("p1"),
            .path = t("/фото/IMG_1.jpg"),
            .shotDate = std::move(shotDate),
            .revision = std::move(revision),
            .canEdit = true,
            .location = ShootingLocation{.country = t("Россия"), .city = t("Казань")}};
}

// Uses EXPECT_TRUE because the ASSERT_ macros return without a value and so cannot stand in a
// function that returns a draft.
FileMetadataDraft loaded(std::optional<QString> shotDate)
{
    FileMetadataDraft draft;
    EXPECT_TRUE(draft.load(reading(std::move(shotDate))));
    return draft;
}

} // namespace

TEST(FileMetadataDraft, LoadsDateAndTimeFields)
{
    // A full date is turned round to day first, while a year alone stays as it is. The date field
    // has no form for a year and a month, so "2021-07" leaves it empty, yet a time after the "T"
    // is still shown: "2021-07T10:00" gives an empty date and "10:00".
    const struct
    {
        std::optional<QString> shotDate;
        QString date, time;
    } cases[] = {
        {t("2021-07-04T10:22:33"), t("04.07.2021"), t("10:22:33")},
        {t("2021"), t("2021"), QString()},
        {t("2021-07"), QString(), QString()},
        {t("2021-07T10:00"), QString(), t("10:00")},
        {std::nullopt, QString(), QString()},
    };
    for (const auto &c : cases) {
        const FileMetadataDraft draft = loaded(c.shotDate);
        EXPECT_EQ(draft.date, c.date) << c.shotDate.value_or(t("<absent>")).toStdString();
        EXPECT_EQ(draft.time, c.time) << c.shotDate.value_or(t("<absent>")).toStdString();
        // Holds for the dates the field cannot show as well: an empty field after loading
        // "2021-07" must not pass for a date the user cleared.
        EXPECT_FALSE(draft.dirty());
    }
}

TEST(FileMetadataDraft, ShotDateSentForEditedDateOrTime)
{
    // The date decides the form of what is sent. A full date takes the time after one space, so "
    // 10:22 " keeps its own blanks and gives two spaces in a row, while a blank time becomes
    // 00:00:00. A year is trimmed and goes alone, whatever the time field holds.
    const struct
    {
        const char *what;
        std::optional<QString> loadedDate;
        QString date, time;
        // std::nullopt means the change carries no shooting date; QString() fills the optional
        // with an empty text, which is how a cleared date is sent. The two must stay distinct, or
        // clearing a date would look like leaving it alone.
        std::optional<QString> sent;
    } cases[] = {
        {"date without time", std::nullopt, t("04.07.2021"), QString(), t("04.07.2021 00:00:00")},
        {"year ignores time", std::nullopt, t(" 2021 "), t("10:00"), t("2021")},
        {"time kept as typed", std::nullopt, t("04.07.2021"), t(" 10:22 "), t("04.07.2021  10:22 ")},
        {"blank time", std::nullopt, t("04.07.2021"), t("  "), t("04.07.2021 00:00:00")},
        {"loaded date cleared", t("2021-07-04T10:22:33"), QString(), t("10:22:33"), QString()},
        {"only the time of a year", t("2021"), t("2021"), t("12:00"), t("2021")},
        // The field could not show a year and a month; editing the time must not erase them.
        {"time typed beside a date the field could not show", t("2021-07"), QString(), t("12:00"),
         std::nullopt},
    };
    for (const auto &c : cases) {
        FileMetadataDraft draft = loaded(c.loadedDate);
        draft.date = c.date;
        draft.time = c.time;
        EXPECT_EQ(draft.changes().shotDate, c.sent) << c.what;
    }
}

TEST(FileMetadataDraft, PlaceChangedBackIsNotDirty)
{
    FileMetadataDraft draft = loaded(t("2021"));
    // Dirtiness comes from comparing with the loaded reading, not from a flag that an edit sets,
    // so typing the old city again below takes the change back.
    draft.location.editCity(t("Самара"));
    EXPECT_TRUE(draft.dirty());
    EXPECT_EQ(draft.changes().location->city, t("Самара"));
    draft.location.editCity(t("Казань"));
    EXPECT_FALSE(draft.dirty());
    EXPECT_TRUE(draft.changes().isEmpty());
}

// A photo with GPS alone: the reading named its place after the settlement the point lies in.
TEST(FileMetadataDraft, NamesGuessedFromCoordinatesAreWrittenOnlyOnceTheUserTookThem)
{
    FileMetadata gpsOnly = reading(std::nullopt);
    // Replaces the named place of reading() with bare coordinates. The derived place repeats the
    // same coordinates, so confirming the names can be compared with it as a whole.
    gpsOnly.location = ShootingLocation{.latitude = 59.37, .longitude = 28.23};
    gpsOnly.derivedLocation = ShootingLocation{.country = t("Россия"),
                                               .city = t("Кингисепп"),
                                               .region = t("Ленинградская область"),
                                               .latitude = 59.37,
                                               .longitude = 28.23};
    const struct
    {
        const char *what;
        std::function<void(FileMetadataDraft &)> edit;
        // The expected place shows whether the guessed names count as taken. Adding only a spot
        // sends it with the coordinates and leaves country, city and region out. Correcting the
        // city takes the other guessed names along, so country and region go with "Ивангород".
        std::optional<ShootingLocation> sent;
    } cases[] = {
        {"untouched", [](FileMetadataDraft &) {}, std::nullopt},
        {"the spot alone", [](FileMetadataDraft &draft) { draft.location.place = t("Пристань"); },
         ShootingLocation{.place = t("Пристань"), .latitude = 59.37, .longitude = 28.23}},
        {"the description alone",
         [](FileMetadataDraft &draft) {
             draft.textEdits.descriptionMode = MetadataTextMode::add;
             draft.textEdits.description = t("Крепость");
         },
         std::nullopt},
        {"confirmed as they stand", [](FileMetadataDraft &draft) { draft.derivedNames->confirmed = true; },
         gpsOnly.derivedLocation},
        {"the city corrected", [](FileMetadataDraft &draft) { draft.location.city = t("Ивангород"); },
         ShootingLocation{.country = t("Россия"),
                          .city = t("Ивангород"),
                          .region = t("Ленинградская область"),
                          .latitude = 59.37,
                          .longitude = 28.23}},
    };
    for (const auto &c : cases) {
        FileMetadataDraft draft;
        ASSERT_TRUE(draft.load(gpsOnly));
        // Has to stop the test on failure, since the "confirmed as they stand" row dereferences
        // derivedNames.
        ASSERT_TRUE(draft.derivedNames);
        c.edit(draft);
        EXPECT_EQ(draft.changes().location, c.sent) << c.what;
        // The description row makes the draft dirty while its place stays unsent, so dirty() has
        // to follow the whole change and not just the place.
        EXPECT_EQ(draft.dirty(), !draft.changes().isEmpty()) << c.what;
    }

    // Names the file holds itself go back as they were loaded.
    FileMetadataDraft own = loaded(t("2021"));
    EXPECT_FALSE(own.derivedNames);
    own.location.place = t("Пристань");
    // The place is sent as a unit: editing the spot carries the unchanged city along.
    EXPECT_EQ(own.changes().location->city, t("Казань"));
}

TEST(FileMetadataDraft, MetadataWithoutRevisionDoesNotLoad)
{
    FileMetadataDraft draft;
    // A value set beforehand shows that a refused load leaves the draft as it was instead of
    // emptying it or filling it in part.
    draft.date = t("01.01.2000");
    EXPECT_FALSE(draft.load(reading(t("2021"), std::nullopt)));
    EXPECT_EQ(draft.date, t("01.01.2000"));
}

TEST(FileMetadataSheetState, BodyButtonsAndNames)
{
    FileMetadataDraft draft = loaded(t("2021"));
    std::optional<FileMetadata> metadata = reading(t("2021"));
    metadata->names = {t("Борис"), t("Анна"), t("Ёж")};
    // Repeats the names in another order, with "Ё" written as "Е" plus a combining mark. The
    // merged list still has three entries, so both spellings must be brought to one form before
    // duplicates are dropped.
    metadata->regionNames = {t("Анна"), t("Е\u0308ж"), t("Борис")};

    // The first flag stands for work in progress: set, it locks the sheet and shows the progress.
    // The second tells a reading still under way from one that failed when there is no reading for
    // this photo.
    FileMetadataSheetState state = FileMetadataSheetState::of(t("p1"), metadata, false, false, draft);
    EXPECT_EQ(state.body, FileMetadataSheetState::Body::metadata);
    EXPECT_EQ(state.fileName, t("IMG_1.jpg"));
    // Code-point order puts "Ё" (U+0401) before "А" (U+0410).
    EXPECT_EQ(state.writtenNames, (QStringList{t("Ёж"), t("Анна"), t("Борис")}));
    EXPECT_TRUE(state.editorsEnabled);
    EXPECT_FALSE(state.saveEnabled) << "nothing changed";

    draft.textEdits.descriptionMode = MetadataTextMode::add;
    EXPECT_FALSE(FileMetadataSheetState::of(t("p1"), metadata, false, false, draft).saveEnabled)
        << "adding needs a text";
    draft.textEdits.description = t("Вечер");
    EXPECT_TRUE(FileMetadataSheetState::of(t("p1"), metadata, false, false, draft).saveEnabled);
    // The draft could be saved a moment ago, so only the flag can turn the buttons off here.
    state = FileMetadataSheetState::of(t("p1"), metadata, true, false, draft);
    EXPECT_FALSE(state.saveEnabled);
    EXPECT_FALSE(state.closeEnabled);
    EXPECT_FALSE(state.editorsEnabled);
    EXPECT_TRUE(state.progressShown);

    // Without a revision a save would have nothing to send against.
    std::optional<FileMetadata> unsaved = metadata;
    unsaved->revision.reset();
    state = FileMetadataSheetState::of(t("p1"), unsaved, false, false, draft);
    EXPECT_FALSE(state.saveEnabled);
    EXPECT_FALSE(state.editorsEnabled);

    std::optional<FileMetadata> readOnly = metadata;
    // The draft still holds a valid change, so the refusal and the note come from canEdit alone.
    readOnly->canEdit = false;
    state = FileMetadataSheetState::of(t("p1"), readOnly, false, false, draft);
    EXPECT_FALSE(state.saveEnabled);
    EXPECT_EQ(state.note,
              t("Редактирование этого формата пока недоступно или связь с оригиналом требует проверки."));

    // The reading belongs to "p1" while the sheet is for "p2". It must not be shown for the wrong
    // photo, and the second flag picks between the waiting and the failed body.
    EXPECT_EQ(FileMetadataSheetState::of(t("p2"), metadata, false, true, draft).body,
              FileMetadataSheetState::Body::reading);
    EXPECT_EQ(FileMetadataSheetState::of(t("p2"), metadata, false, false, draft).body,
              FileMetadataSheetState::Body::failed);
}
