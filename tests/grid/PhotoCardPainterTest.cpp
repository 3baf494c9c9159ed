#include "grid/PhotoCardPainter.h"

#include "grid/CardPixmapCache.h"
#include "grid/PhotoCardGeometry.h"
#include "kit/ClassicPalette.h"
#include "support/WidgetTestApplication.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A picture whose every pixel differs from its neighbours, so a picture placed or scaled amiss shows.
QPixmap picture(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed * 40) % 256, (y * 5 + x) % 256, (x * y + seed) % 256));
    return QPixmap::fromImage(image);
}

// One card as the grid shows it: where the view is scrolled to and the card's place, state and picture.
struct Card
{
    bool dark = false;
    double cardSize = 190;
    ViewRect frame{16.25, 1'000'040.5, 210.5, 0};
    bool needsReview = false;
    bool checked = false;
    QPixmap thumbnail = picture({165, 123}, 1);
    double scrolledTo = 1'000'000;

    PhotoCardGeometry geometry() const
    {
        ViewRect sized = frame;
        sized.height = PhotoCardGeometry::cardHeight(cardSize, needsReview);
        return {sized, cardSize, needsReview};
    }
};

class CardCanvas
{
public:
    CardCanvas() { m_widget.resize(300, 320); }

    // The card painted on the grid's background, through `pixmaps` or, without, with every part drawn.
    QImage paint(const Card &card, CardPixmapCache *pixmaps)
    {
        m_widget.setPalette(ClassicPalette::applicationPalette(card.dark));
        const ClassicPalette palette = ClassicPalette::of(m_widget);
        QImage image(300, 320, QImage::Format_RGB32);
        image.fill(palette.grid());
        QPainter painter(&image);
        painter.translate(0, -card.scrolledTo);
        const Photo photo{.id = QStringLiteral("p1"), .rel = QStringLiteral("trip/IMG_0001.jpg")};
        PhotoCardPainter(palette, &m_widget, pixmaps)
            .paint(painter, card.geometry(), photo, card.checked, card.thumbnail);
        return image;
    }

private:
    QWidget m_widget;
};

// The largest difference of one colour channel between two images of a size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// Copying a pixmap blends once where drawing blends per part, and an antialiased edge drawn in bands
// comes out a little apart where it crosses a band's border: a few levels of rounding at most.
constexpr int roundingLevels = 3;

} // namespace

TEST(PhotoCardPainterTest, APaintedCardLooksAsWithEveryPartDrawnAfresh)
{
    CardCanvas canvas;
    for (const bool dark : {false, true})
        for (const bool checked : {false, true})
            for (const bool withPicture : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << "dark " << dark << ", checked " << checked << ", picture " << withPicture);
                Card card{.dark = dark, .checked = checked};
                if (!withPicture)
                    card.thumbnail = QPixmap();
                CardPixmapCache pixmaps;
                const QImage drawn = canvas.paint(card, nullptr);
                EXPECT_LE(largestDifference(canvas.paint(card, &pixmaps), drawn), roundingLevels);
                // Painted again from the kept pixmaps alone.
                EXPECT_LE(largestDifference(canvas.paint(card, &pixmaps), drawn), roundingLevels);
            }
}

TEST(PhotoCardPainterTest, ACardDrawsAnewWhatChangedAndCopiesTheRest)
{
    struct Change
    {
        const char *name;
        std::function<void(Card &)> apply;
        // The frame, the picture, or both drawn anew.
        int drawings;
    };
    const Change changes[] = {
        {"the same card again", [](Card &) {}, 0},
        {"scrolled by whole pixels", [](Card &card) { card.scrolledTo -= 37; }, 0},
        {"scrolled by half a pixel", [](Card &card) { card.scrolledTo += 0.5; }, 2},
        {"another card in the same column", [](Card &card) { card.frame.y += 2 * 217; }, 0},
        {"the dark appearance", [](Card &card) { card.dark = true; }, 1},
        {"checked", [](Card &card) { card.checked = true; }, 1},
        {"the warning line of a changed file", [](Card &card) { card.needsReview = true; }, 1},
        {"a larger card size", [](Card &card) { card.cardSize = 220; }, 2},
        {"a wider column", [](Card &card) { card.frame.width += 20; }, 2},
        {"the thumbnail replaced",
         [](Card &card) {
             card.thumbnail = picture({165, 123}, 2);
         },
         1},
        {"the picture not there yet", [](Card &card) { card.thumbnail = QPixmap(); }, 1},
    };
    CardCanvas canvas;
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        CardPixmapCache pixmaps;
        Card card;
        canvas.paint(card, &pixmaps);
        const int before = pixmaps.drawings();
        change.apply(card);
        const QImage painted = canvas.paint(card, &pixmaps);
        EXPECT_EQ(pixmaps.drawings() - before, change.drawings);
        EXPECT_LE(largestDifference(painted, canvas.paint(card, nullptr)), roundingLevels);
    }
}

TEST(PhotoCardPainterTest, TheKeptPixmapsStayWithinTheirMemory)
{
    CardCanvas canvas;
    Card card;
    const QPixmap first = card.thumbnail;
    // Unbounded, the first picture is kept; with room for about one card's frame and picture, the
    // pictures after it push it out and it is drawn again.
    for (const qsizetype bytes : {qsizetype(64) << 20, qsizetype(260) << 10}) {
        SCOPED_TRACE(bytes);
        CardPixmapCache pixmaps(bytes);
        card.thumbnail = first;
        canvas.paint(card, &pixmaps);
        for (int seed = 2; seed < 10; ++seed) {
            card.thumbnail = picture({165, 123}, seed);
            canvas.paint(card, &pixmaps);
        }
        const int drawn = pixmaps.drawings();
        card.thumbnail = first;
        const QImage painted = canvas.paint(card, &pixmaps);
        EXPECT_EQ(pixmaps.drawings() - drawn, bytes < (qsizetype(1) << 20) ? 1 : 0);
        EXPECT_LE(largestDifference(painted, canvas.paint(card, nullptr)), roundingLevels);
    }
}
