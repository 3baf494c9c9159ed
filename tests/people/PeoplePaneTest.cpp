#include "people/PeoplePane.h"

#include "kit/NameAutocomplete.h"
#include "people/CardGridView.h"
#include "people/PeopleAlphabetRail.h"
#include "support/MainWindowFixture.h"
#include "support/TypedText.h"
#include "support/WidgetTestApplication.h"
#include "window/WindowCommands.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <numeric>

namespace {

using namespace fixture;

class PeoplePaneTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Catalog catalog = sampleCatalog();
        catalog.people.append(person("h4", ""));
        catalog.faces.append(face("f6", "p1", "h4", 0, 1));
        store().setData(catalog);
        pane = std::make_unique<PeoplePane>(window());
        pane->resize(900, 700);
        pane->show();
        view().setTab(ContentView::peopleTab);
        settle();
    }
    void settle() { QCoreApplication::processEvents(); }
    // Gives the person the faces g00, g01, … on one photo and opens them.
    Catalog openWithFaces(const char *personID, int count, int confirmed)
    {
        Catalog catalog = store().data();
        for (int i = 0; i < count; ++i)
            catalog.faces.append(face(("g" + QByteArray::number(i).rightJustified(2, '0')).constData(), "p1",
                                      personID, confirmed));
        store().setData(catalog);
        view().setSelectedPerson(text(personID));
        settle();
        return catalog;
    }
    QPoint centreOf(CardGridView &grid, qsizetype index, CardAction action)
    {
        const ViewRect frame = grid.layout().frame(index);
        for (const CardPart &part : grid.contentOf(index).parts)
            if (part.action == action && part.kind != CardPart::Kind::field)
                return QPoint(
                    int(frame.x + part.rect.x + part.rect.width / 2),
                    int(frame.y + part.rect.y + part.rect.height / 2 - grid.verticalScrollBar()->value()));
        ADD_FAILURE() << "no such part";
        return {};
    }

    std::unique_ptr<PeoplePane> pane;
};

TEST_F(PeoplePaneTest, ThePageFollowsTheModeThePersonAndTheSearch)
{
    EXPECT_EQ(pane->page(), PeoplePanePage::peopleList);
    EXPECT_EQ(pane->peopleList().people().size(), 2); // Анна and Борис
    view().setSelectedPerson(text("h1"));
    settle();
    EXPECT_EQ(pane->page(), PeoplePanePage::personFaces);
    view().setSearch(text("бор"));
    settle();
    EXPECT_EQ(pane->page(), PeoplePanePage::peopleList);
    EXPECT_EQ(pane->peopleList().people().size(), 1);
    view().setPeopleMode(ContentView::ignoredMode);
    settle();
    EXPECT_EQ(pane->page(), PeoplePanePage::ignoredFaces);
    Catalog catalog = store().data();
    catalog.faces.removeLast();
    store().setData(catalog);
    settle();
    EXPECT_EQ(pane->page(), PeoplePanePage::noIgnoredFaces);
}

// A search on a person's page finds people by name; one that finds nobody says so, and where a file
// name or a caption is searched, instead of leaving an empty page where the person's faces were.
TEST_F(PeoplePaneTest, ASearchThatFindsNobodySaysWhyAndHowBack)
{
    view().setSelectedPerson(text("h1"));
    settle();
    ASSERT_EQ(pane->page(), PeoplePanePage::personFaces);
    view().setSearch(text("IMG_<b>1"));
    settle();
    EXPECT_EQ(pane->page(), PeoplePanePage::noPeopleFound);
    QLabel *hint = pane->nobodyFound();
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->textFormat(), Qt::PlainText);
    for (const char *words : {"«IMG_<b>1»", "только по именам", "«Фотографии»", "снова откроется «Анна»"})
        EXPECT_TRUE(hint->text().contains(text(words))) << words << " in " << hint->text().toStdString();

    // Without a person open the hint does not promise one.
    view().setSelectedPerson(std::nullopt);
    settle();
    EXPECT_EQ(pane->page(), PeoplePanePage::noPeopleFound);
    EXPECT_FALSE(pane->nobodyFound()->text().contains(text("снова откроется"))) << hint->text().toStdString();

    // A search that finds someone is the list; none at all is the person again.
    view().setSelectedPerson(text("h1"));
    view().setSearch(text("бор"));
    settle();
    EXPECT_EQ(pane->page(), PeoplePanePage::peopleList);
    view().setSearch(QString());
    settle();
    EXPECT_EQ(pane->page(), PeoplePanePage::personFaces);
}

// The rail's letters are those of the people the list holds whenever it shows, also when a person was
// renamed or removed while the list was away: behind the faces of another person (who stays open until
// the user goes back), the photos or the unnamed groups.
TEST_F(PeoplePaneTest, TheRailsLettersFollowPeopleChangedWhileTheListWasHidden)
{
    PeopleAlphabetRail &rail = *pane->rail();
    const auto enabledLetters = [&] {
        QStringList letters;
        for (const char *letter : {"А", "Б", "В", "Г", "Д"})
            if (rail.button(letter)->isEnabled())
                letters.append(letter);
        return letters;
    };
    ASSERT_EQ(enabledLetters(), (QStringList{"А", "Б"}));

    struct Hiding
    {
        const char *name;
        std::function<void()> hide;
        std::function<void()> show;
    };
    const QList<Hiding> hidings = {
        {"another person's faces", [&] { view().setSelectedPerson(text("h3")); },
         [&] { view().setSelectedPerson(std::nullopt); }},
        {"the photos", [&] { pane->hide(); }, [&] { pane->show(); }},
        {"the unnamed groups", [&] { view().setPeopleMode(ContentView::unnamedMode); },
         [&] { view().setPeopleMode(ContentView::allMode); }},
    };
    for (const Hiding &hiding : hidings) {
        SCOPED_TRACE(hiding.name);
        const Catalog before = store().data();
        hiding.hide();
        settle();
        ASSERT_FALSE(rail.isVisible());
        // Борис becomes Вера, and Анна goes.
        Catalog changed = before;
        changed.people[1].name = text("Вера");
        changed.people.removeFirst();
        store().setData(changed);
        settle();
        ASSERT_FALSE(rail.isVisible()) << "the list stays away until the user goes back";
        hiding.show();
        settle();
        ASSERT_EQ(pane->page(), PeoplePanePage::peopleList);
        EXPECT_TRUE(rail.isVisible());
        EXPECT_EQ(enabledLetters(), (QStringList{"В"}));
        store().setData(before);
        settle();
        EXPECT_EQ(enabledLetters(), (QStringList{"А", "Б"}));
    }
}

TEST_F(PeoplePaneTest, ClickingACardOpensThePersonAndTheFacesShowTheReviewHeader)
{
    CardGridView &people = *pane->peopleGrid();
    QTest::mouseClick(people.viewport(), Qt::LeftButton, {}, centreOf(people, 0, CardAction::openPerson));
    settle();
    EXPECT_EQ(view().selectedPerson(), text("h1"));
    ASSERT_EQ(pane->page(), PeoplePanePage::personFaces);
    // f1 confirmed, the header, f2 awaiting an answer.
    const PersonFacesSource &faces = pane->personFaces();
    ASSERT_EQ(faces.count(), 3);
    EXPECT_EQ(faces.headerIndex(), 1);
    EXPECT_EQ(faces.faceAt(2)->id, text("f2"));

    CardGridView &grid = *pane->facesGrid();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(grid, 2, CardAction::toggleTick));
    settle();
    EXPECT_EQ(view().excludedFaceIDs(), (QSet<QString>{text("f2")}));
    // The unticked face now has its name field; Return in it moves the face.
    ASSERT_TRUE(grid.field(2, CardAction::assignFace));
    QLineEdit *field = grid.field(2, CardAction::assignFace)->lineEdit();
    QTest::keyClicks(field, QStringLiteral(" Vera "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(sentCommands(), (QList<QStringList>{{"assign", "f2", "Vera"}}));
}

TEST_F(PeoplePaneTest, ANameTypedOnAFaceCardSurvivesScrollingAndIsForgottenWithThePerson)
{
    Catalog catalog = openWithFaces("h1", 40, 0);
    // The first card's face, unticked so that its name field shows.
    const QString typedOn = pane->personFaces().faceAt(0)->id;
    view().setExcludedFaceIDs({typedOn});
    settle();
    CardGridView &grid = *pane->facesGrid();
    const auto indexOf = [&](const QString &id) {
        for (qsizetype i = 0; i < pane->personFaces().count(); ++i)
            if (const auto face = pane->personFaces().faceAt(i); face && face->id == id)
                return i;
        return qsizetype(-1);
    };
    const qsizetype card = indexOf(typedOn);
    ASSERT_TRUE(grid.field(card, CardAction::assignFace));
    typeText(grid.field(card, CardAction::assignFace)->lineEdit(), QStringLiteral("Ве"));
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    settle();
    ASSERT_FALSE(grid.field(card, CardAction::assignFace));
    // The catalog changes meanwhile: the face is proposed for someone, and its card drawn anew.
    catalog = store().data();
    for (Face &face : catalog.faces)
        if (face.id == typedOn)
            face.suggestedPerson = text("h2");
    store().setData(catalog);
    settle();
    grid.verticalScrollBar()->setValue(0);
    settle();
    ASSERT_TRUE(grid.field(indexOf(typedOn), CardAction::assignFace));
    EXPECT_EQ(grid.field(indexOf(typedOn), CardAction::assignFace)->text(), QStringLiteral("Ве"));

    view().setSelectedPerson(text("h2"));
    settle();
    view().setSelectedPerson(text("h1"));
    settle();
    view().setExcludedFaceIDs({typedOn});
    settle();
    ASSERT_TRUE(grid.field(indexOf(typedOn), CardAction::assignFace));
    EXPECT_EQ(grid.field(indexOf(typedOn), CardAction::assignFace)->text(), QString());
}

TEST_F(PeoplePaneTest, ANameTypedForAFaceIsGoneOnceTheFaceIsTickedAgain)
{
    openWithFaces("h1", 3, 0);
    const QString face = pane->personFaces().faceAt(0)->id;
    CardGridView &grid = *pane->facesGrid();
    view().setExcludedFaceIDs({face});
    settle();
    ASSERT_TRUE(grid.field(0, CardAction::assignFace));
    typeText(grid.field(0, CardAction::assignFace)->lineEdit(), QStringLiteral("Ве"));
    view().setExcludedFaceIDs({});
    settle();
    EXPECT_FALSE(grid.field(0, CardAction::assignFace));
    view().setExcludedFaceIDs({face});
    settle();
    ASSERT_TRUE(grid.field(0, CardAction::assignFace));
    EXPECT_EQ(grid.field(0, CardAction::assignFace)->text(), QString());
}

// A card's name list floats over the cards below. It goes with its card as the grid scrolls or the pane
// changes size, and away while the card's field is cut off, so a name picked there is always for the
// face of that card, never for a card it was left over.
TEST_F(PeoplePaneTest, ACardsNameListFollowsItsCardAndGoesWhileTheFieldIsCutOff)
{
    openWithFaces("h1", 40, 0);
    view().setExcludedFaceIDs({pane->personFaces().faceAt(0)->id});
    settle();
    CardGridView &grid = *pane->facesGrid();
    NameAutocomplete *field = grid.field(0, CardAction::assignFace);
    ASSERT_TRUE(field);
    QApplication::setActiveWindow(pane.get());
    field->lineEdit()->setFocus();
    typeText(field->lineEdit(), QStringLiteral("Ан"));
    const auto underItsField = [&] {
        const QListWidget *list = field->list();
        return list && list->geometry().topLeft() == field->mapTo(list->parentWidget(), QPoint(0, 36));
    };
    ASSERT_TRUE(underItsField());

    grid.verticalScrollBar()->setValue(30);
    settle();
    EXPECT_TRUE(underItsField());
    pane->resize(700, 640);
    settle();
    EXPECT_TRUE(underItsField());

    // Scrolled until the field's top is cut off: no list; back in view, the list again.
    const int fieldTop = field->mapTo(grid.viewport(), QPoint(0, 0)).y() + grid.verticalScrollBar()->value();
    grid.verticalScrollBar()->setValue(fieldTop + 4);
    settle();
    ASSERT_EQ(grid.field(0, CardAction::assignFace), field);
    EXPECT_FALSE(field->list());
    grid.verticalScrollBar()->setValue(0);
    settle();
    EXPECT_TRUE(underItsField());
}

TEST_F(PeoplePaneTest, AOneFaceGroupIsNamedInPlaceFromTheUnnamedList)
{
    view().setPeopleMode(ContentView::unnamedMode);
    settle();
    CardGridView &grid = *pane->peopleGrid();
    ASSERT_EQ(pane->peopleList().people().size(), 1);
    ASSERT_TRUE(grid.field(0, CardAction::assignSingle));
    QLineEdit *field = grid.field(0, CardAction::assignSingle)->lineEdit();
    // The button waits for a name.
    grid.click(0, CardAction::assignSingle);
    QTest::keyClicks(field, QStringLiteral("Vera"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(grid, 0, CardAction::assignSingle));
    EXPECT_EQ(sentCommands(), (QList<QStringList>{{"assign-single", "h3", "f4", "Vera"}}));
}

// A merge keeps the survivor's id; its faces view still starts from the top, as for any opened
// person, while a plain change of the catalog keeps the place the user scrolled to.
TEST_F(PeoplePaneTest, TheSurvivorOfAMergeOpensAtTheTopOfItsFaces)
{
    Catalog catalog = openWithFaces("h1", 24, 1);
    CardGridView &grid = *pane->facesGrid();
    const int opened = grid.verticalScrollBar()->value();
    const int bottom = grid.verticalScrollBar()->maximum();
    ASSERT_GT(bottom, opened);
    grid.verticalScrollBar()->setValue(bottom);
    catalog.faces.append(face("g99", "p1", "h1", 1));
    store().setData(catalog);
    settle();
    EXPECT_EQ(grid.verticalScrollBar()->value(), bottom);

    window().commands().mergeSaved(QStringLiteral("h1"));
    settle();
    EXPECT_EQ(pane->page(), PeoplePanePage::personFaces);
    EXPECT_EQ(grid.verticalScrollBar()->value(), opened);
}

TEST_F(PeoplePaneTest, TheKeyboardWalksAndPressesTheCardsButtons)
{
    view().setPeopleMode(ContentView::ignoredMode);
    settle();
    CardGridView &grid = *pane->ignoredGrid();
    grid.setFocus();
    // The thumbnail, then "Вернуть к распознаванию".
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(sentCommands(), (QList<QStringList>{{"unignore", "f6"}}));
}

TEST_F(PeoplePaneTest, TheKeyboardWalkGoesOnPastTheCardsInViewAndScrollsToThem)
{
    Catalog catalog = store().data();
    for (int i = 0; i < 40; ++i)
        catalog.faces.append(
            face(("g" + QByteArray::number(i).rightJustified(2, '0')).constData(), "p1", "h4", 0, 1));
    store().setData(catalog);
    view().setPeopleMode(ContentView::ignoredMode);
    settle();
    CardGridView &grid = *pane->ignoredGrid();
    grid.setFocus();
    ASSERT_GT(grid.layout().count(), 30);
    const auto inView = [&](qsizetype index) {
        const ViewRect frame = grid.layout().frame(index);
        const double top = grid.verticalScrollBar()->value();
        return frame.y >= top && frame.y + frame.height <= top + grid.viewport()->height();
    };
    ASSERT_FALSE(inView(30));
    // Three buttons a card (the thumbnail, "Вернуть к распознаванию", "Это не человек"): card 30's
    // second is the 92nd. Card 0 holds f6, so card 30 holds g29.
    for (int i = 0; i < 92; ++i)
        QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_TRUE(inView(30));
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(sentCommands(), (QList<QStringList>{{"unignore", "g29"}}));
    for (int i = 0; i < 92; ++i)
        QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
}

TEST_F(PeoplePaneTest, TheKeyboardWalkThroughAPersonsFacesShowsEveryCardItReachesBelowThePinnedHeader)
{
    Catalog catalog = store().data();
    for (int i = 0; i < 24; ++i)
        catalog.faces.append(
            face(("g" + QByteArray::number(i).rightJustified(2, '0')).constData(), "p1", "h1", i % 2));
    store().setData(catalog);
    view().setSelectedPerson(text("h1"));
    settle();
    CardGridView &grid = *pane->facesGrid();
    const qsizetype header = *pane->personFaces().headerIndex();
    grid.setFocus();
    // Shown when below the pinned header (if that is pinned) and inside the viewport.
    const auto shown = [&](qsizetype index) {
        const ViewRect frame = grid.layout().frame(index);
        const double top = grid.verticalScrollBar()->value();
        const ViewRect headerFrame = grid.layout().frame(header);
        const double cover = index > header && headerFrame.y < top ? headerFrame.height : 0;
        return frame.y >= top + cover && frame.y + frame.height <= top + grid.viewport()->height();
    };
    QList<qsizetype> reached;
    for (int step = 0; step < 200 && reached.size() < grid.layout().count(); ++step) {
        QTest::keyClick(&grid, Qt::Key_Down);
        const qsizetype item = grid.focusedItem().value_or(-1);
        ASSERT_TRUE(shown(item)) << "card " << item << " at step " << step;
        if (reached.isEmpty() || reached.last() != item)
            reached.append(item);
    }
    QList<qsizetype> all(grid.layout().count());
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(reached, all);
    for (int step = 0; step < 200 && grid.focusedItem() != 0; ++step) {
        QTest::keyClick(&grid, Qt::Key_Up);
        ASSERT_TRUE(shown(grid.focusedItem().value_or(-1)));
    }
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
}

TEST_F(PeoplePaneTest, ACardsMenuIsThePersonMenuOnThePeopleListAndTheFaceMenuOnAPersonsFaces)
{
    auto titles = [](const QList<ContextMenuEntry> &entries) {
        QStringList result;
        for (const ContextMenuEntry &entry : entries)
            result.append(entry.title);
        return result;
    };
    const QList<ContextMenuEntry> named = pane->peopleList().menu(0);
    EXPECT_EQ(titles(named),
              (QStringList{QStringLiteral("Добавить в альбом людей…"), QStringLiteral("Переименовать…"),
                           QStringLiteral("Объединить группы…"), QString(), QStringLiteral("Удалить…")}));
    named[1].action();
    ASSERT_TRUE(view().editPerson());
    EXPECT_EQ(view().editPerson()->id, text("h1"));

    view().setPeopleMode(ContentView::unnamedMode);
    settle();
    EXPECT_FALSE(titles(pane->peopleList().menu(0)).contains(QStringLiteral("Добавить в альбом людей…")));

    view().setPeopleMode(ContentView::allMode);
    view().setSelectedPerson(text("h1"));
    settle();
    const QList<ContextMenuEntry> face = pane->personFaces().menu(0);
    ASSERT_EQ(titles(face).last(), QStringLiteral("Не распознавать это лицо"));
    face.last().action();
    EXPECT_EQ(sentCommands(), (QList<QStringList>{{"ignore", "f1"}}));
}

} // namespace
