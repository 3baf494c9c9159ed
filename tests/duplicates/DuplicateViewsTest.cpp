/*
 * Drives the duplicate finder's widgets with small made-up groups and checks what they show, where
 * they put it and what they ask of the finder. The layout and text tests call their helpers with
 * plain numbers and strings. The fixture tests fill a store with five photos and two groups, open
 * the browser on it, and follow a click or key from the widget to the finder's state and back to
 * the buttons and sheets. Sheets close through the event loop, so those tests wait for the finder
 * to drop the request before they look further.
 */
#include "DuplicateRecords.h"
#include "duplicates/ComparisonImageView.h"
#include "duplicates/DuplicateBrowserView.h"
#include "duplicates/DuplicateComparisonView.h"
#include "duplicates/DuplicateFilePath.h"
#include "duplicates/DuplicateFolderPicker.h"
#include "duplicates/DuplicateTrashReview.h"
#include "duplicates/GroupListLayout.h"
#include "duplicates/GroupListView.h"
#include "duplicates/MemberStrip.h"
#include "kit/PhotoKeyboard.h"
#include "kit/PlainToolTip.h"
#include "store/Images.h"
#include "support/CatalogFixtures.h"
#include "support/HeldImages.h"
#include "support/QtPrinters.h"
#include "support/StoreFixture.h"
#include "support/WidgetTestApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using duplicateRecords::group;
using duplicateRecords::member;

class DuplicateViewsTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        Catalog catalog = Catalog::empty();
        catalog.roots = {Root{.id = u"r1"_s, .path = u"/фото"_s, .online = true}};
        // Each photo's path is the root's path plus its relative name, so "a" becomes /фото/a.jpg.
        // The ids are the ones the groups below refer to, which is how a group member leads back
        // to a catalog photo.
        for (const char *id : {"a", "b", "c", "d", "e"}) {
            Photo photo = fixture::photo(id, (QString::fromUtf8(id) + u".jpg"_s).toUtf8().constData());
            photo.path = u"/фото/"_s + photo.rel;
            catalog.photos.append(photo);
        }
        // The catalog goes in before the report, so the photos named by g1 and g2 are already
        // there when the groups arrive. The groups differ in size, two files against three, which
        // lets a test tell from the number of cards which group is shown.
        store().setData(std::move(catalog));
        store().setDuplicateReport(DuplicateReport{.groups = {group(u"g1"_s, {u"a"_s, u"b"_s}, u"exact"_s),
                                                              group(u"g2"_s, {u"c"_s, u"d"_s, u"e"_s})},
                                                   .level = u"similar"_s,
                                                   .checked = 5,
                                                   .errors = 0,
                                                   .created = u"сегодня"_s});
    }

    // Opens the browser on the fixture's store at its normal sheet size. The viewer service builds
    // a blank widget instead of a real viewer: it notes the photo and the list it was given and
    // keeps the close callback, so a test decides when the viewer closes. The caller owns the
    // view, while the blank widget belongs to the parent passed in.
    std::unique_ptr<DuplicateBrowserView> browser()
    {
        DuplicateBrowserServices services;
        services.dismiss = [this] { ++dismissed; };
        services.images = &images;
        services.viewer = [this](const PhotoSelection &selection, const QList<Photo> &photos,
                                 std::function<void()> close, QWidget *parent) {
            viewerOpened.append(selection.photo.id);
            viewerPhotos = fixture::ids(photos);
            closeViewer = std::move(close);
            return new QWidget(parent);
        };
        auto view = std::make_unique<DuplicateBrowserView>(store(), std::move(services));
        view->resize(DuplicateBrowserView::sheetSize);
        view->show();
        return view;
    }

    Images images{Images::costLimit, 1};
    int dismissed = 0;
    QStringList viewerOpened;
    QStringList viewerPhotos;
    // Empty until the viewer service has run. Calling it earlier would throw
    // std::bad_function_call, so a test first opens a photo large.
    std::function<void()> closeViewer;
};

} // namespace

TEST(GroupListView, ASummaryBreaksBetweenWordsAndOnlyAnOverlongNameBreaksInside)
{
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const QString summary = u"3 фото · снимок 8 маленький.png"_s;
    // Narrower than the summary, wider than its last word.
    const int width = metrics.horizontalAdvance(u"3 фото · снимок 8 мален"_s);
    EXPECT_EQ(GroupListView::summaryLines(summary, font, width),
              (QStringList{u"3 фото · снимок 8"_s, u"маленький.png"_s}));
    // With room for the whole summary, plus 4 pixels to spare, there is a single line and no break
    // at all.
    EXPECT_EQ(GroupListView::summaryLines(summary, font, metrics.horizontalAdvance(summary) + 4),
              QStringList{summary});
    // Sixty letters without a space cannot be broken between words, so the name takes the second
    // line alone and is cut. The cut line, ellipsis included, must still fit the width.
    const QString overlong = u"2 фото · "_s + QString(60, u'ж') + u".jpg"_s;
    const QStringList lines = GroupListView::summaryLines(overlong, font, width);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], u"2 фото ·"_s);
    EXPECT_TRUE(lines[1].endsWith(u'…'));
    EXPECT_LE(metrics.horizontalAdvance(lines[1]), width);
}

TEST(GroupListLayout, RowsStackWithSpacingAndOnlyRowsInViewAreFound)
{
    // The four heights with gaps of 10 put the tops at 0, 60, 140 and 200: 50 + 10 = 60, 60 + 70 +
    // 10 = 140, 140 + 50 + 10 = 200. The content ends with the last row, 200 + 90 = 290, with no
    // gap after it.
    const GroupListLayout layout({50, 70, 50, 90});
    EXPECT_EQ(layout.top(1), 60);
    EXPECT_EQ(layout.top(3), 200);
    EXPECT_EQ(layout.contentHeight(), 290);
    // A row holds its top pixel but not the one just past its bottom: row 1 covers 60 to 129. A
    // point in a gap, such as 55, belongs to no row and gives -1, as do points above the first row
    // and from 290 on.
    const struct
    {
        int y;
        qsizetype row;
    } hits[] = {{-1, -1}, {0, 0}, {49, 0}, {55, -1}, {60, 1}, {129, 1}, {289, 3}, {290, -1}};
    for (const auto &hit : hits)
        EXPECT_EQ(layout.rowAt(hit.y), hit.row) << hit.y;
    // The arguments are the scroll offset and the view's height, the result the first visible row
    // and the one past the last. A view from 0 to 55 ends in the gap before row 1, hence {0, 1}.
    // From 100 to 200 it touches rows 1 and 2, and row 3, starting exactly at 200, is left out. A
    // view reaching past the content stops at the row count, 4.
    EXPECT_EQ(layout.visibleRows(0, 55), (std::pair<qsizetype, qsizetype>{0, 1}));
    EXPECT_EQ(layout.visibleRows(100, 100), (std::pair<qsizetype, qsizetype>{1, 3}));
    EXPECT_EQ(layout.visibleRows(250, 500), (std::pair<qsizetype, qsizetype>{3, 4}));
    // Scrolling to a row moves as little as brings it wholly into view.
    EXPECT_EQ(layout.scrollToShow(3, 0, 100), 190);
    // Row 3, below the view, was aligned by its bottom: 290 - 100 = 190. Row 1 lies above a view
    // at 190, so its top is aligned and the offset becomes 60. From 40 the view covers 40 to 140
    // and already holds the row's 60 to 130, so the offset stays.
    EXPECT_EQ(layout.scrollToShow(1, 190, 100), 60);
    EXPECT_EQ(layout.scrollToShow(1, 40, 100), 40);
}

TEST(MemberStrip, CardsShareWidePanesAndKeepTheirMinimumInNarrowOnes)
{
    // The widths agree with two cards sharing the pane less 40 pixels, and not going below 300:
    // (1000 - 40) / 2 = 480 and (640 - 40) / 2 = 300, while 600 would give 280 and is raised to
    // 300.
    EXPECT_EQ(MemberStrip::cardWidth(1000), 480);
    EXPECT_EQ(MemberStrip::cardWidth(640), 300);
    EXPECT_EQ(MemberStrip::cardWidth(600), 300);
    // The second argument takes its share of the height before the picture does. Of 600, 436
    // remain and the picture gets 420. Of 300 only 136 remain, yet the picture keeps its minimum
    // of 180.
    EXPECT_EQ(MemberStrip::imageHeight(600, 164), 420);
    EXPECT_EQ(MemberStrip::imageHeight(300, 164), 180);
}

// Three cards scroll sideways; the horizontal scroll bar, a path on two lines and a long name still
// leave every card whole in the pane's height, the name cut with an ellipsis.
TEST_F(DuplicateViewsTest, CardsFitThePanesHeightAndLongNamesEndInAnEllipsis)
{
    const QString longName = u"море — ещё одна копия с очень длинным именем файла из старого архива.jpg"_s;
    // Three cards of at least 300 pixels need more than the 700 the strip gets below, which is
    // what brings up the horizontal bar and takes its height from the viewport.
    DuplicateGroup three = group(u"g"_s, {u"a"_s, u"b"_s, u"c"_s});
    three.members[0] =
        duplicateRecords::member(u"a"_s, u"/home/пользователь/Фотографии/Поездка/Копии/"_s + longName);
    MemberStrip strip(images, {});
    strip.resize(700, 460);
    strip.setGroup(three, [](const DuplicateMember &) { return false; });
    strip.show();
    QCoreApplication::processEvents();

    ASSERT_EQ(strip.cards().size(), 3);
    EXPECT_TRUE(strip.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(strip.verticalScrollBar()->isVisible());
    for (QWidget *card : strip.cards())
        EXPECT_LE(card->geometry().bottom(), strip.viewport()->height()) << card->geometry().bottom();
    // The label is found by its tooltip, which keeps the full name. Its text cannot serve for
    // that, since it is expected to be shortened.
    QLabel *name = nullptr;
    for (QLabel *label : strip.cards()[0]->findChildren<QLabel *>())
        if (label->toolTip() == plainToolTip(longName))
            name = label;
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->text().endsWith(u"…"_s)) << name->text().toStdString();
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width());
}

// A look-alike group of 2 000 files (a burst, a scanned album) builds only the cards in view and one on
// either side, and asks only for their pictures: opening it and scrolling to its end cost what a
// screenful does, and the cards scrolled away are let go. The marks follow the files, whichever cards
// are built.
TEST(MemberStrip, AGroupOfTwoThousandFilesBuildsOnlyTheCardsInView)
{
    // There is no fixture here to start the application, and Qt needs one before the first widget
    // is constructed.
    widgetTestApplication();
    // Declared before the strip, so it is destroyed after it: the strip works with these images as
    // long as it lives.
    HeldImages held;
    DuplicateGroup burst{.id = u"burst"_s, .kind = u"similar"_s, .members = {}};
    for (int i = 0; i < 2000; ++i)
        burst.members.append(duplicateRecords::member(u"m%1"_s.arg(i), u"/фото/серия/IMG_%1.jpg"_s.arg(i)));
    MemberStrip strip(held.images, {});
    strip.resize(1000, 520);
    strip.show();
    // The marks are set before the group, when there are no cards, and m1999 gets a card only
    // after scrolling. A card therefore has to take its mark from the strip when it is built, not
    // from a change that happened while it existed.
    strip.setMarked({u"m1"_s, u"m1999"_s});
    strip.setGroup(burst, [](const DuplicateMember &) { return false; });
    QCoreApplication::processEvents();
    // A step is one card and the gap after it, so the division gives the whole cards that fit the
    // viewport. The 4 added leave room for a card partly in view at either edge and the spare one
    // on either side.
    const int step = MemberStrip::cardWidth(strip.viewport()->width()) + MemberStrip::cardSpacing;
    const qsizetype bound = strip.viewport()->width() / step + 4;
    // Reads the check boxes afresh at every call, in card order, because scrolling replaces the
    // cards and pointers from before it would be stale.
    const auto marks = [&] {
        QStringList ids;
        for (QWidget *card : strip.cards())
            for (QCheckBox *mark : card->findChildren<QCheckBox *>())
                ids.append(mark->isChecked() ? u"✓"_s : u"·"_s);
        return ids;
    };
    ASSERT_GE(strip.cards().size(), 2);
    EXPECT_LE(strip.cards().size(), bound);
    EXPECT_EQ(marks().value(1), u"✓"_s) << "the second file is marked";
    // Waits until the built cards have had their pictures decoded before the upper bound is
    // checked. Without the wait the bound would hold simply because nothing had been decoded yet.
    EXPECT_TRUE(held.waitForDecodes(strip.cards().size()));
    QCoreApplication::processEvents();
    EXPECT_LE(held.decoded().size(), bound) << "pictures of cards not built were asked for";

    // To the end, by the bar as the user drags it, then a step back.
    strip.horizontalScrollBar()->setValue(strip.horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_LE(strip.cards().size(), bound);
    // constLast() on an empty list is undefined, so the test must stop here if scrolling left no
    // cards.
    ASSERT_FALSE(strip.cards().isEmpty());
    EXPECT_EQ(marks().constLast(), u"✓"_s) << "the last file is marked";
    // A card's position is relative to the scrolled content, so it is mapped to the viewport
    // first. This tells a last card really in view from one that was built but lies outside it.
    const QRect last(strip.cards().constLast()->mapTo(strip.viewport(), QPoint()),
                     strip.cards().constLast()->size());
    EXPECT_TRUE(strip.viewport()->rect().intersects(last)) << "the last card is not in view";
    // Cards from before the scroll may still await deletion beside the new ones, so up to two
    // screenfuls are accepted here. The decoded pictures add up over both positions and get the
    // same allowance.
    EXPECT_LE(strip.widget()->findChildren<QCheckBox *>().size(), 2 * bound)
        << "cards scrolled away are kept";
    EXPECT_LE(held.decoded().size(), 2 * bound);
    // processEvents() leaves objects released with deleteLater() alive, so their deletion is
    // delivered by hand. After that only one screenful of cards may remain under the content
    // widget.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LE(strip.widget()->findChildren<QWidget *>(u"duplicateMemberCard"_s).size(), bound);
}

// The path mixes folders with spaces and a file name without any, so wrapping by words alone would
// not keep it within 300 pixels. The text must stay complete all the same, because it is there to
// be selected and copied.
TEST(DuplicateFilePath, LongCyrillicPathWrapsWholeAndIsSelectable)
{
    const QString path = u"/home/пользователь/Фотографии/Архив с внешнего диска/2019/Лето на даче у бабушки/"
                         u"ОченьДлинноеИмяФайлаБезПробеловКотороеНеПомещаетсяВОднуСтроку_0412.JPG"_s;
    DuplicateFilePath caption(path);
    caption.resize(300, 20);
    caption.show();
    EXPECT_EQ(caption.toPlainText(), path);
    EXPECT_EQ(caption.toolTip(), plainToolTip(path));
    EXPECT_EQ(caption.accessibleName(), u"Расположение файла: "_s + path);
    EXPECT_TRUE(caption.textInteractionFlags() & Qt::TextSelectableByMouse);
    const int oneLine = caption.fontMetrics().height();
    // The same text needs more than three lines at 300 pixels and a single one at 5000, so the
    // height really follows the width.
    EXPECT_GT(caption.heightForWidth(300), 3 * oneLine);
    EXPECT_LT(caption.heightForWidth(5000), 2 * oneLine);
    // The caption was resized to a height of 20 but must have taken the height its width calls
    // for, or the lower lines of the path would be cut off.
    EXPECT_EQ(caption.height(), caption.heightForWidth(300));
}

TEST_F(DuplicateViewsTest, GroupRowsSelectByClickAndArrowsKeepTheListInStep)
{
    auto view = browser();
    ASSERT_TRUE(waitUntil([&] { return view->finder().groupFocusToken() > 0; }));
    // The line is put together from the report: the level "similar" is shown as Похожие, 5 and 0
    // are its counts, and 2 is the number of its groups.
    EXPECT_EQ(view->reportLine()->text(),
              u"Последний поиск: сегодня · Весь каталог · Похожие · проверено 5 · групп 2 · ошибок 0"_s);
    GroupListView *list = view->groupList();
    ASSERT_EQ(list->groups().size(), 2);
    // The click goes to the viewport, because a scroll area gets its mouse events there. Row 1 is
    // g2, whose three files show up as three cards.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(1).center());
    EXPECT_EQ(view->finder().current()->id, u"g2"_s);
    EXPECT_EQ(view->memberStrip()->cards().size(), 3);
    // The click handed the focus back to the key view: the arrows move through the groups.
    ASSERT_TRUE(waitUntil([&] { return view->window()->focusWidget() == view->keyboard()->keyView(); }));
    // Up goes from g2 to g1, and both the finder's current group and the strip's two cards must
    // follow. Sent without the wait above, the key could arrive before the focus has moved.
    QTest::keyClick(view->keyboard()->keyView(), Qt::Key_Up);
    EXPECT_EQ(view->finder().current()->id, u"g1"_s);
    EXPECT_EQ(view->memberStrip()->cards().size(), 2);
    EXPECT_TRUE(view->compareButton()->isEnabled());
}

// Follows the marks from the check boxes through the counter and the buttons to the trash review,
// and from there to the command that is run. The marks live in the finder, so they outlast the
// review whether it is cancelled or confirmed.
TEST_F(DuplicateViewsTest, MarksFromCardsCountInRowsAndButtonsAndTheReviewHandsTheIdsOver)
{
    auto view = browser();
    view->finder().selectGroup(u"g2"_s);
    // These pointers belong to g2's cards and are used again while the store is busy, so a change
    // of the busy state must not rebuild the cards.
    QList<QCheckBox *> marks = view->memberStrip()->findChildren<QCheckBox *>();
    ASSERT_EQ(marks.size(), 3);
    marks[0]->click();
    marks[2]->click();
    EXPECT_EQ(view->markedCount()->text(), u"Отмечено: 2"_s);
    EXPECT_TRUE(view->trashButton()->isEnabled());
    EXPECT_TRUE(view->clearMarksButton()->isEnabled());

    store().setBusy(true);
    EXPECT_FALSE(view->trashButton()->isEnabled());
    EXPECT_FALSE(view->clearMarksButton()->isEnabled());
    EXPECT_FALSE(view->searchButton()->isEnabled());
    // A busy store blocks what would start a command or drop the marks, but the user can go on
    // marking files and comparing them.
    EXPECT_TRUE(marks[1]->isEnabled());
    EXPECT_TRUE(view->compareButton()->isEnabled());
    store().setBusy(false);

    view->trashButton()->click();
    ASSERT_TRUE(view->trashSheet());
    auto *review = view->trashSheet()->findChild<DuplicateTrashReview *>();
    ASSERT_TRUE(review);
    EXPECT_TRUE(review->findChildren<QLabel *>().size() > 3);
    // Escape closes the review and leaves the marks.
    QTest::keyClick(view->trashSheet(), Qt::Key_Escape);
    // Escape is answered through the event loop, so the finder's request is gone only after a
    // wait. It has to be gone before the second click, which opens a new sheet.
    ASSERT_TRUE(waitUntil([&] { return !view->finder().confirmTrash(); }));
    EXPECT_EQ(view->finder().marked().size(), 2);

    view->trashButton()->click();
    // Looked up again, because the earlier review belonged to the sheet that has closed.
    review = view->trashSheet()->findChild<DuplicateTrashReview *>();
    // A sync that starts while the review is open turns off confirming at once, but the user can
    // still back out.
    store().setSyncing(true);
    EXPECT_FALSE(review->confirmButton()->isEnabled());
    EXPECT_TRUE(review->cancelButton()->isEnabled());
    store().setSyncing(false);
    review->confirmButton()->click();
    // Confirming ends the request immediately while the command is yet to finish, so both marks
    // are still there at this point. Dropping them now would lose the selection if the command
    // failed.
    EXPECT_FALSE(view->finder().confirmTrash());
    EXPECT_EQ(view->finder().marked().size(), 2);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(backend.runs().size(), 1);
    EXPECT_EQ(backend.runs()[0].arguments[0], u"duplicates-validate"_s);
}

// Two of the files have the same name in different folders, so only the path under each name tells
// them apart.
TEST_F(DuplicateViewsTest, TrashReviewListsTheFilesInTheOrderGiven)
{
    const QList<DuplicateMember> files = {member(u"x"_s, u"/a/IMG.JPG"_s), member(u"y"_s, u"/b/IMG.JPG"_s),
                                          member(u"z"_s, u"/c/other.jpg"_s)};
    int confirmed = 0;
    DuplicateTrashReview review(
        files, [&] { ++confirmed; }, store(), [] {});
    QStringList texts;
    for (QLabel *label : review.findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(u"Файлов из всех просмотренных групп: 3"_s));
    // Each matching file gives two labels, its name and then its path, so two files give four
    // texts. Their sequence shows that the review keeps the order it was given, and other.jpg does
    // not pass the filter.
    EXPECT_EQ(texts.filter(u"IMG.JPG"_s),
              QStringList({u"IMG.JPG"_s, u"/a/IMG.JPG"_s, u"IMG.JPG"_s, u"/b/IMG.JPG"_s}));
    review.confirmButton()->click();
    EXPECT_EQ(confirmed, 1);
}

TEST_F(DuplicateViewsTest, ComparisonOpensAfreshForEachRequestWithTheFirstTwoFiles)
{
    auto view = browser();
    view->compareButton()->click();
    ASSERT_TRUE(view->comparisonSheet());
    QDialog *first = view->comparisonSheet();
    auto *comparison = first->findChild<DuplicateComparisonView *>();
    ASSERT_TRUE(comparison);
    EXPECT_EQ(comparison->left(), u"a"_s);
    EXPECT_EQ(comparison->right(), u"b"_s);
    EXPECT_EQ(comparison->picker(0)->count(), 2);
    // While the comparison is open the browser's keys are off, or the arrows would change the
    // group behind it. They come back once the finder has dropped the comparison.
    EXPECT_FALSE(view->keyboard()->configuration().enabled);
    first->reject();
    ASSERT_TRUE(waitUntil([&] { return !view->finder().comparison(); }));
    EXPECT_TRUE(view->keyboard()->configuration().enabled);
    // The first dialog was rejected, so its pointer is not used again and the new sheet is asked
    // for from the view.
    view->compareButton()->click();
    ASSERT_TRUE(view->comparisonSheet());
}

TEST_F(DuplicateViewsTest, ComparisonSidesZoomApartAndAGroupOfOneLeavesTheRightPickerAlone)
{
    DuplicateComparisonView comparison(group(u"g"_s, {u"a"_s, u"b"_s, u"c"_s}), images, [] {});
    comparison.resize(DuplicateComparisonView::sheetSize);
    comparison.show();
    ComparisonImageView *left = comparison.image(0);
    ComparisonImageView *right = comparison.image(1);
    ASSERT_TRUE(left && right);
    // The hint names the way a mouse zooms, which the wheel below takes.
    EXPECT_TRUE(comparison.help()->text().contains(u"колесо мыши с Ctrl"_s))
        << comparison.help()->text().toStdString();
    // A double click returns a side to scale 1, so the wheel starts from there. An angle of 240 is
    // two notches of 120, and 1.25 × 1.25 = 1.5625.
    QTest::mouseDClick(left, Qt::LeftButton);
    QWheelEvent zoomIn(QPointF(50, 50), left->mapToGlobal(QPointF(50, 50)), {}, {0, 240}, Qt::NoButton,
                       Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(left, &zoomIn);
    EXPECT_DOUBLE_EQ(left->zoom().scale, 1.5625);
    // The pan is the whole way from press to release, (150 - 100, 120 - 100) = (50, 20). The first
    // small move of 4 pixels counts too, and the wheel before it added no pan of its own.
    QTest::mousePress(left, Qt::LeftButton, {}, {100, 100});
    QTest::mouseMove(left, {104, 100});
    QTest::mouseMove(left, {150, 120});
    QTest::mouseRelease(left, Qt::LeftButton, {}, {150, 120});
    EXPECT_EQ(left->zoom().pan, QPointF(50, 20));
    EXPECT_EQ(right->zoom().scale, 1);
    EXPECT_EQ(right->zoom().pan, QPointF());

    // Another file on the right starts afresh there and leaves the left as it was. The right side is
    // zoomed first, so a view that kept its zoom across files would show here.
    QWheelEvent zoomRight(QPointF(50, 50), right->mapToGlobal(QPointF(50, 50)), {}, {0, 240}, Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(right, &zoomRight);
    ASSERT_NE(right->zoom().scale, 1);
    // Side 1 is the right one. Both images are asked for again afterwards, since the pointers
    // taken earlier may belong to views that have been replaced.
    comparison.choose(1, u"c"_s);
    ASSERT_TRUE(comparison.image(1));
    EXPECT_EQ(comparison.image(1)->member().id, u"c"_s);
    EXPECT_EQ(comparison.image(1)->zoom().scale, 1);
    EXPECT_EQ(comparison.image(1)->zoom().pan, QPointF());
    ComparisonImageView *leftNow = comparison.image(0);
    ASSERT_TRUE(leftNow);
    EXPECT_EQ(leftNow->member().id, u"a"_s);
    EXPECT_DOUBLE_EQ(leftNow->zoom().scale, 1.5625);
    EXPECT_EQ(leftNow->zoom().pan, QPointF(50, 20));
    // A double click near the corner, away from the middle of the picture, resets scale and pan
    // together.
    QTest::mouseDClick(leftNow, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(leftNow->zoom().scale, 1);
    EXPECT_EQ(leftNow->zoom().pan, QPointF());
}

// The finder never asks for it, but a group of fewer than two files must not read past its members: a
// side without a file shows its picker alone.
TEST_F(DuplicateViewsTest, AComparisonOfFewerThanTwoFilesShowsThePickerAloneWhereAFileIsMissing)
{
    // One group to open: its member ids and the id expected on the left. The right side has no
    // file in either case.
    struct Case
    {
        const char *name;
        QStringList members;
        QString left;
    };
    const QList<Case> cases = {{"one file", {u"a"_s}, u"a"_s}, {"no file", {}, u""_s}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DuplicateComparisonView comparison(group(u"g"_s, c.members), images, [] {});
        comparison.resize(DuplicateComparisonView::sheetSize);
        comparison.show();
        EXPECT_EQ(comparison.left(), c.left);
        EXPECT_EQ(comparison.right(), u""_s);
        // The left side has an image exactly when the group has a member; the right one would need
        // a second. Both pickers still list the whole group.
        EXPECT_EQ(bool(comparison.image(0)), !c.members.isEmpty());
        EXPECT_FALSE(comparison.image(1));
        for (int side : {0, 1})
            EXPECT_EQ(comparison.picker(side)->count(), c.members.size());
        // Choosing on the empty side brings the file in with its image.
        if (!c.members.isEmpty()) {
            // The only file is already on the left, so this also shows that both sides may hold
            // the same file.
            comparison.choose(1, c.members.first());
            ASSERT_TRUE(comparison.image(1));
            EXPECT_EQ(comparison.image(1)->member().id, c.members.first());
        }
    }
}

TEST_F(DuplicateViewsTest, OpenLargeShowsTheViewerOnTheGroupsPhotosAndStopsTheArrows)
{
    auto view = browser();
    view->finder().selectGroup(u"g2"_s);
    const QList<QPushButton *> buttons = view->memberStrip()->findChildren<QPushButton *>();
    // Each card has its own button with this text. The search stops at the first, which belongs to
    // c, the group's first file.
    QPushButton *large = nullptr;
    for (QPushButton *button : buttons)
        if (button->text() == u"Крупно"_s) {
            large = button;
            break;
        }
    ASSERT_TRUE(large);
    large->click();
    // The viewer is told which photo to start with and gets the group's photos in group order, so
    // paging in it stays inside the group.
    EXPECT_EQ(viewerOpened, QStringList({u"c"_s}));
    EXPECT_EQ(viewerPhotos, QStringList({u"c"_s, u"d"_s, u"e"_s}));
    ASSERT_TRUE(view->previewSheet());
    EXPECT_FALSE(view->keyboard()->configuration().enabled);
    // The viewer shows a failing command's error itself; the finder's alert waits until it closes.
    store().setError(u"Нет доступа"_s);
    EXPECT_FALSE(view->errorAlert());
    // Plays the part of the viewer asking to be closed. The error set meanwhile is kept, not lost,
    // and the alert appears with its text once the preview is gone.
    closeViewer();
    ASSERT_TRUE(waitUntil([&] { return !view->finder().preview(); }));
    EXPECT_TRUE(view->keyboard()->configuration().enabled);
    ASSERT_TRUE(view->errorAlert());
    EXPECT_EQ(view->errorAlert()->informativeText(), u"Нет доступа"_s);
}

TEST_F(DuplicateViewsTest, ScopeRowShowsTheFolderButtonAndThePickerEditsTheScope)
{
    auto view = browser();
    EXPECT_FALSE(view->folderButton()->isVisible());
    view->scopePicker()->setCurrentIndex(1);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(), so
    // the signal is sent by hand after the index is set.
    Q_EMIT view->scopePicker()->activated(1);
    EXPECT_TRUE(view->folderButton()->isVisible());
    EXPECT_EQ(view->folderButton()->text(), u"Выбрать папки…"_s);
    EXPECT_EQ(view->emptyText()->text(), u"Выбери папки для поиска."_s);
    EXPECT_FALSE(view->searchButton()->isEnabled());

    view->folderButton()->click();
    DuplicateFolderPicker *picker = view->folderPicker();
    ASSERT_TRUE(picker);
    EXPECT_FALSE(view->keyboard()->configuration().enabled);
    // The photos all lie directly in the one root, so the picker has a single folder to offer.
    ASSERT_EQ(picker->rows().size(), 1);
    EXPECT_FALSE(picker->clearButton()->isEnabled());
    EXPECT_TRUE(picker->subfolders()->isChecked());
    picker->rows()[0]->click();
    // The browser behind the picker follows the choice at once, before Done: the button counts the
    // folder and searching becomes possible.
    EXPECT_EQ(view->folderButton()->text(), u"Изменить выбор (1)…"_s);
    EXPECT_TRUE(view->searchButton()->isEnabled());
    picker->subfolders()->click();
    EXPECT_FALSE(view->finder().folderScope().includeSubfolders);

    picker->searchField()->setText(u"нет такой"_s);
    EXPECT_TRUE(picker->rows().isEmpty());
    EXPECT_EQ(picker->emptyText()->text(), u"Папки не найдены."_s);
    picker->searchField()->clear();
    ASSERT_EQ(picker->rows().size(), 1);
    // Filtering rebuilds the rows, so the check mark has to come from the scope and not from the
    // row that was clicked.
    EXPECT_TRUE(picker->rows()[0]->isChecked());
    // Clearing drops the chosen folders only. The subfolder option stays off, as it was set above.
    picker->clearButton()->click();
    EXPECT_FALSE(picker->rows()[0]->isChecked());
    EXPECT_FALSE(picker->subfolders()->isChecked());
    picker->doneButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !view->finder().choosingFolders(); }));
    // Done closes the picker without settling the scope, which is still a draft.
    EXPECT_TRUE(view->finder().draftScope());
}

TEST_F(DuplicateViewsTest, StoreErrorsShowInTheFindersOwnAlert)
{
    auto view = browser();
    store().setError(u"Файл выбора не записан"_s);
    ASSERT_TRUE(view->errorAlert());
    EXPECT_EQ(view->errorAlert()->windowTitle(), u"Не удалось завершить"_s);
    EXPECT_EQ(view->errorAlert()->text(), u"Не удалось завершить"_s);
    EXPECT_EQ(view->errorAlert()->informativeText(), u"Файл выбора не записан"_s);
    ASSERT_EQ(view->errorAlert()->buttons().size(), 1);
    // Dismissing the alert must also clear the store's error, or the same error would remain to be
    // shown again.
    view->errorAlert()->buttons()[0]->click();
    ASSERT_TRUE(waitUntil([&] { return !store().error(); }));
}
