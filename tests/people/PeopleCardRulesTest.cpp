/*
 * Checks what the people cards and headers contain without painting them. Each rules function
 * takes a state and a size and returns content made of parts, with a kind, text, rectangle,
 * enabled flag and action; the tests search these parts by action and kind or by text. The same
 * few inputs steer most cards: whether the person has a name, whether a face is confirmed, whether
 * a proposal is open and whether the store is busy. Text measurements come from CardText, so size
 * checks compare against it and not against fixed pixel counts.
 */
#include "people/CardColumn.h"
#include "people/CardText.h"
#include "people/FaceCardRules.h"
#include "people/IgnoredFaceRules.h"
#include "people/PendingHeaderRules.h"
#include "people/PersonCardRules.h"
#include "support/CatalogFixtures.h"
#include "support/WidgetTestApplication.h"
#include "window/PeopleSection.h"

#include <gtest/gtest.h>

namespace {

using namespace fixture;
using Kind = CardPart::Kind;

// The parts that answer a click, in card order: "title" or "title (disabled)".
QStringList controls(const CardContent &content)
{
    QStringList shown;
    for (const CardPart &part : content.parts) {
        // Pictures, titles, badges and questions are left out even where they carry an action, so
        // the expected lists name just buttons, ticks and fields.
        if (part.kind != Kind::button && part.kind != Kind::tick && part.kind != Kind::field)
            continue;
        // Brackets set a field's text apart from a button with the same words.
        const QString title =
            part.kind == Kind::field ? QStringLiteral("[") + part.text + QStringLiteral("]") : part.text;
        shown.append(title + (part.enabled ? QString() : QStringLiteral(" (disabled)")));
    }
    return shown;
}

// A face f1 of group h1 whose portrait is another face, f9, so that a confirmed face of a named
// person can still be offered as the main photo. An empty name makes the group unnamed.
FaceCardRules::State faceState(const char *personName, qint64 confirmed)
{
    Person owner = person("h1", personName);
    owner.portraitFace = text("f9");
    return {.face = face("f1", "p1", "h1", confirmed),
            .person = owner,
            .fileName = text("a.jpg"),
            .dateLabel = text("2020")};
}

TEST(FaceCardRulesTest, ACardOffersWhatTheFacesStateAllows)
{
    struct Case
    {
        const char *what;
        FaceCardRules::State state;
        QStringList controls;
    };
    FaceCardRules::State portrait = faceState("Анна", 1);
    portrait.person.portraitFace = text("f1");
    FaceCardRules::State unticked = faceState("Анна", 1);
    unticked.unticked = true;
    FaceCardRules::State busy = faceState("", 0);
    busy.busy = true;
    FaceCardRules::State proposal = faceState("", 0);
    proposal.proposedName = text("Борис");
    // A decision under way disables the two answers to the proposal alone; the other buttons of
    // the card stay usable, unlike in the busy case.
    proposal.decisionPending = true;
    // The offer to make a face the main photo needs a named person and a confirmed face, so it is
    // absent at confirmed 0 and in the unnamed group. Clearing the tick brings in the field and
    // button for naming someone else.
    const Case cases[] = {
        {"named, confirmed", faceState("Анна", 1), {"Сделать главным фото", "Анна", "Не распознавать"}},
        {"the portrait", portrait, {"Главное фото ✓ (disabled)", "Анна", "Не распознавать"}},
        {"named, awaiting an answer", faceState("Анна", 0), {"Анна", "Не распознавать"}},
        {"unnamed group", faceState("", 1), {"Это тот же человек", "Это не человек", "Не распознавать"}},
        {"unticked",
         unticked,
         {"Сделать главным фото", "Указать другого человека", "[Введите имя…]", "Назначить имя",
          "Не распознавать"}},
        {"busy",
         busy,
         {"Это тот же человек (disabled)", "Это не человек (disabled)", "Не распознавать (disabled)"}},
        {"proposal pending",
         proposal,
         {"Да (disabled)", "Нет (disabled)", "Это тот же человек", "Это не человек", "Не распознавать"}},
    };
    for (const Case &c : cases) {
        const CardContent content = FaceCardRules::content(c.state, 190, 190);
        // The whole list is compared, so an extra, missing or reordered control fails as well as a
        // wrong flag.
        EXPECT_EQ(controls(content), c.controls) << c.what;
        // The thumbnail opens the photo in every state, dimmed while unticked.
        const CardPart *picture = content.find(CardAction::openPhoto, Kind::picture);
        ASSERT_TRUE(picture) << c.what;
        EXPECT_TRUE(picture->enabled);
        EXPECT_DOUBLE_EQ(picture->opacity, c.state.unticked ? 0.4 : 1) << c.what;
    }
}

TEST(FaceCardRulesTest, TheProposalAsksByNameAndPartsStayInsideTheCard)
{
    FaceCardRules::State state = faceState("", 0);
    // Many words, so the question can wrap and must keep its beginning and its end; a name of one
    // long word is cut instead, as a later test shows.
    state.proposedName = text("Очень длинное имя человека, которое не поместится в одну строку");
    const CardContent content = FaceCardRules::content(state, 190, 190);
    const CardPart *question = content.find(CardAction::none, Kind::question);
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->text.startsWith(QStringLiteral("Это Очень")));
    EXPECT_TRUE(question->text.endsWith(QStringLiteral("строку?")));
    const CardPart *yes = content.find(CardAction::acceptSuggestion, Kind::button);
    ASSERT_TRUE(yes);
    EXPECT_TRUE(yes->enabled);
    // The answer buttons stand beside the question: the top and bottom of this one lie within the
    // question's rectangle.
    EXPECT_GE(yes->rect.y, question->rect.y);
    EXPECT_LE(yes->rect.y + yes->rect.height, question->rect.y + question->rect.height);
    for (const CardPart &part : content.parts) {
        // The small allowance absorbs rounding when widths are divided among parts.
        EXPECT_LE(part.rect.x + part.rect.width, 190.001) << part.text.toStdString();
        EXPECT_LE(part.rect.y + part.rect.height, content.height) << part.text.toStdString();
    }
    // Without a photo in the catalog there are no file lines.
    state.fileName.reset();
    // Looks a part up by its text; with no file name in the state, nothing may show the old one.
    EXPECT_FALSE(FaceCardRules::content(state, 190, 190).find(text("a.jpg")));
}

// A tick's label is not cut at the card's edge: at the default card width "Указать другого человека" and
// a long name go on over a second line, and the card grows for it.
TEST(FaceCardRulesTest, ATicksLabelGoesOnOverLinesRatherThanBeingCut)
{
    FaceCardRules::State unticked = faceState("Анна", 1);
    unticked.unticked = true;
    const FaceCardRules::State longName = faceState("Анна-Мария Константинопольская", 1);
    for (const FaceCardRules::State &state : {unticked, faceState("Анна", 1), longName}) {
        const CardContent content = FaceCardRules::content(state, 190, 190);
        const CardPart *tick = content.find(CardAction::toggleTick, Kind::tick);
        ASSERT_TRUE(tick);
        // The inset is the width taken from the label within the tick's rectangle, so wrapping has
        // to be measured in what remains.
        const double room = tick->rect.width - CardColumn::tickLabelInset;
        EXPECT_GE(tick->rect.height, CardText::wrappedHeight(tick->text, room, tick->points))
            << tick->text.toStdString();
        EXPECT_LE(tick->rect.y + tick->rect.height, content.height);
    }
    const auto tickHeight = [](const FaceCardRules::State &state) {
        return FaceCardRules::content(state, 190, 190).find(CardAction::toggleTick, Kind::tick)->rect.height;
    };
    // A short label keeps the standard height; the longer label of an unticked face needs more
    // than that at a card width of 190.
    EXPECT_EQ(tickHeight(faceState("Анна", 1)), CardColumn::tickHeight);
    EXPECT_GT(tickHeight(unticked), CardColumn::tickHeight);
}

// A name of one long word cannot wrap: where it shows on a card (a face's tick, the question of a
// proposal, a person's title) it is cut at its end with an ellipsis inside the card and is whole in the
// part's tooltip; a name that fits keeps no tooltip, which would only repeat it.
TEST(FaceCardRulesTest, ANameOfOneLongWordIsCutInsideTheCardAndWholeInItsTooltip)
{
    // 150 letters without a space, far wider than a card, leave no place to wrap.
    const QString longName(150, u'Ж');
    // Returns a copy of the part, because find points into the content, which is a temporary that
    // ends with this statement. The two helpers below do the same.
    const auto tickOf = [](const char *name) {
        return *FaceCardRules::content(faceState(name, 1), 190, 190).find(CardAction::toggleTick, Kind::tick);
    };
    const auto questionOf = [](const QString &name) {
        FaceCardRules::State state = faceState("", 0);
        state.proposedName = name;
        return *FaceCardRules::content(state, 190, 190).find(CardAction::none, Kind::question);
    };
    const auto titleOf = [](const QString &name) {
        const PersonCardRules::State state{.person = Person{.id = text("h1"), .name = name},
                                           .faces = {face("f1", "p1", "h1", 1)}};
        return *PersonCardRules::content(state, 190, 160).find(CardAction::openPerson, Kind::title);
    };
    // Kept in a variable because tickOf takes a plain pointer, which must stay valid during the
    // call.
    const std::string longText = longName.toStdString();
    struct Case
    {
        const char *what;
        CardPart part;
        QString whole;
        // The room of one line of the part's text.
        double room;
        bool bold;
    };
    // The rooms differ by part: a tick loses its label inset, a question 20 points, and a title
    // has the full 190. Bold text is wider, so the measurement must use the weight the part is
    // drawn in.
    const Case cases[] = {
        {"a face's tick", tickOf(longText.c_str()), longName, 190 - CardColumn::tickLabelInset, false},
        {"a proposal's question", questionOf(longName), QStringLiteral("Это %1?").arg(longName), 190 - 20,
         true},
        {"a person's title", titleOf(longName), longName, 190, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.part.tooltip, c.whole);
        if (c.part.kind == Kind::title)
            continue; // one line, cut by the painter at its width
        // The text itself is shortened here, whereas the tooltip keeps the whole of it, including
        // the words of the question around the name.
        EXPECT_NE(c.part.text, c.whole);
        EXPECT_TRUE(c.part.text.contains(QChar(0x2026))) << c.part.text.toStdString();
        // Lines break at spaces, so if each word fits the room, no line has to run over the edge.
        for (const QString &word : c.part.text.split(u' '))
            EXPECT_LE(CardText::width(word, c.part.points, c.bold), c.room) << word.toStdString();
    }
    EXPECT_EQ(tickOf("Анна").tooltip, QString());
    EXPECT_EQ(tickOf("Анна-Мария Петровна Иванова").text, text("Анна-Мария Петровна Иванова"))
        << "words that fit a line wrap whole";
    EXPECT_EQ(questionOf(text("Борис")).tooltip, QString());
    EXPECT_EQ(titleOf(text("Анна")).tooltip, QString());
}

TEST(FaceCardRulesTest, TheMenuKeepsItsEntriesAndDisablesThemByRule)
{
    Person named = person("h1", "Анна");
    named.portraitFace = text("f1");
    const auto entries = FaceCardRules::menu(face("f1", "p1", "h1", 1), named, false);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].title, QStringLiteral("Главное фото ✓"));
    EXPECT_TRUE(entries[0].enabled); // unlike the card's button
    EXPECT_EQ(entries[1].title, QStringLiteral("Открыть фотографию"));
    EXPECT_EQ(entries[2].title, QStringLiteral("Не распознавать это лицо"));

    // An unnamed group has no main photo to choose, yet the entry stays in the menu, disabled, and
    // the order of entries does not shift.
    const auto unnamed = FaceCardRules::menu(face("f1", "p1", "h3", 1), person("h3", ""), false);
    EXPECT_FALSE(unnamed[0].enabled);
    const auto busy = FaceCardRules::menu(face("f1", "p1", "h1", 0), named, true);
    EXPECT_FALSE(busy[0].enabled);
    // Opening the photo changes nothing in the store, so it remains available while the store is
    // busy.
    EXPECT_TRUE(busy[1].enabled);
    EXPECT_FALSE(busy[2].enabled);
}

TEST(FaceCardRulesTest, IdentityChangesWithOwnerStateProposalAndIgnoring)
{
    // The fields are face, confirmed, owner, proposed person and ignored, joined by colons.
    // Without a proposal its place stays empty, as in "f7:1:p2::0", so the other fields keep their
    // positions.
    EXPECT_EQ(FaceCardRules::identity(face("f7", "p1", "p2", 0, 0, "p9")), QStringLiteral("f7:0:p2:p9:0"));
    EXPECT_EQ(FaceCardRules::identity(face("f7", "p1", "p2", 1)), QStringLiteral("f7:1:p2::0"));
}

TEST(CardTextTest, AButtonTitleShrinksToThreeQuartersBeforeItIsCut)
{
    const QString title = QStringLiteral("Не распознавать");
    // A room of exactly the title's width is enough, with no shrinking.
    EXPECT_EQ(CardText::fittedPoints(title, 12, CardText::width(title, 12)), 12);
    // The room is that of the title at 10 points, so the result must lie below 12 but not under 12
    // · 0.75 = 9, and must fit when measured again.
    const double room = CardText::width(title, 10);
    const double fitted = CardText::fittedPoints(title, 12, room);
    EXPECT_LT(fitted, 12);
    EXPECT_GE(fitted, 9);
    EXPECT_LE(CardText::width(title, fitted), room);
    // Too narrow even at 0.75: the smallest size, and the painter cuts the rest.
    EXPECT_EQ(CardText::fittedPoints(title, 12, 10), 9);
}

TEST(PersonCardRulesTest, UnnamedGroupsCarryTheirActionsByFaceCount)
{
    struct Case
    {
        qsizetype faces;
        bool busy;
        QStringList controls;
    };
    // A single face can be named on the card itself, so it gets the field and the save button.
    // With three faces the card leads to the group for checking instead, and with none it can just
    // be excluded from recognition.
    const Case cases[] = {
        {0, false, {"Не распознавать"}},
        {1, false, {"Не распознавать", "Это не человек", "[Введите имя…]", "Сохранить имя"}},
        {3, false, {"Не распознавать", "Это не человек", "Открыть и проверить"}},
        {3,
         true,
         {"Не распознавать (disabled)", "Это не человек (disabled)", "Открыть и проверить (disabled)"}},
        {1,
         true,
         {"Не распознавать (disabled)", "Это не человек (disabled)", "[Введите имя…] (disabled)",
          "Сохранить имя (disabled)"}},
    };
    for (const Case &c : cases) {
        QList<Face> faces;
        for (qsizetype i = 0; i < c.faces; ++i)
            faces.append(face(i == 0 ? "f1" : "f2", "p1", "h3", 0));
        const CardContent content = PersonCardRules::content(
            {.person = person("h3", ""), .faces = faces, .unnamedList = true, .busy = c.busy}, 190, 190);
        EXPECT_EQ(controls(content), c.controls) << c.faces << c.busy;
        // Without a face there is no picture to click.
        EXPECT_EQ(content.find(CardAction::openPerson, Kind::picture) != nullptr, c.faces > 0);
        EXPECT_TRUE(content.find(QStringLiteral("Без имени")));
        EXPECT_TRUE(content.find(QStringLiteral("Лиц: ") + QString::number(c.faces)));
    }
}

TEST(PersonCardRulesTest, NamedPeopleOpenAndShowTheirProposals)
{
    Person anna = person("h1", "Анна");
    // The portrait is the second face, so a card that merely took the first one would show the
    // wrong path below.
    anna.portraitFace = text("f2");
    const QList<Face> faces = {face("f1", "p1", "h1", 1), face("f2", "p2", "h1", 1)};
    const CardContent content =
        PersonCardRules::content({.person = anna, .faces = faces, .pending = 3}, 190, 190);
    // A named person's card has no buttons; its badge and picture carry the action that opens the
    // person.
    EXPECT_TRUE(controls(content).isEmpty());
    const CardPart *badge = content.find(CardAction::openPerson, Kind::badge);
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->tooltip, QStringLiteral("Нужно подтвердить лиц: 3"));
    const CardPart *picture = content.find(CardAction::openPerson, Kind::picture);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->path, faces[1].thumb);
    // With no pending count in the state there is no badge at all, rather than one showing zero.
    EXPECT_FALSE(PersonCardRules::content({.person = anna, .faces = faces}, 190, 190)
                     .find(CardAction::openPerson, Kind::badge));
    EXPECT_EQ(PersonCardRules::pendingBadgeText(0), QString());
    // A negative count is treated like zero.
    EXPECT_EQ(PersonCardRules::pendingBadgeText(-2), QString());
}

TEST(PersonCardRulesTest, ThePortraitIsTheConfirmedChosenFaceElseTheFirst)
{
    Person anna = person("h1", "Анна");
    const QList<Face> faces = {face("f1", "p1", "h1", 1), face("f2", "p2", "h1", 0),
                               face("f3", "p3", "h1", 1)};
    struct Case
    {
        std::optional<const char *> chosen;
        std::optional<const char *> portrait;
    };
    // f3 is confirmed and is used. f2 belongs to the person but is unconfirmed, f9 is not among
    // the faces, and the last case chooses none, so these three fall back to f1.
    for (const Case &c : {Case{"f3", "f3"}, Case{"f2", "f1"}, Case{"f9", "f1"}, Case{std::nullopt, "f1"}}) {
        anna.portraitFace = c.chosen ? std::optional(text(*c.chosen)) : std::nullopt;
        EXPECT_EQ(PeopleSection::portrait(anna, faces)->id, text(*c.portrait));
    }
    // An empty list of faces yields no portrait, so a caller has to test the result before using
    // it.
    EXPECT_FALSE(PeopleSection::portrait(anna, {}));
}

TEST(IgnoredFaceRulesTest, ATileReturnsTheFaceOrMarksItAsNotAPerson)
{
    EXPECT_EQ(controls(IgnoredFaceRules::content(face("f1", "p1", "h1", 0, 1), false, 190, 190)),
              (QStringList{"Вернуть к распознаванию", "Это не человек"}));
    const CardContent busy = IgnoredFaceRules::content(face("f1", "p1", "h1", 0, 1), true, 190, 190);
    EXPECT_EQ(controls(busy),
              (QStringList{"Вернуть к распознаванию (disabled)", "Это не человек (disabled)"}));
    // A busy tile dims its picture as well as disabling the buttons.
    EXPECT_DOUBLE_EQ(busy.find(CardAction::openFace, Kind::picture)->opacity, 0.6);
}

TEST(PendingHeaderRulesTest, ShownForNamedPeopleWithFacesAwaitingAnAnswer)
{
    // One confirmed and one unconfirmed face: a single face awaiting an answer is enough to show
    // the header, provided the person has a name.
    const QList<Face> waiting = {face("f1", "p1", "h1", 1), face("f2", "p2", "h1", 0)};
    EXPECT_TRUE(PendingHeaderRules::shown(person("h1", "Анна"), waiting));
    EXPECT_FALSE(PendingHeaderRules::shown(person("h3", ""), waiting));
    EXPECT_FALSE(PendingHeaderRules::shown(person("h1", "Анна"), {face("f1", "p1", "h1", 1)}));
}

TEST(PendingHeaderRulesTest, ConfirmNeedsANameAndAnIdleStoreAndTheHeaderWrapsWhenNarrow)
{
    struct Case
    {
        const char *name;
        bool busy;
        QStringList controls;
    };
    // A name of blanks and line breaks counts as missing and blocks confirming, but rejecting
    // needs no name and stays enabled. A busy store disables both.
    for (const Case &c :
         {Case{" Анна ", false, {"Подтвердить отмеченные", "Отклонить все неподтверждённые"}},
          Case{" \n ", false, {"Подтвердить отмеченные (disabled)", "Отклонить все неподтверждённые"}},
          Case{"Анна",
               true,
               {"Подтвердить отмеченные (disabled)", "Отклонить все неподтверждённые (disabled)"}}})
        EXPECT_EQ(controls(PendingHeaderRules::content(2, c.busy, text(c.name), 2000)), c.controls) << c.name;

    const CardContent wide = PendingHeaderRules::content(2, false, text("Анна"), 2000);
    const CardContent narrow = PendingHeaderRules::content(2, false, text("Анна"), 300);
    EXPECT_TRUE(wide.find(QStringLiteral("Требуют подтверждения · 2")));
    const auto buttonTop = [](const CardContent &c) {
        return c.find(CardAction::confirmGroup, Kind::button)->rect.y;
    };
    // At 2000 points the button starts within the first 30 points; at 300 it moves to a lower row
    // and the header grows with it.
    EXPECT_LT(buttonTop(wide), 30);
    EXPECT_GT(buttonTop(narrow), 30);
    EXPECT_GT(narrow.height, wide.height);
}

} // namespace
