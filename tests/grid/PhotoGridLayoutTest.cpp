/*
 * Checks the arithmetic that places cards in the grid, from the column count to card frames to the
 * parts inside one card. The tests build a layout from a width, a card size and a warning flag per
 * card, then compare its answers with sums written out from paddings, spacings and line heights.
 * They also ask the reverse question, which card lies at a point or in a band, and check it
 * against the same frames. Two suites run over tables of cases.
 */
#include "grid/PhotoGridLayout.h"

#include "grid/PhotoCardFrames.h"
#include "grid/PhotoCardGeometry.h"
#include "grid/PhotoGridSelection.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct ColumnCase
{
    double width;
    // The wanted card size decides how many columns fit; the columns then share the width that is
    // left over, so a card can come out wider than this.
    double size;
    int columns;
};

class PhotoGridColumnsTest : public testing::TestWithParam<ColumnCase>
{
};

TEST_P(PhotoGridColumnsTest, FitsAsManyColumnsAsTheWidthHoldsAndAtLeastOne)
{
    const ColumnCase c = GetParam();
    // Unlike keyColumns, whose result the next check clamps, columns itself has to answer 1 for a
    // pane too narrow for a card.
    EXPECT_EQ(PhotoGridLayout::columns(c.width, c.size), c.columns);
    // Key movement counts columns with the same formula; below one it moves by single photos.
    EXPECT_EQ(std::max(1, PhotoGridSelection::keyColumns(c.width, c.size)), c.columns);
}

// A row of n cards takes 32 points of outer padding, n sizes and n − 1 gaps of 18. In 1000 points
// at size 120, seven cards need 980 and eight 1118, so 7; at size 260, three need 848 and four
// 1126, so 3.
INSTANTIATE_TEST_SUITE_P(Widths, PhotoGridColumnsTest,
                         testing::Values(ColumnCase{100, 190, 1}, // narrower than one card
                                         ColumnCase{222, 190, 1}, // exactly one card and padding
                                         ColumnCase{32 + 190 * 2 + 18, 190, 2}, // exactly two
                                         ColumnCase{32 + 190 * 2 + 17, 190, 1}, // one point short of two
                                         ColumnCase{1000, 120, 7}, ColumnCase{1000, 260, 3}));

TEST(PhotoGridLayoutTest, CardsFillTheirColumnsRowByRowWithTheDesignedSpacing)
{
    // 2 columns of (500 − 32 − 18) / 2 = 225 points.
    const PhotoGridLayout layout(500, 190, std::vector<bool>(5, false));
    // An ASSERT, since the frame checks below mean nothing with another column count.
    ASSERT_EQ(layout.columnCount(), 2);
    EXPECT_DOUBLE_EQ(layout.columnWidth(), 225);
    const double plain = PhotoCardGeometry::cardHeight(190, false);
    // Padding of 7 above and below, a thumbnail 0.65 of the card size high, and two text lines of
    // 18 and 16 with gaps of 6: 183.5 points. The height follows from the asked size 190, not from
    // the stretched width 225.
    EXPECT_DOUBLE_EQ(plain, 7 + 190 * 0.65 + 6 + 18 + 6 + 16 + 7);

    EXPECT_EQ(layout.cardFrame(0), (ViewRect{16, 16, 225, plain}));
    EXPECT_EQ(layout.cardFrame(1), (ViewRect{16 + 225 + 18, 16, 225, plain}));
    // Card 4 opens the third row, two pitches of 183.5 + 22 below the top padding, at y = 427.
    EXPECT_EQ(layout.cardFrame(4), (ViewRect{16, 16 + 2 * (plain + 22), 225, plain}));
    EXPECT_DOUBLE_EQ(layout.contentHeight(), 16 + 3 * plain + 2 * 22 + 16);
    // Index 5 is one past the last card and gives a null frame.
    EXPECT_TRUE(layout.cardFrame(5).isNull());
}

TEST(PhotoGridLayoutTest, AWarnedCardMakesItsRowTallerButNotItsNeighbour)
{
    const PhotoGridLayout layout(500, 190, {false, true, false});
    const double plain = PhotoCardGeometry::cardHeight(190, false);
    const double warned = PhotoCardGeometry::cardHeight(190, true);
    EXPECT_DOUBLE_EQ(warned - plain, 6 + 17);
    // A frame keeps its own card's height, so card 0 stays 183.5 high beside a neighbour of 206.5.
    // The next row starts below the taller one, at 16 + 206.5 + 22 = 244.5.
    EXPECT_DOUBLE_EQ(layout.cardFrame(0).height, plain);
    EXPECT_DOUBLE_EQ(layout.cardFrame(1).height, warned);
    EXPECT_DOUBLE_EQ(layout.cardFrame(2).y, 16 + warned + 22);
}

TEST(PhotoGridLayoutTest, FindsTheCardsOfABandAndTheCardUnderAPoint)
{
    const PhotoGridLayout layout(500, 190, std::vector<bool>(7, false));
    const double rowPitch = PhotoCardGeometry::cardHeight(190, false) + 22;
    // A band inside the second row only.
    EXPECT_EQ(layout.cardsBetween(16 + rowPitch + 5, 16 + rowPitch + 10),
              (std::pair<qsizetype, qsizetype>{2, 4}));
    // From the top padding to below the last row: every card.
    EXPECT_EQ(layout.cardsBetween(0, 10000), (std::pair<qsizetype, qsizetype>{0, 7}));

    EXPECT_EQ(layout.cardAt({20, 20}), 0);
    EXPECT_EQ(layout.cardAt({16 + 225 + 18 + 1, 16 + rowPitch + 1}), 3);
    // Column 0 ends at 241 and column 1 starts at 259, so x = 246 hits neither.
    EXPECT_EQ(layout.cardAt({16 + 225 + 5, 20}), std::nullopt);           // between the columns
    EXPECT_EQ(layout.cardAt({20, 16 + rowPitch - 5}), std::nullopt);      // between the rows
    // Seven cards leave card 6 alone in the fourth row, in column 0; x = 300 falls in the column
    // beside it.
    EXPECT_EQ(layout.cardAt({300, 16 + 3 * rowPitch + 5}), std::nullopt); // empty end of the last row
    EXPECT_EQ(layout.cardAt({5, 5}), std::nullopt);                       // padding
}

TEST(PhotoGridLayoutTest, EveryCardIsFoundAtItsCentreAndInItsRowsBandPastTallerRows)
{
    // Three columns; rows 1 and 3 of five hold a warned card, so later tops add up both extra heights.
    std::vector<bool> warned(14, false);
    // With three columns, card 4 is in row 4 / 3 = 1 and card 9 in row 9 / 3 = 3, counted from 0.
    warned[4] = warned[9] = true;
    const PhotoGridLayout layout(700, 190, warned);
    ASSERT_EQ(layout.columnCount(), 3);
    const double plain = PhotoCardGeometry::cardHeight(190, false);
    const double tall = PhotoCardGeometry::cardHeight(190, true);
    // Rows 0 and 2 are plain, rows 1 and 3 tall: 16 + 2 · 205.5 + 2 · 228.5 = 884.
    EXPECT_DOUBLE_EQ(layout.cardFrame(12).y, 16 + 2 * (plain + 22) + 2 * (tall + 22));
    EXPECT_DOUBLE_EQ(layout.contentHeight(), 16 + 3 * plain + 2 * tall + 4 * 22 + 16);
    for (qsizetype card = 0; card < layout.count(); ++card) {
        const ViewRect frame = layout.cardFrame(card);
        EXPECT_EQ(frame.height, warned[size_t(card)] ? tall : plain) << card;
        // The centre comes from the card's own frame, so a plain card in a tall row is probed
        // within its own height.
        EXPECT_EQ(layout.cardAt({frame.x + frame.width / 2, frame.y + frame.height / 2}), card) << card;
        const auto [first, end] = layout.cardsBetween(frame.y, frame.y + 1);
        // Integer division finds the first card of the row: 13 / 3 * 3 = 12. The last row holds
        // just 12 and 13, so its end is cut from 15 to 14.
        EXPECT_EQ(first, card / 3 * 3) << card;
        EXPECT_EQ(end, std::min<qsizetype>(layout.count(), first + 3)) << card;
    }
}

struct FramesCase
{
    const char *name;
    double width;
    double size;
    int count;
    // Every card whose index is a multiple of this carries the warning line (0: none).
    int warnedEvery;
};

class PhotoCardFramesTest : public testing::TestWithParam<FramesCase>
{
};

// The frames computed from the layout answer as a table of every card's frame did.
TEST_P(PhotoCardFramesTest, AnswersAsTheTableOfEveryFrame)
{
    const FramesCase c = GetParam();
    QList<Photo> photos;
    // Zero is tested before the remainder is taken, since i % 0 is undefined. With 7, cards 0, 7,
    // 14 and so on carry the warning.
    for (int i = 0; i < c.count; ++i)
        photos.append(Photo{.id = QStringLiteral("p%1").arg(i),
                            .needsReview = c.warnedEvery && i % c.warnedEvery == 0});
    const PhotoGridLayout layout = PhotoGridLayout::of(c.width, c.size, photos);
    // The plain answer to compare with: the frames by photo id, searched one by one.
    QHash<QString, ViewRect> table;
    for (int i = 0; i < c.count; ++i)
        table.insert(photos[i].id, layout.cardFrame(i));
    const PhotoCardFrames frames(layout, photos);

    const double height = layout.contentHeight();
    const double width = layout.contentWidth();
    // Bands are x, y, width, height. The last one covers the gap to the right of the first card
    // and shares an edge with its frame, where a slip in the column arithmetic would show. It asks
    // for card 0 in the empty layout too, so cardFrame has to accept an index past the end.
    const QList<ViewRect> bands = {
        {0, 0, width, height}, // everything
        {-50, -50, 10, 10},    // outside
        {0, 0, 5, height},     // the left padding only
        {20, 20, 1, 1},        // a point's worth inside the first card
        {width / 3, height / 4, width / 5, height / 2},
        {0, height / 2, width, 0},          // no height
        {10, height - 30, width - 20, 100}, // over the last row and past the end
        {layout.cardFrame(0).x + layout.cardFrame(0).width, 0, PhotoGridLayout::columnSpacing, height},
    };
    for (const ViewRect &band : bands) {
        QHash<QString, ViewRect> meeting;
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            if (it.value().intersects(band))
                meeting.insert(it.key(), it.value());
        EXPECT_EQ(frames.meeting(band), meeting) << c.name << " " << band.x << "," << band.y;
    }
    // Steps of 7.5 and 11 are finer than the gaps of 22 and 18, so no gap is jumped over, and both
    // loops run past the content's end.
    for (double y = 0; y < height + 40; y += 7.5) {
        for (double x = 0; x < width + 20; x += 11) {
            const bool inTable = std::any_of(table.cbegin(), table.cend(), [&](const ViewRect &frame) {
                return frame.contains({x, y});
            });
            // ASSERT stops at the first point that differs; one wrong edge would otherwise be
            // reported many times.
            ASSERT_EQ(frames.anyContains({x, y}), inTable) << c.name << " " << x << "," << y;
        }
    }
    if (c.count > 0) {
        EXPECT_TRUE(frames.contains(photos.last().id));
    }
    EXPECT_FALSE(frames.contains(QStringLiteral("absent")));
}

// At 700 points and size 150, 40 cards fill ten rows of four. At 1200 and size 100 ten columns
// fit, and 53 cards end in a row of three.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PhotoCardFramesTest,
    testing::Values(FramesCase{"empty", 700, 150, 0, 0}, FramesCase{"one", 700, 150, 1, 1},
                    FramesCase{"plain", 700, 150, 40, 0}, FramesCase{"warned rows", 700, 150, 40, 7},
                    FramesCase{"one column", 120, 190, 9, 2}, FramesCase{"wide", 1200, 100, 53, 5}),
    [](const auto &info) {
        // GoogleTest accepts letters, digits and underscores in a case name, so "one column" has
        // to become "one_column".
        QString name = QString::fromUtf8(info.param.name);
        return name.replace(u' ', u'_').toStdString();
    });

TEST(PhotoCardGeometryTest, PartsAreWhereTheCardDrawsThemAndPaddingBelongsToNone)
{
    // A warned card of size 190 is 206.5 high, so the frame ends at 406.5 and its content 7 points
    // earlier, at 399.5.
    const ViewRect frame{100, 200, 225, PhotoCardGeometry::cardHeight(190, true)};
    const PhotoCardGeometry card(frame, 190, true);
    EXPECT_EQ(card.thumbnail(), (ViewRect{107, 207, 211, 190 * 0.65}));
    // Top of the first text row, 336.5. The check box is 16 high in a row of 18, hence its offset
    // of 1.
    const double row = 207 + 190 * 0.65 + 6;
    EXPECT_EQ(card.checkBox(), (ViewRect{107, row + 1, 16, 16}));
    // The labels start 8 points right of the check box (107 + 16 + 8) and run to the right padding
    // at 100 + 225 − 7 = 318, down through the warning line.
    EXPECT_EQ(card.labels(), (ViewRect{131, row, 318 - 131, 18 + 6 + 16 + 6 + 17}));
    EXPECT_DOUBLE_EQ(card.warning().y, row + 18 + 6 + 16 + 6);

    using Part = PhotoCardGeometry::Part;
    const struct
    {
        ViewPoint point;
        Part part;
    } cases[] = {
        {{150, 250}, Part::thumbnail},
        {{110, row + 5}, Part::checkBox},
        {{200, row + 30}, Part::labels},
        {{102, 250}, Part::none},                        // left padding
        {{120, row + 30}, Part::none},                   // under the check box
        {{200, frame.y + frame.height - 2}, Part::none}, // bottom padding
    };
    for (const auto &c : cases)
        EXPECT_EQ(card.partAt(c.point), c.part) << c.point.x << "," << c.point.y;

    // Without the flag the warning part is empty, although this frame is high enough to hold one.
    EXPECT_TRUE(PhotoCardGeometry(frame, 190, false).warning().isEmpty());
}

} // namespace
