#include "EndToEndStore.h"
#include "WindowSettling.h"
#include "details/PhotoInspector.h"
#include "grid/PhotosPane.h"
#include "kit/ElidedLineLabel.h"
#include "kit/NameAutocomplete.h"
#include "mainwindow/HeadingPanel.h"
#include "mainwindow/MainWindowContent.h"
#include "mainwindow/SheetHost.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/TopBar.h"
#include "people/CardColumn.h"
#include "people/CardGridView.h"
#include "people/CardText.h"
#include "people/MergePeopleSheet.h"
#include "people/PeoplePane.h"
#include "people/RenamePersonSheet.h"
#include "platform/SettingsSuite.h"
#include "sidebar/PeopleAlbumEditor.h"
#include "sidebar/SidebarList.h"
#include "sidebar/SidebarView.h"
#include "support/ManualTimerSource.h"
#include "support/QtPrinters.h"
#include "support/TypedText.h"
#include "support/WidgetTestApplication.h"
#include "viewer/FaceBoxFocus.h"
#include "viewer/FaceDrawingOverlay.h"
#include "viewer/FaceNameEditor.h"
#include "viewer/ManualFaceEditor.h"
#include "viewer/PhotoCanvas.h"
#include "viewer/PhotoPreviewView.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString samples = u"/usr/lib/python3/dist-packages/skimage/data"_s;

// Photos of two people made from python3-skimage's portraits: one face each, the astronaut's five
// grouped together, the cameraman's three together.
const QStringList annaPhotos = {u"astronaut.jpg"_s, u"bright.jpg"_s, u"mirror.jpg"_s, u"small.jpg"_s,
                                u"wide.jpg"_s};
const QStringList borisPhotos = {u"camera.jpg"_s, u"camera-mirror.jpg"_s, u"camera-small.jpg"_s};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// How a copy differs from the sample portrait.
enum class Variant
{
    Same,
    Mirrored,
    Smaller,
    Brighter,
    Wider
};

QImage variant(const QImage &sample, Variant kind)
{
    switch (kind) {
    case Variant::Same:
        return sample;
    case Variant::Mirrored:
        return sample.mirrored(true, false);
    case Variant::Smaller:
        return sample.scaledToWidth(sample.width() * 7 / 10, Qt::SmoothTransformation);
    case Variant::Brighter: {
        QImage image = sample;
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb(qMin(255, qRed(line[x]) + 30), qMin(255, qGreen(line[x]) + 30),
                               qMin(255, qBlue(line[x]) + 30));
        }
        return image;
    }
    case Variant::Wider: {
        // On a wider canvas, as a photo taken further away.
        QImage image(sample.width() * 3 / 2, sample.height(), QImage::Format_RGB32);
        image.fill(qRgb(90, 110, 130));
        for (int y = 0; y < sample.height(); ++y)
            std::copy_n(reinterpret_cast<const QRgb *>(sample.constScanLine(y)), sample.width(),
                        reinterpret_cast<QRgb *>(image.scanLine(y)) + sample.width() / 4);
        return image;
    }
    }
    return sample;
}

bool writeVariants(const QString &folder, const QString &sample,
                   const QList<std::pair<QString, Variant>> &copies)
{
    const QImage source(samples + sample);
    if (source.isNull() || !QDir().mkpath(folder))
        return false;
    const QImage colour = source.convertToFormat(QImage::Format_RGB32);
    for (const auto &[name, kind] : copies) {
        if (!variant(colour, kind).save(QDir(folder).filePath(name), "JPEG", 92))
            return false;
    }
    return true;
}

// One scanned catalog for the whole suite, its faces found once: each test works on a copy.
struct SharedCatalog
{
    QTemporaryDir folder;
    QString photos() const { return QDir(folder.path()).filePath(u"Портреты"_s); }
    QString catalog() const { return QDir(folder.path()).filePath(u"catalog"_s); }
    bool ready = false;
};

// Kept until the program ends, for every test of the suite.
std::unique_ptr<SharedCatalog> shared;

// A message box's button by its text.
QAbstractButton *buttonOf(QMessageBox *box, const QString &text)
{
    if (box)
        for (QAbstractButton *button : box->buttons())
            if (button->text() == text)
                return button;
    return nullptr;
}

// The whole window over a copy of the shared catalog, with the store's timers in the test's hand.
// Every decision is taken as the user takes it: a card's button or field in the people pane, the
// heading's naming row, a sidebar or card menu and the sheet it opens, the viewer's naming form. After
// a decision the test lets the time pass after which the store refreshes the proposals itself, and
// then reads what the window shows.
class PeopleEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        findFaces = true;
        timers = &manualTimers;
        EndToEndStore::SetUp();
        if (HasFatalFailure())
            return;
        // The sample portraits come from a package that scripts/setup installs; a machine without it
        // cannot run these tests, which is not a fault of the program.
        if (QImage(samples + u"/astronaut.png"_s).isNull() || QImage(samples + u"/camera.png"_s).isNull())
            GTEST_SKIP() << "python3-skimage's sample photos are missing from " << samples.toStdString();
        if (!shared) {
            shared = std::make_unique<SharedCatalog>();
            ASSERT_NO_FATAL_FAILURE(scanSharedCatalog());
        }
        ASSERT_TRUE(shared->ready) << "the shared catalog could not be made";
        ASSERT_TRUE(QFile::copy(QDir(shared->catalog()).filePath(u"catalog.sqlite"_s),
                                QDir(catalogFolder()).filePath(u"catalog.sqlite"_s)));
        content = std::make_unique<MainWindowContent>(store(), suite(u"standard"_s), suite(u"run"_s),
                                                      WindowServices());
        content->resize(1280, 860);
        content->show();
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_EQ(errorText(), "");
        ASSERT_EQ(store().data().faces.size(), annaPhotos.size() + borisPhotos.size());
        pane = content->findChild<PeoplePane *>();
        ASSERT_TRUE(pane);
    }
    void TearDown() override
    {
        content.reset();
        EndToEndStore::TearDown();
    }

    void scanSharedCatalog()
    {
        ASSERT_TRUE(writeVariants(shared->photos(), u"/astronaut.png"_s,
                                  {{annaPhotos[0], Variant::Same},
                                   {annaPhotos[1], Variant::Brighter},
                                   {annaPhotos[2], Variant::Mirrored},
                                   {annaPhotos[3], Variant::Smaller},
                                   {annaPhotos[4], Variant::Wider}}));
        ASSERT_TRUE(writeVariants(shared->photos(), u"/camera.png"_s,
                                  {{borisPhotos[0], Variant::Same},
                                   {borisPhotos[1], Variant::Mirrored},
                                   {borisPhotos[2], Variant::Smaller}}));
        ASSERT_TRUE(QDir().mkpath(shared->catalog()));
        const std::unique_ptr<Store> scanning = storeOn(shared->catalog());
        scanning->runIDs(u"scan-folders"_s, {shared->photos()});
        // Starting the face helpers and finding faces takes long on a busy machine.
        ASSERT_TRUE(waitStoreIdle(*scanning, 600000));
        ASSERT_EQ(scanning->error(), std::nullopt);
        ASSERT_EQ(scanning->data().faces.size(), annaPhotos.size() + borisPhotos.size());
        shared->ready = true;
    }

    SettingsSuite suite(const QString &name)
    {
        return std::move(*SettingsSuite::open(name, scratch(u"window"_s)));
    }

    // Everything the last action started has ended and the window shows its result. Showing an
    // answer may start the next command (the inspector reads the photo's metadata), so this waits
    // for that as well.
    void settle() { ASSERT_TRUE(settleWindow(store(), *content)) << "the store never stayed idle"; }
    // The user leaves the window alone after a decision: the store's own refresh of the proposals
    // comes due, runs and its answer is shown. A command of the window that meets the refresh (the
    // inspector reading the photo the new catalog shows) stops it and has it scheduled again, so the
    // time passes until the proposals are fresh, however the two met.
    void waitForProposals()
    {
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_TRUE(store().suggestionsRefreshScheduled()) << "no refresh of the proposals was scheduled";
        const QDeadlineTimer deadline(600000);
        while (store().suggestionsNeedRefresh() || store().suggestionsRefreshScheduled()) {
            ASSERT_FALSE(deadline.hasExpired()) << "the proposals were never refreshed";
            manualTimers.advance(StoreSetup().suggestionsRefreshDelay);
            ASSERT_NO_FATAL_FAILURE(settle());
        }
        ASSERT_EQ(errorText(), "");
    }
    // What the status bar says.
    QString statusLine() const { return content->statusBar()->statusLabel()->fullText(); }

    // The sidebar's navigation row with that title, clicked.
    void navigate(const QString &title)
    {
        SidebarList *rows = content->sidebar()->navigationList();
        for (int i = 0; i < rows->rows().size(); ++i)
            if (rows->rows()[i].title == title) {
                rows->activate(i);
                ASSERT_NO_FATAL_FAILURE(settle());
                return;
            }
        FAIL() << "no navigation row " << title.toStdString();
    }
    // "title count" for each row of the sidebar's list, with the waiting faces when it shows them.
    static QStringList rowsOf(const SidebarList *list)
    {
        QStringList shown;
        for (const SidebarRow &row : list->rows())
            shown.append(row.title + u' ' + QString::number(row.count) +
                         (row.pending ? u" (+"_s + QString::number(row.pending) + u')' : QString()));
        return shown;
    }
    QStringList navigationRows() { return rowsOf(content->sidebar()->navigationList()); }
    // Triggers the entry of a sidebar row's menu.
    void sidebarMenu(SidebarList *list, const QString &row, const QString &entry)
    {
        for (int i = 0; i < list->rows().size(); ++i) {
            if (list->rows()[i].title != row)
                continue;
            QMenu menu;
            content->sidebar()->fillMenu(menu, list, i);
            for (QAction *action : menu.actions())
                if (action->text() == entry && action->isEnabled()) {
                    action->trigger();
                    ASSERT_NO_FATAL_FAILURE(settle());
                    return;
                }
            FAIL() << "no entry " << entry.toStdString() << " in the menu of " << row.toStdString();
        }
        FAIL() << "no sidebar row " << row.toStdString();
    }

    // The people list as its cards show it: name, number of faces and the badge of waiting faces.
    QStringList peopleCards()
    {
        settle();
        QStringList cards;
        CardGridView &grid = *pane->peopleGrid();
        for (qsizetype i = 0; i < pane->peopleList().count(); ++i) {
            QStringList texts;
            for (const CardPart &part : grid.contentOf(i).parts)
                if (part.kind == CardPart::Kind::title || part.kind == CardPart::Kind::caption)
                    texts.append(part.text);
                else if (part.kind == CardPart::Kind::badge)
                    texts.append(part.accessibleName);
            cards.append(texts.join(u" · "_s));
        }
        return cards;
    }
    // The card of the person with that name in the people list.
    qsizetype cardOf(const QString &name)
    {
        const QList<Person> &people = pane->peopleList().people();
        for (qsizetype i = 0; i < people.size(); ++i)
            if (people[i].name == name)
                return i;
        ADD_FAILURE() << "no card of " << name.toStdString() << " in "
                      << peopleCards().join(u"; "_s).toStdString();
        return -1;
    }
    // The card of the group without a name that holds the face on that photo, in the unnamed list.
    qsizetype groupCardOf(const QString &rel)
    {
        const QList<Person> &people = pane->peopleList().people();
        for (qsizetype i = 0; i < people.size(); ++i)
            for (const Face &face : store().index().faceTables().ownerFaces().value(people[i].id))
                if (photoById(face.photo)->rel == rel)
                    return i;
        ADD_FAILURE() << "no group shows " << rel.toStdString();
        return -1;
    }
    // The photos of each group the unnamed list shows.
    QList<QStringList> unnamedGroups()
    {
        settle();
        QList<QStringList> groups;
        for (const Person &person : pane->peopleList().people()) {
            QStringList rels;
            for (const Face &face : store().index().faceTables().ownerFaces().value(person.id))
                rels.append(photoById(face.photo)->rel);
            groups.append(sorted(rels));
        }
        std::sort(groups.begin(), groups.end());
        return groups;
    }
    // Clicks a part of a card, scrolled into view first, as the user would.
    void click(CardGridView &grid, qsizetype index, CardAction action)
    {
        ASSERT_GE(index, 0);
        grid.scrollToItem(index);
        QCoreApplication::processEvents();
        bool offered = false;
        for (const CardPart &part : grid.contentOf(index).parts)
            offered =
                offered || (part.action == action && part.kind != CardPart::Kind::field && part.enabled);
        ASSERT_TRUE(offered) << "the card offers no enabled part for that action";
        grid.click(index, action);
        ASSERT_NO_FATAL_FAILURE(settle());
    }
    // Types a name into a card's field and presses the button beside it.
    void nameOnCard(CardGridView &grid, qsizetype index, CardAction action, const QString &name)
    {
        ASSERT_GE(index, 0);
        grid.scrollToItem(index);
        QCoreApplication::processEvents();
        NameAutocomplete *field = grid.field(index, action);
        ASSERT_TRUE(field) << "the card shows no name field";
        typeText(field->lineEdit(), name);
        ASSERT_NO_FATAL_FAILURE(click(grid, index, action));
    }

    // The open person's page: the face card showing that photo's file name.
    qsizetype faceCardOf(const QString &rel)
    {
        settle();
        const PersonFacesSource &faces = pane->personFaces();
        for (qsizetype i = 0; i < faces.count(); ++i)
            if (const auto face = faces.faceAt(i); face && photoById(face->photo)->rel == rel)
                return i;
        ADD_FAILURE() << "no face card of " << rel.toStdString();
        return -1;
    }
    // The photos of the open person's faces before the header of the waiting faces (confirmed) or
    // after it (waiting for an answer), and the header's title.
    QStringList pageSection(bool waiting)
    {
        settle();
        EXPECT_EQ(pane->page(), PeoplePanePage::personFaces);
        const PersonFacesSource &faces = pane->personFaces();
        const qsizetype header = faces.headerIndex().value_or(faces.count());
        QStringList rels;
        for (qsizetype i = waiting ? header + 1 : 0; i < (waiting ? faces.count() : header); ++i)
            rels.append(photoById(faces.faceAt(i)->photo)->rel);
        return sorted(rels);
    }
    QStringList confirmedOnPage() { return pageSection(false); }
    QStringList waitingOnPage() { return pageSection(true); }
    QString headerOnPage()
    {
        settle();
        const auto header = pane->personFaces().headerIndex();
        if (!header)
            return {};
        const CardContent card = pane->facesGrid()->contentOf(*header);
        const CardPart *title = card.find(CardAction::none, CardPart::Kind::title);
        return title ? title->text : QString();
    }
    // The question a waiting face's card asks, "Это Анна?", or nothing.
    QString questionOn(const QString &rel)
    {
        const qsizetype card = faceCardOf(rel);
        if (card < 0)
            return {};
        const CardPart *question =
            pane->facesGrid()->contentOf(card).find(CardAction::none, CardPart::Kind::question);
        return question ? question->text : QString();
    }

    // Opens the person of that name from the people list.
    void openPerson(const QString &name)
    {
        navigate(u"Люди"_s);
        ASSERT_NO_FATAL_FAILURE(click(*pane->peopleGrid(), cardOf(name), CardAction::openPerson));
        ASSERT_EQ(pane->page(), PeoplePanePage::personFaces);
    }
    // Opens the unnamed group holding the face on that photo from the unnamed list.
    void openGroupOf(const QString &rel)
    {
        navigate(u"Люди без имени"_s);
        ASSERT_NO_FATAL_FAILURE(click(*pane->peopleGrid(), groupCardOf(rel), CardAction::openPerson));
        ASSERT_EQ(pane->page(), PeoplePanePage::personFaces);
    }

    // The photo of the open person's face card opened in the viewer, the face's box clicked and, in
    // the naming form that opens, `typed` typed and the button pressed; then the viewer is left.
    void decideInViewer(const QString &rel, const QString &button, const QString &typed = {})
    {
        ASSERT_NO_FATAL_FAILURE(click(*pane->facesGrid(), faceCardOf(rel), CardAction::openPhoto));
        viewer = qobject_cast<PhotoPreviewView *>(content->photosPane()->viewer());
        ASSERT_TRUE(viewer) << "no viewer opened for " << rel.toStdString();
        const QString faceID = faceOn(rel).id;
        ASSERT_TRUE(waitUntil([&] { return viewer->canvas()->faceBoxes()->box(faceID) != nullptr; }))
            << "the viewer shows no box for the face on " << rel.toStdString();
        viewer->canvas()->faceBoxes()->box(faceID)->click();
        QCoreApplication::processEvents();
        FaceNameEditor *form = viewer->namingForm();
        ASSERT_TRUE(form);
        if (!typed.isEmpty())
            typeText(form->nameField()->lineEdit(), typed);
        QPushButton *pressed = form->button(button);
        ASSERT_TRUE(pressed && pressed->isVisible() && pressed->isEnabled()) << button.toStdString();
        pressed->click();
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_NO_FATAL_FAILURE(closeViewer());
    }
    // The photo of that file name chosen among all photos, the inspector's "Добавить лицо", a drag on
    // the viewer's drawing overlay over `area` (fractions of the picture) and `name` saved in the sheet
    // the drag opens; then the viewer is left. `dragged` gets the box the drag made.
    void drawFaceInViewer(const QString &rel, const QRectF &area, const QString &name,
                          QList<double> *dragged = nullptr)
    {
        navigate(u"Все фотографии"_s);
        content->controller().photos().selectPhoto(*photo(rel));
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_NO_FATAL_FAILURE(clickInInspector(u"Добавить лицо"_s));
        viewer = qobject_cast<PhotoPreviewView *>(content->photosPane()->viewer());
        ASSERT_TRUE(viewer);
        ASSERT_TRUE(waitUntil([&] { return viewer->model().originalAvailable(); }));
        ASSERT_NO_FATAL_FAILURE(settle());
        FaceDrawingOverlay *overlay = viewer->canvas()->drawingOverlay();
        ASSERT_TRUE(overlay && overlay->isVisible());
        const QRectF picture = viewer->canvas()->pictureRect();
        const QPoint from =
            (picture.topLeft() + QPointF(area.x() * picture.width(), area.y() * picture.height())).toPoint();
        const QPoint to =
            from + QPoint(int(area.width() * picture.width()), int(area.height() * picture.height()));
        QTest::mousePress(overlay, Qt::LeftButton, {}, from);
        QTest::mouseMove(overlay, to);
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, to);
        ASSERT_NO_FATAL_FAILURE(settle());
        if (dragged)
            *dragged = {(from.x() - picture.x()) / picture.width(),
                        (from.y() - picture.y()) / picture.height(), (to.x() - from.x()) / picture.width(),
                        (to.y() - from.y()) / picture.height()};
        ManualFaceEditor *drawn = nullptr;
        for (QDialog *dialog : viewer->findChildren<QDialog *>())
            if (ManualFaceEditor *editor = ManualFaceEditor::of(*dialog); editor && dialog->isVisible())
                drawn = editor;
        ASSERT_TRUE(drawn);
        typeText(drawn->nameField()->lineEdit(), name);
        drawn->saveButton()->click();
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_EQ(errorText(), "");
        ASSERT_NO_FATAL_FAILURE(closeViewer());
    }
    // The viewer as the user leaves it for the people section again.
    void closeViewer()
    {
        if (content->photosPane()->viewer())
            content->controller().photos().closeInlinePreview();
        ASSERT_NO_FATAL_FAILURE(settle());
    }

    // The one face on the photo of that file name.
    Face faceOn(const QString &rel)
    {
        for (const Face &face : store().data().faces)
            if (photoById(face.photo)->rel == rel)
                return face;
        ADD_FAILURE() << "no face on " << rel.toStdString();
        return {};
    }
    // The named people of a catalog with the photos of their confirmed faces, "Анна: a.jpg, b.jpg".
    static QStringList namedPeople(const Store &shown)
    {
        QStringList people;
        for (const Person &person : shown.data().people) {
            if (person.name.isEmpty())
                continue;
            QStringList rels;
            for (const Face &face : shown.data().faces)
                if (face.person == person.id && face.confirmed == 1)
                    for (const Photo &photo : shown.data().photos)
                        if (photo.id == face.photo)
                            rels.append(photo.rel);
            people.append(person.name + u": "_s + sorted(rels).join(u", "_s));
        }
        return sorted(people);
    }
    // The same after a restart of the program.
    QStringList namedPeopleAfterRestart()
    {
        const std::unique_ptr<Store> restarted = restartedStore();
        restarted->startup();
        EXPECT_TRUE(waitStoreIdle(*restarted, 60000));
        return namedPeople(*restarted);
    }

    // The photos of the faces the page of faces kept out of recognition shows, by their pictures.
    QStringList ignoredPage()
    {
        settle();
        if (pane->page() != PeoplePanePage::ignoredFaces)
            return {};
        QStringList rels;
        CardGridView &grid = *pane->ignoredGrid();
        for (qsizetype i = 0; i < grid.layout().count(); ++i) {
            const CardPart *picture = grid.contentOf(i).find(CardAction::openFace, CardPart::Kind::picture);
            for (const Face &face : store().data().faces)
                if (picture && face.thumb == picture->path)
                    rels.append(photoById(face.photo)->rel);
        }
        return sorted(rels);
    }
    // The portrait a person's card in the people list shows.
    QString portraitOnCard(const QString &name)
    {
        const qsizetype card = cardOf(name);
        if (card < 0)
            return {};
        const CardPart *picture =
            pane->peopleGrid()->contentOf(card).find(CardAction::openPerson, CardPart::Kind::picture);
        return picture ? picture->path : QString();
    }
    // Runs the entry of a card's context menu, as a click can: only when it is enabled.
    static void cardMenu(const QList<ContextMenuEntry> &entries, const QString &title)
    {
        for (const ContextMenuEntry &entry : entries)
            if (entry.title == title) {
                if (!entry.enabled) {
                    ADD_FAILURE() << "menu entry " << title.toStdString() << " is disabled";
                    return;
                }
                entry.action();
                return;
            }
        ADD_FAILURE() << "no menu entry " << title.toStdString();
    }
    // The sheet the window shows for that field, once it is open.
    template <typename Content> Content *openSheet(WindowSheets::Sheet sheet)
    {
        settle();
        QDialog *dialog = content->sheets()->openSheet(sheet);
        return dialog ? dialog->findChild<Content *>() : nullptr;
    }
    // Answers the window's confirmation with the button of that text.
    void confirm(WindowDialogs::Confirmation which, const QString &button)
    {
        ASSERT_NO_FATAL_FAILURE(settle());
        QAbstractButton *chosen = buttonOf(content->sheets()->openConfirmation(which), button);
        ASSERT_TRUE(chosen) << "no confirmation with " << button.toStdString();
        chosen->click();
        ASSERT_NO_FATAL_FAILURE(settle());
    }
    // Clicks the inspector's button of that text, which must be shown and enabled.
    void clickInInspector(const QString &text)
    {
        if (!content->inspector()) {
            content->topBar()->inspectorButton()->click();
            ASSERT_NO_FATAL_FAILURE(settle());
        }
        ASSERT_TRUE(content->inspector());
        QPushButton *chosen = nullptr;
        for (QPushButton *button : content->inspector()->findChildren<QPushButton *>())
            if (button->text() == text && button->isVisible() && button->isEnabled())
                chosen = button;
        ASSERT_TRUE(chosen) << "the inspector offers no " << text.toStdString();
        chosen->click();
        ASSERT_NO_FATAL_FAILURE(settle());
    }
    // Names the whole unnamed group holding the face on that photo in the heading.
    void nameGroup(const QString &rel, const QString &name)
    {
        ASSERT_NO_FATAL_FAILURE(openGroupOf(rel));
        typeText(content->heading()->nameField()->lineEdit(), name);
        QPushButton *confirm = content->heading()->button(u"Подтвердить отмеченные"_s);
        ASSERT_TRUE(confirm && confirm->isEnabled());
        confirm->click();
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_EQ(errorText(), "");
    }

    ManualTimerSource manualTimers;
    std::unique_ptr<MainWindowContent> content;
    PeoplePane *pane = nullptr;
    PhotoPreviewView *viewer = nullptr;
};

} // namespace

// A group named in the heading with two of its faces unticked: they go back to the groups without a
// name together, and the proposals the store then makes never offer her for them.
TEST_F(PeopleEndToEndTest, FacesUntickedWhileNamingAGroupLeaveThePersonAndAreNotProposedForThem)
{
    EXPECT_EQ(navigationRows(), (QStringList{u"Все фотографии 8"_s, u"Люди 0"_s, u"Люди без имени 2"_s,
                                             u"Подтвердить имена 0"_s, u"Не распознавать 0"_s}));
    openGroupOf(u"astronaut.jpg"_s);
    EXPECT_EQ(confirmedOnPage(), sorted(annaPhotos));
    for (const QString &rel : {u"bright.jpg"_s, u"small.jpg"_s})
        ASSERT_NO_FATAL_FAILURE(click(*pane->facesGrid(), faceCardOf(rel), CardAction::toggleTick));
    typeText(content->heading()->nameField()->lineEdit(), u"Анна"_s);
    QPushButton *confirm = content->heading()->button(u"Подтвердить отмеченные"_s);
    ASSERT_TRUE(confirm && confirm->isVisible() && confirm->isEnabled());
    confirm->click();
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(statusLine(), u"Подтверждено лиц: 3 — Анна."_s);
    ASSERT_NO_FATAL_FAILURE(waitForProposals());

    EXPECT_EQ(confirmedOnPage(), (QStringList{u"astronaut.jpg"_s, u"mirror.jpg"_s, u"wide.jpg"_s}));
    EXPECT_EQ(waitingOnPage(), QStringList());
    EXPECT_EQ(headerOnPage(), QString());
    navigate(u"Люди"_s);
    EXPECT_EQ(peopleCards(), QStringList{u"Анна · Лиц: 3"_s});
    navigate(u"Люди без имени"_s);
    EXPECT_EQ(unnamedGroups(), (QList<QStringList>{{u"bright.jpg"_s, u"small.jpg"_s}, sorted(borisPhotos)}));
    EXPECT_EQ(navigationRows(), (QStringList{u"Все фотографии 8"_s, u"Люди 1"_s, u"Люди без имени 2"_s,
                                             u"Подтвердить имена 0"_s, u"Не распознавать 0"_s}));

    EXPECT_EQ(namedPeopleAfterRestart(), QStringList{u"Анна: astronaut.jpg, mirror.jpg, wide.jpg"_s});
}

// A face named in the viewer's naming form; the store's refresh proposes her for the group's other
// faces, and "Нет" on one of them takes it off her page at once and for good.
TEST_F(PeopleEndToEndTest, NoToAProposalForAFaceOfAnUnnamedGroupHolds)
{
    openGroupOf(u"astronaut.jpg"_s);
    ASSERT_NO_FATAL_FAILURE(decideInViewer(u"astronaut.jpg"_s, u"Сохранить имя"_s, u"Анна"_s));
    EXPECT_EQ(statusLine(), u"Лицо подписано: Анна."_s);
    ASSERT_NO_FATAL_FAILURE(waitForProposals());

    navigate(u"Подтвердить имена"_s);
    EXPECT_EQ(peopleCards(), QStringList{u"Анна · Лиц: 5 · Нужно подтвердить лиц: 4"_s});
    openPerson(u"Анна"_s);
    EXPECT_EQ(confirmedOnPage(), QStringList{u"astronaut.jpg"_s});
    EXPECT_EQ(waitingOnPage(), annaPhotos.mid(1));
    EXPECT_EQ(headerOnPage(), u"Требуют подтверждения · 4"_s);
    EXPECT_EQ(questionOn(u"mirror.jpg"_s), u"Это Анна?"_s);

    ASSERT_NO_FATAL_FAILURE(
        click(*pane->facesGrid(), faceCardOf(u"mirror.jpg"_s), CardAction::rejectSuggestion));
    const QStringList others = {u"bright.jpg"_s, u"small.jpg"_s, u"wide.jpg"_s};
    EXPECT_EQ(waitingOnPage(), others);
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    EXPECT_EQ(waitingOnPage(), others);
    EXPECT_EQ(headerOnPage(), u"Требуют подтверждения · 3"_s);
    navigate(u"Люди без имени"_s);
    EXPECT_EQ(unnamedGroups(), (QList<QStringList>{sorted(borisPhotos), {u"mirror.jpg"_s}}));
}

// Two people merged in the merge sheet with automatic backups on: the catalog is copied first, the
// survivor's page shows both people's faces, "Нет" on a merged proposal holds, and "Отклонить все
// неподтверждённые" sends every remaining proposal back to the groups without a name for good.
TEST_F(PeopleEndToEndTest, AMergeCopiesTheCatalogFirstAndItsProposalsAreAnsweredOnTheSurvivorsPage)
{
    openGroupOf(u"astronaut.jpg"_s);
    ASSERT_NO_FATAL_FAILURE(decideInViewer(u"astronaut.jpg"_s, u"Сохранить имя"_s, u"Анна"_s));
    openGroupOf(u"camera.jpg"_s);
    ASSERT_NO_FATAL_FAILURE(click(*pane->facesGrid(), faceCardOf(u"camera.jpg"_s), CardAction::toggleTick));
    ASSERT_NO_FATAL_FAILURE(
        nameOnCard(*pane->facesGrid(), faceCardOf(u"camera.jpg"_s), CardAction::assignFace, u"Борис"_s));
    EXPECT_EQ(statusLine(), u"Лицо подписано: Борис."_s);
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    navigate(u"Люди"_s);
    EXPECT_EQ(peopleCards(), (QStringList{u"Анна · Лиц: 5 · Нужно подтвердить лиц: 4"_s,
                                          u"Борис · Лиц: 3 · Нужно подтвердить лиц: 2"_s}));
    const QDir backups(QDir(catalogFolder()).filePath(u"backups"_s));
    const QStringList before = backups.entryList({u"catalog-*.sqlite"_s}, QDir::Files);

    cardMenu(pane->peopleList().menu(cardOf(u"Анна"_s)), u"Объединить группы…"_s);
    MergePeopleSheet *sheet = openSheet<MergePeopleSheet>(WindowSheets::Sheet::mergePeople);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->nameField()->text(), u"Анна"_s);
    QListWidgetItem *boris = nullptr;
    for (int row = 0; row < sheet->list()->count(); ++row)
        if (sheet->list()->item(row)->text().startsWith(u"Борис"_s))
            boris = sheet->list()->item(row);
    ASSERT_TRUE(boris);
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {},
                      sheet->list()->visualItemRect(boris).center());
    EXPECT_EQ(sheet->model().countText(), u"Выбрано групп: 2"_s);
    ASSERT_TRUE(sheet->mergeButton()->isEnabled());
    sheet->mergeButton()->click();
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_EQ(errorText(), "");
    EXPECT_FALSE(content->sheets()->openSheet(WindowSheets::Sheet::mergePeople));
    EXPECT_EQ(statusLine(), u"Объединено людей: 2."_s);

    // The window opened the survivor: both people's confirmed faces, both people's proposals.
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    ASSERT_EQ(pane->page(), PeoplePanePage::personFaces);
    EXPECT_EQ(pane->personFaces().person().name, u"Анна"_s);
    EXPECT_EQ(confirmedOnPage(), (QStringList{u"astronaut.jpg"_s, u"camera.jpg"_s}));
    QStringList waiting = sorted(annaPhotos.mid(1) + borisPhotos.mid(1));
    EXPECT_EQ(waitingOnPage(), waiting);
    navigate(u"Люди"_s);
    EXPECT_EQ(peopleCards(), QStringList{u"Анна · Лиц: 8 · Нужно подтвердить лиц: 6"_s});

    // The copy made first is the catalog before the merge: both people, as a restore would bring back.
    QStringList made = backups.entryList({u"catalog-*.sqlite"_s}, QDir::Files);
    for (const QString &name : before)
        made.removeAll(name);
    ASSERT_EQ(made.size(), 1) << made.join(u", "_s).toStdString();
    const QString restored = scratch(u"restored"_s);
    ASSERT_TRUE(QDir().mkpath(restored));
    ASSERT_TRUE(QFile::copy(backups.filePath(made.first()), QDir(restored).filePath(u"catalog.sqlite"_s)));
    const std::unique_ptr<Store> copy = storeOn(restored);
    copy->startup();
    ASSERT_TRUE(waitStoreIdle(*copy, 60000));
    EXPECT_EQ(namedPeople(*copy), (QStringList{u"Анна: astronaut.jpg"_s, u"Борис: camera.jpg"_s}));

    openPerson(u"Анна"_s);
    ASSERT_NO_FATAL_FAILURE(
        click(*pane->facesGrid(), faceCardOf(u"camera-mirror.jpg"_s), CardAction::rejectSuggestion));
    waiting.removeAll(u"camera-mirror.jpg"_s);
    EXPECT_EQ(waitingOnPage(), waiting);
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    EXPECT_EQ(waitingOnPage(), waiting);

    ASSERT_NO_FATAL_FAILURE(
        click(*pane->facesGrid(), *pane->personFaces().headerIndex(), CardAction::rejectPending));
    EXPECT_EQ(statusLine(), u"Отклонено предложений: 5."_s);
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    EXPECT_EQ(confirmedOnPage(), (QStringList{u"astronaut.jpg"_s, u"camera.jpg"_s}));
    EXPECT_EQ(waitingOnPage(), QStringList());
    navigate(u"Люди без имени"_s);
    EXPECT_EQ(unnamedGroups(), (QList<QStringList>{sorted(annaPhotos.mid(1)), sorted(borisPhotos.mid(1))}));
    EXPECT_EQ(namedPeopleAfterRestart(), QStringList{u"Анна: astronaut.jpg, camera.jpg"_s});
}

// New photos of a named person are proposed for her once the store has refreshed; rejecting all that
// wait on her page sends them back together, and they are not proposed again.
TEST_F(PeopleEndToEndTest, RejectingAllWaitingFacesAfterAReviewReturnsTheNewProposalsForGood)
{
    openGroupOf(u"astronaut.jpg"_s);
    ASSERT_NO_FATAL_FAILURE(click(*pane->facesGrid(), faceCardOf(u"small.jpg"_s), CardAction::toggleTick));
    typeText(content->heading()->nameField()->lineEdit(), u"Анна"_s);
    content->heading()->button(u"Подтвердить отмеченные"_s)->click();
    ASSERT_NO_FATAL_FAILURE(settle());
    // Later, more photos of her: found, grouped, and proposed as Anna.
    const QString later = scratch(u"Позже"_s);
    ASSERT_TRUE(writeVariants(later, u"/astronaut.png"_s,
                              {{u"again.jpg"_s, Variant::Same}, {u"again-mirror.jpg"_s, Variant::Mirrored}}));
    store().runIDs(u"scan-folders"_s, {later});
    ASSERT_TRUE(waitIdle(300000));
    ASSERT_EQ(errorText(), "");
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    const QStringList added = {u"again-mirror.jpg"_s, u"again.jpg"_s};
    openPerson(u"Анна"_s);
    ASSERT_EQ(waitingOnPage(), added);
    EXPECT_EQ(headerOnPage(), u"Требуют подтверждения · 2"_s);

    ASSERT_NO_FATAL_FAILURE(
        click(*pane->facesGrid(), *pane->personFaces().headerIndex(), CardAction::rejectPending));
    EXPECT_EQ(statusLine(), u"Отклонено предложений: 2."_s);
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    EXPECT_EQ(waitingOnPage(), QStringList());
    EXPECT_EQ(confirmedOnPage(),
              (QStringList{u"astronaut.jpg"_s, u"bright.jpg"_s, u"mirror.jpg"_s, u"wide.jpg"_s}));
    navigate(u"Подтвердить имена"_s);
    EXPECT_EQ(peopleCards(), QStringList());
    // Back with the face unticked in the review, in one group without a name.
    navigate(u"Люди без имени"_s);
    EXPECT_EQ(unnamedGroups(), (QList<QStringList>{{u"again-mirror.jpg"_s, u"again.jpg"_s, u"small.jpg"_s},
                                                   sorted(borisPhotos)}));
}

// A named person's new photo, found by "Проверить изменения", is proposed for her with nothing else
// done: the check's face pass marks the proposals for the store's own refresh. The check also met a
// file no decoder reads; its result names it from the moment it is shown, through the face pass and
// after it, and nothing of the pass replaces it on the status line meanwhile.
TEST_F(PeopleEndToEndTest, ANamedPersonsNewPhotoFoundByACheckIsProposedByItselfAndTheUnreadableFileStaysNamed)
{
    ASSERT_NO_FATAL_FAILURE(nameGroup(u"astronaut.jpg"_s, u"Анна"_s));
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    // A folder added, which later gets a new photo of her and a file no decoder reads.
    const QString later = scratch(u"Позже"_s);
    ASSERT_TRUE(QDir().mkpath(later));
    store().runIDs(u"scan-folders"_s, {later});
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_FALSE(store().suggestionsRefreshScheduled());
    ASSERT_TRUE(writeVariants(later, u"/astronaut.png"_s, {{u"новая.jpg"_s, Variant::Mirrored}}));
    const QString broken = QDir(later).filePath(u"битый.jpg"_s);
    ASSERT_TRUE(EndToEndPhotos::writeCorruptJpeg(broken));

    navigate(u"Все фотографии"_s);
    QStringList shown;
    QObject::connect(&store(), &Store::statusChanged, content.get(), [&] { shown.append(statusLine()); });
    QPushButton *check = content->heading()->button(u"Проверить изменения"_s);
    ASSERT_TRUE(check && check->isEnabled());
    check->click();
    ASSERT_TRUE(waitIdle(300000));
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_EQ(errorText(), "");

    const QString checked = u"Проверка файлов завершена. Новых: 1."_s;
    const QString unreadable = u"Не удалось прочитать: 1 файл — «"_s + broken +
                               u"» (формат изображения не распознан или файл повреждён)."_s;
    const qsizetype summary = shown.indexOf(checked + u' ' + unreadable);
    ASSERT_GE(summary, 0) << shown.join(u" | "_s).toStdString();
    // From the summary on, each line the window showed names the file: the pass's progress waited.
    EXPECT_EQ(shown.mid(summary),
              (QStringList{checked + u' ' + unreadable,
                           checked + u" Найдено лиц: 1 на фотографиях: 1. "_s + unreadable}))
        << shown.join(u" | "_s).toStdString();
    // The result is held for its time; the store's refresh of the proposals then comes by itself.
    manualTimers.advance(StoreSetup().resultHold);
    EXPECT_EQ(statusLine(), shown.last());
    ASSERT_TRUE(store().suggestionsRefreshScheduled()) << "the new face was not marked for proposals";
    manualTimers.advance(StoreSetup().suggestionsRefreshDelay);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(statusLine(), u"Предложения имён обновлены."_s);
    EXPECT_TRUE(navigationRows().contains(u"Подтвердить имена 1"_s))
        << navigationRows().join(u", "_s).toStdString();
    openPerson(u"Анна"_s);
    EXPECT_EQ(waitingOnPage(), QStringList{u"новая.jpg"_s});
}

// One person's life in the window: a face named on its card, a proposal answered in the viewer, a
// portrait chosen, the person renamed in the rename sheet, a face taken from them in the viewer, and
// faces drawn by hand in the viewer, one inside a found face, which is proposed for no other face;
// what is left is there after a restart.
TEST_F(PeopleEndToEndTest, NamingAnsweringRenamingDetachingAndDrawingAFace)
{
    openGroupOf(u"mirror.jpg"_s);
    ASSERT_NO_FATAL_FAILURE(click(*pane->facesGrid(), faceCardOf(u"mirror.jpg"_s), CardAction::toggleTick));
    ASSERT_NO_FATAL_FAILURE(
        nameOnCard(*pane->facesGrid(), faceCardOf(u"mirror.jpg"_s), CardAction::assignFace, u"Вера"_s));
    EXPECT_EQ(statusLine(), u"Лицо подписано: Вера."_s);
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    openPerson(u"Вера"_s);
    EXPECT_EQ(confirmedOnPage(), QStringList{u"mirror.jpg"_s});
    EXPECT_EQ(waitingOnPage(),
              (QStringList{u"astronaut.jpg"_s, u"bright.jpg"_s, u"small.jpg"_s, u"wide.jpg"_s}));

    ASSERT_NO_FATAL_FAILURE(decideInViewer(u"astronaut.jpg"_s, u"Да"_s));
    EXPECT_EQ(statusLine(), u"Имя подтверждено: Вера."_s);
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    openPerson(u"Вера"_s);
    EXPECT_EQ(confirmedOnPage(), (QStringList{u"astronaut.jpg"_s, u"mirror.jpg"_s}));

    ASSERT_NO_FATAL_FAILURE(
        click(*pane->facesGrid(), faceCardOf(u"astronaut.jpg"_s), CardAction::setPortrait));
    EXPECT_EQ(statusLine(), u"Главное фото выбрано: Вера."_s);
    navigate(u"Люди"_s);
    EXPECT_EQ(portraitOnCard(u"Вера"_s), faceOn(u"astronaut.jpg"_s).thumb);

    cardMenu(pane->peopleList().menu(cardOf(u"Вера"_s)), u"Переименовать…"_s);
    RenamePersonSheet *rename = openSheet<RenamePersonSheet>(WindowSheets::Sheet::renamePerson);
    ASSERT_TRUE(rename);
    rename->nameField()->selectAll();
    typeText(rename->nameField(), u"Вера Павловна "_s);
    rename->saveButton()->click();
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_FALSE(content->sheets()->openSheet(WindowSheets::Sheet::renamePerson));
    EXPECT_EQ(statusLine(), u"Имя изменено: Вера Павловна."_s);
    EXPECT_EQ(peopleCards(), QStringList{u"Вера Павловна · Лиц: 5 · Нужно подтвердить лиц: 3"_s});

    // Not hers any more, back without a name, and not proposed as hers again while the faces around
    // it are.
    openPerson(u"Вера Павловна"_s);
    ASSERT_NO_FATAL_FAILURE(decideInViewer(u"mirror.jpg"_s, u"Человек без имени"_s));
    EXPECT_EQ(statusLine(), u"Лицо оставлено без имени."_s);
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    openPerson(u"Вера Павловна"_s);
    EXPECT_EQ(confirmedOnPage(), QStringList{u"astronaut.jpg"_s});
    EXPECT_EQ(waitingOnPage(), (QStringList{u"bright.jpg"_s, u"small.jpg"_s, u"wide.jpg"_s}));
    navigate(u"Люди без имени"_s);
    EXPECT_TRUE(unnamedGroups().contains(QStringList{u"mirror.jpg"_s}));

    // A face the detector missed, drawn in the viewer on the wide photo's empty left edge.
    ASSERT_NO_FATAL_FAILURE(
        drawFaceInViewer(u"wide.jpg"_s, {1.0 / 40, 1.0 / 4, 1.0 / 8, 1.0 / 4}, u"Гость"_s));

    // A box drawn inside the cameraman's found face is a part of a face: named (with a blank after
    // the name), it is that person's one face, never proposed as them for another face, and the group
    // of the found faces stays whole.
    const QList<double> found = faceOn(u"camera.jpg"_s).box;
    ASSERT_EQ(found.size(), 4);
    QList<double> dragged;
    ASSERT_NO_FATAL_FAILURE(drawFaceInViewer(
        u"camera.jpg"_s,
        {found[0] + found[2] * 0.1, found[1] + found[3] * 0.1, found[2] * 0.8, found[3] * 0.8},
        u"Незнакомец "_s, &dragged));
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    openPerson(u"Незнакомец"_s);
    EXPECT_EQ(confirmedOnPage(), QStringList{u"camera.jpg"_s});
    EXPECT_EQ(waitingOnPage(), QStringList());
    const qsizetype card = faceCardOf(u"camera.jpg"_s);
    ASSERT_GE(card, 0);
    const Face drawnFace = *pane->personFaces().faceAt(card);
    ASSERT_EQ(drawnFace.box.size(), 4);
    for (qsizetype i = 0; i < 4; ++i)
        EXPECT_NEAR(drawnFace.box[i], dragged[i], 1e-6) << "side " << i;
    EXPECT_TRUE(QFile::exists(drawnFace.thumb));
    navigate(u"Подтвердить имена"_s);
    EXPECT_EQ(peopleCards(), QStringList{u"Вера Павловна · Лиц: 4 · Нужно подтвердить лиц: 3"_s});
    navigate(u"Люди без имени"_s);
    EXPECT_TRUE(unnamedGroups().contains(sorted(borisPhotos)));

    navigate(u"Люди"_s);
    EXPECT_EQ(peopleCards(), (QStringList{u"Вера Павловна · Лиц: 4 · Нужно подтвердить лиц: 3"_s,
                                          u"Гость · Лиц: 1"_s, u"Незнакомец · Лиц: 1"_s}));

    EXPECT_EQ(namedPeopleAfterRestart(), (QStringList{u"Вера Павловна: astronaut.jpg"_s, u"Гость: wide.jpg"_s,
                                                      u"Незнакомец: camera.jpg"_s}));
}

// Faces kept out of recognition from a card, brought back from the page of ignored faces, a one-face
// group named in the unnamed list, a face that is no person, a whole group ignored from its card and
// the unknown faces of a photo from the inspector.
TEST_F(PeopleEndToEndTest, KeepingFacesOutOfRecognitionAndBringingThemBack)
{
    openGroupOf(u"astronaut.jpg"_s);
    ASSERT_NO_FATAL_FAILURE(click(*pane->facesGrid(), faceCardOf(u"small.jpg"_s), CardAction::ignoreFace));
    EXPECT_EQ(statusLine(), u"Лицо больше не распознаётся."_s);
    navigate(u"Не распознавать"_s);
    EXPECT_EQ(ignoredPage(), QStringList{u"small.jpg"_s});
    EXPECT_TRUE(navigationRows().contains(u"Не распознавать 1"_s))
        << navigationRows().join(u", "_s).toStdString();

    // Back at once, as a group of its own the user can name in the list.
    ASSERT_NO_FATAL_FAILURE(click(*pane->ignoredGrid(), 0, CardAction::unignore));
    EXPECT_EQ(statusLine(), u"Лицо возвращено к распознаванию."_s);
    EXPECT_EQ(pane->page(), PeoplePanePage::noIgnoredFaces);
    navigate(u"Люди без имени"_s);
    EXPECT_EQ(unnamedGroups(),
              (QList<QStringList>{{u"astronaut.jpg"_s, u"bright.jpg"_s, u"mirror.jpg"_s, u"wide.jpg"_s},
                                  sorted(borisPhotos),
                                  {u"small.jpg"_s}}));

    // The group itself becomes Gleb, and he is proposed for the astronaut's other faces.
    ASSERT_NO_FATAL_FAILURE(
        nameOnCard(*pane->peopleGrid(), groupCardOf(u"small.jpg"_s), CardAction::assignSingle, u"Глеб"_s));
    EXPECT_EQ(statusLine(), u"Лицо подписано: Глеб."_s);
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    openPerson(u"Глеб"_s);
    EXPECT_EQ(confirmedOnPage(), QStringList{u"small.jpg"_s});
    EXPECT_EQ(waitingOnPage(),
              (QStringList{u"astronaut.jpg"_s, u"bright.jpg"_s, u"mirror.jpg"_s, u"wide.jpg"_s}));

    ASSERT_NO_FATAL_FAILURE(decideInViewer(u"bright.jpg"_s, u"Это не человек"_s));
    EXPECT_EQ(statusLine(), u"Рамка отмечена как «не человек»."_s);
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    openPerson(u"Глеб"_s);
    EXPECT_EQ(waitingOnPage(), (QStringList{u"astronaut.jpg"_s, u"mirror.jpg"_s, u"wide.jpg"_s}));

    navigate(u"Люди без имени"_s);
    ASSERT_NO_FATAL_FAILURE(
        click(*pane->peopleGrid(), groupCardOf(u"camera.jpg"_s), CardAction::ignoreGroup));
    EXPECT_EQ(statusLine(), u"Лиц больше не распознаётся: 3."_s);
    // What is left of the astronaut's group waits for Gleb, so the list is empty.
    EXPECT_EQ(unnamedGroups(), QList<QStringList>());
    navigate(u"Не распознавать"_s);
    EXPECT_EQ(ignoredPage(), sorted(borisPhotos));

    // The wide photo's face, proposed as Gleb but not his, is kept out from the photo's inspector.
    navigate(u"Все фотографии"_s);
    content->controller().photos().selectPhoto(*photo(u"wide.jpg"_s));
    ASSERT_NO_FATAL_FAILURE(settle());
    // The inspector reads the photo's metadata again after the decision, which has the last word on
    // the status line.
    const QStringList &shown = recordStatuses();
    ASSERT_NO_FATAL_FAILURE(clickInInspector(u"Не распознавать неопознанные лица"_s));
    EXPECT_TRUE(shown.contains(u"Неопознанных лиц больше не распознаётся: 1."_s))
        << shown.join(u" | "_s).toStdString();
    navigate(u"Не распознавать"_s);
    EXPECT_EQ(ignoredPage(), sorted(borisPhotos + QStringList{u"wide.jpg"_s}));
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    openPerson(u"Глеб"_s);
    EXPECT_EQ(waitingOnPage(), (QStringList{u"astronaut.jpg"_s, u"mirror.jpg"_s}));
}

// A group named with one long word of 150 letters: where the window shows the name beside a face (the
// tick of each face card on the person's page, the face's row in the inspector) it is cut inside its
// place with an ellipsis and whole in the tooltip the pointer brings; the window keeps its width.
TEST_F(PeopleEndToEndTest, ANameOfOneLongWordIsCutBesideItsFacesAndWholeInTheirTooltips)
{
    const QString name(150, u'Ж');
    const int width = content->width();
    ASSERT_NO_FATAL_FAILURE(nameGroup(u"astronaut.jpg"_s, name));
    ASSERT_NO_FATAL_FAILURE(openPerson(name));

    // What the pointer resting on a widget's point shows, as the user reads it.
    const auto toolTipAt = [](QWidget *widget, QPoint point) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, point, widget->mapToGlobal(point));
        QCoreApplication::sendEvent(widget, &help);
        if (!QToolTip::isVisible())
            return QString();
        QTextDocument read;
        read.setHtml(QToolTip::text());
        // Without the invisible breaks that keep a long word inside the screen.
        return read.toPlainText().remove(QChar(0x200B));
    };
    struct Shown
    {
        QString text;
        QString toolTip;
        // The widest line of the text as drawn, and the room its place gives it.
        double widest = 0;
        double room = 0;
    };
    const auto faceCard = [&]() -> Shown {
        CardGridView &grid = *pane->facesGrid();
        const qsizetype card = faceCardOf(u"astronaut.jpg"_s);
        grid.scrollToItem(card);
        QCoreApplication::processEvents();
        const CardPart *tick = grid.contentOf(card).find(CardAction::toggleTick, CardPart::Kind::tick);
        if (!tick)
            return {};
        const ViewRect frame = grid.layout().frame(card);
        const QPoint middle(int(frame.x + tick->rect.x + tick->rect.width / 2),
                            int(frame.y + tick->rect.y + tick->rect.height / 2) -
                                grid.verticalScrollBar()->value());
        double widest = 0;
        for (const QString &word : tick->text.split(u' '))
            widest = std::max(widest, CardText::width(word, tick->points));
        return {tick->text, toolTipAt(grid.viewport(), middle), widest,
                tick->rect.width - CardColumn::tickLabelInset};
    };
    const auto inspectorRow = [&]() -> Shown {
        navigate(u"Все фотографии"_s);
        content->controller().photos().selectPhoto(*photo(u"astronaut.jpg"_s));
        if (!content->inspector())
            content->topBar()->inspectorButton()->click();
        settle();
        PhotoInspector *inspector = content->inspector();
        if (!inspector)
            return {};
        for (ElidedLineLabel *label : inspector->findChildren<ElidedLineLabel *>())
            if (label->fullText() == name && label->isVisible()) {
                const int left = label->mapTo(inspector, QPoint()).x() + label->contentsRect().x();
                return {label->text(), toolTipAt(label, label->rect().center()),
                        double(label->fontMetrics().horizontalAdvance(label->text())),
                        double(std::min(label->contentsRect().width(), inspector->width() - left))};
            }
        return {};
    };
    const struct
    {
        const char *where;
        std::function<Shown()> show;
    } places[] = {{"the face card's tick", faceCard}, {"the inspector's face row", inspectorRow}};
    for (const auto &place : places) {
        SCOPED_TRACE(place.where);
        const Shown shown = place.show();
        EXPECT_TRUE(shown.text.endsWith(QChar(0x2026))) << shown.text.toStdString();
        EXPECT_GT(shown.room, 0);
        EXPECT_LE(shown.widest, shown.room);
        EXPECT_EQ(shown.toolTip, name) << "the whole name";
    }
    EXPECT_EQ(content->width(), width);
    EXPECT_LE(content->minimumSizeHint().width(), width);
}

// A people album made from a person's card, changed and emptied from the sidebar and the card menu,
// deleted after its confirmation; then a person removed after theirs.
TEST_F(PeopleEndToEndTest, PeopleAlbumsAndRemovingAPerson)
{
    ASSERT_NO_FATAL_FAILURE(nameGroup(u"astronaut.jpg"_s, u"Анна"_s));
    ASSERT_NO_FATAL_FAILURE(nameGroup(u"camera.jpg"_s, u"Борис"_s));
    navigate(u"Люди"_s);
    EXPECT_EQ(peopleCards(), (QStringList{u"Анна · Лиц: 5"_s, u"Борис · Лиц: 3"_s}));
    SidebarList *albums = content->sidebar()->albumList();

    cardMenu(pane->peopleList().menu(cardOf(u"Анна"_s)), u"Добавить в альбом людей…"_s);
    PeopleAlbumEditor *editor = openSheet<PeopleAlbumEditor>(WindowSheets::Sheet::peopleAlbumEditor);
    ASSERT_TRUE(editor);
    typeText(editor->nameField(), u"Семья"_s);
    for (int row = 0; row < editor->peopleList()->count(); ++row)
        if (editor->peopleList()->item(row)->text() == u"Борис"_s)
            editor->peopleList()->item(row)->setCheckState(Qt::Checked);
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_EQ(errorText(), "");
    EXPECT_FALSE(content->sheets()->openSheet(WindowSheets::Sheet::peopleAlbumEditor));
    EXPECT_EQ(rowsOf(albums), QStringList{u"Семья 2"_s});

    sidebarMenu(albums, u"Семья"_s, u"Изменить состав и название…"_s);
    editor = openSheet<PeopleAlbumEditor>(WindowSheets::Sheet::peopleAlbumEditor);
    ASSERT_TRUE(editor);
    editor->nameField()->selectAll();
    typeText(editor->nameField(), u"Родные"_s);
    for (int row = 0; row < editor->peopleList()->count(); ++row)
        if (editor->peopleList()->item(row)->text() == u"Анна"_s)
            editor->peopleList()->item(row)->setCheckState(Qt::Unchecked);
    editor->saveButton()->click();
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(rowsOf(albums), QStringList{u"Родные 1"_s});

    // The album chosen in the sidebar narrows the people list; its card menu takes a member out.
    albums->activate(0);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(content->heading()->content().title, u"Родные"_s);
    EXPECT_EQ(peopleCards(), QStringList{u"Борис · Лиц: 3"_s});
    cardMenu(pane->peopleList().menu(cardOf(u"Борис"_s)), u"Убрать из альбома людей"_s);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(peopleCards(), QStringList());
    EXPECT_EQ(rowsOf(albums), QStringList{u"Родные 0"_s});

    sidebarMenu(albums, u"Родные"_s, u"Удалить альбом…"_s);
    ASSERT_NO_FATAL_FAILURE(confirm(WindowDialogs::Confirmation::deletePeopleAlbum, u"Удалить альбом"_s));
    EXPECT_EQ(rowsOf(albums), QStringList());
    EXPECT_EQ(content->heading()->content().title, u"Люди"_s);

    // Boris is gone; his faces are back together without a name.
    navigate(u"Люди"_s);
    cardMenu(pane->peopleList().menu(cardOf(u"Борис"_s)), u"Удалить…"_s);
    ASSERT_NO_FATAL_FAILURE(confirm(WindowDialogs::Confirmation::deletePerson, u"Удалить группу"_s));
    EXPECT_EQ(statusLine(), u"«Борис» удалён из списка; лиц возвращено в «Люди без имени»: 3."_s);
    EXPECT_EQ(peopleCards(), QStringList{u"Анна · Лиц: 5"_s});
    ASSERT_NO_FATAL_FAILURE(waitForProposals());
    navigate(u"Люди без имени"_s);
    EXPECT_EQ(unnamedGroups(), QList<QStringList>{sorted(borisPhotos)});

    EXPECT_EQ(namedPeopleAfterRestart(), QStringList{u"Анна: "_s + sorted(annaPhotos).join(u", "_s)});
}
