/*
 * Checks how texts of undetermined encoding are marked for display and explained in a note. A
 * FileMetadata reading carries an optional list of such texts; the description, keywords and place
 * title are compared with that list and get a suffix on a match, while the note is built from the
 * list itself. One fixed reading is varied by its list and its description, so a change in output
 * comes from those two inputs.
 */
#include "model/UncertainTexts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The texts overlap on purpose: "à" is a whole keyword, but also occurs inside the description and
// begins the city "à Nice". Marking by substring would therefore show up in the wrong field.
FileMetadata readingWith(std::optional<QList<QString>> uncertain, const QString &description = u"çà et là"_s)
{
    FileMetadata metadata;
    metadata.description = description;
    metadata.keywords = {u"Zürich"_s, u"à"_s, u"пакет"_s};
    ShootingLocation place;
    place.city = u"à Nice"_s;
    place.country = u"Франция"_s;
    metadata.location = place;
    metadata.uncertainTexts = std::move(uncertain);
    return metadata;
}

struct Shown
{
    const char *why;
    std::optional<QList<QString>> uncertain;
    QString read;
    QString description;
    QString keywords;
    QString place;
    bool noted;
};

// What the editors and the inspector show of a reading's texts, by which of them it marks.
TEST(UncertainTexts, MarksEachTextTheReadingCouldNotTellAndNothingElse)
{
    const QString mark = u" (кодировка не определена)"_s;
    const QString caption = u"çà et là"_s;
    // A description matches when the listed text is all of it or is followed by a line break, and
    // the mark goes right after the matched part, before any added lines. "çà" is followed by a
    // space in "çà et là", so it marks nothing. The note depends on the list alone: "ß" matches no
    // field and still produces one.
    const Shown cases[] = {
        {"a reading that marks nothing (an older backend sends no list)", std::nullopt, caption, caption,
         u"Zürich, à, пакет"_s, u"Франция, à Nice"_s, false},
        {"an empty list", QList<QString>{}, caption, caption, u"Zürich, à, пакет"_s, u"Франция, à Nice"_s,
         false},
        {"the description and one keyword", QList<QString>{caption, u"à"_s}, caption, caption + mark,
         u"Zürich, à"_s + mark + u", пакет"_s, u"Франция, à Nice"_s, true},
        {"the caption with additions after it: the caption alone", QList<QString>{caption},
         caption + u"\nДобавка\nЕщё"_s, caption + mark + u"\nДобавка\nЕщё"_s, u"Zürich, à, пакет"_s,
         u"Франция, à Nice"_s, true},
        {"a description that only begins like it", QList<QString>{u"çà"_s}, caption, caption,
         u"Zürich, à, пакет"_s, u"Франция, à Nice"_s, true},
        {"the city: the whole place is marked", QList<QString>{u"à Nice"_s}, caption, caption,
         u"Zürich, à, пакет"_s, u"Франция, à Nice"_s + mark, true},
        {"a text the file no longer shows", QList<QString>{u"ß"_s}, caption, caption, u"Zürich, à, пакет"_s,
         u"Франция, à Nice"_s, true},
    };
    for (const Shown &shown : cases) {
        SCOPED_TRACE(shown.why);
        const FileMetadata metadata = readingWith(shown.uncertain, shown.read);
        EXPECT_EQ(UncertainTexts::description(metadata), shown.description);
        EXPECT_EQ(UncertainTexts::keywords(metadata), shown.keywords);
        // readingWith always fills in the location, so the dereference holds. The city is matched
        // on its own, but the mark lands at the end of the full title.
        EXPECT_EQ(UncertainTexts::placeTitle(metadata, metadata.location->title()), shown.place);
        EXPECT_EQ(!UncertainTexts::note(metadata).isEmpty(), shown.noted);
    }
}

TEST(UncertainTexts, TheNoteNamesEachTextAndSaysWhatToDoInTheNumberOfTheTexts)
{
    // One text takes the singular wording; two switch the sentence to the plural and are quoted in
    // list order, separated by a comma.
    EXPECT_EQ(
        UncertainTexts::note(readingWith(QList<QString>{u"çà et là"_s})),
        u"Кодировка не определена: «çà et là». Текст останется в файле как есть; чтобы исправить, очисти "
        u"поле и добавь верный текст."_s);
    EXPECT_EQ(
        UncertainTexts::note(readingWith(QList<QString>{u"çà et là"_s, u"à"_s})),
        u"Кодировка не определена: «çà et là», «à». Эти тексты останутся в файле как есть; чтобы исправить, "
        u"очисти поля с ними и добавь верные тексты."_s);
}

} // namespace
