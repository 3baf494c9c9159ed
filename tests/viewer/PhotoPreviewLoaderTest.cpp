/*
 * Tests the stages in which the viewer's pictures are read: a cached thumbnail, the original, the
 * photos ahead, and a larger detail picture when zoomed in. A change of the model calls the
 * loader's sync, and the pictures it gets through the image cache end up in the model. Reads
 * finish later, so the tests wait on conditions instead of checking straight after a call. Tests
 * that need other data edit a copy of the catalog and set it in the store.
 */
#include "viewer/PhotoPreviewLoader.h"

#include "support/HeldImages.h"
#include "viewer/ViewerFixture.h"

#include <QFile>
#include <gtest/gtest.h>

using fixture::text;

namespace {

class PhotoPreviewLoaderTest : public ViewerFixture
{
protected:
    // A viewer's model with its loader, as the view wires them.
    struct Opened
    {
        // The loader is built on this model. Members are destroyed in reverse order, so declaring
        // the model first lets the loader go before it.
        std::unique_ptr<PhotoPreviewModel> model;
        std::unique_ptr<PhotoPreviewLoader> loader;
    };

    // Builds, connects and opens a viewer on one photo. Callers with a cache of their own declare
    // it before the result, so it outlives the model.
    Opened load(const char *id, Images &cache)
    {
        PhotoPreviewInputs inputs;
        // The id must be in the store's index, because the iterator is dereferenced at once.
        inputs.originalPhoto = *store().index().photos.find(text(id));
        inputs.navigationPhotos = photos();
        Opened opened;
        opened.model = std::make_unique<PhotoPreviewModel>(store(), cache, std::move(inputs));
        opened.loader = std::make_unique<PhotoPreviewLoader>(*opened.model, checks);
        // The lambda captures the loader's address, not the local struct, so returning the pair
        // leaves it valid. The loader is also the connection's context, which ends the connection
        // when the loader is destroyed.
        PhotoPreviewLoader *loader = opened.loader.get();
        QObject::connect(opened.model.get(), &PhotoPreviewModel::changed, loader,
                         [loader] { loader->sync(); });
        // The connection and the viewport size are in place before the photo appears, so the
        // loader hears of the changes this sets off.
        opened.model->zoomInput().setViewportSize({1200, 800});
        opened.model->appear();
        return opened;
    }
    Opened load(const char *id) { return load(id, images); }

    // Waits until a picture is shown with no original loading, then until the check pool is idle.
    // The zero timeout polls the pool rather than blocking on it. The result is false if either
    // wait gives up.
    bool settled(const PhotoPreviewModel &model)
    {
        return waitUntil([&] { return !model.loadingOriginal() && !model.loadedImage().isNull(); }) &&
               waitUntil([&] {
                   checks.waitForDone(0);
                   return checks.activeThreadCount() == 0;
               });
    }

    // Returns a reference into the given catalog, so edits change that copy and reach the store
    // through setData. An unknown id falls back to the first photo, so the list must not be empty.
    Photo &catalogPhoto(Catalog &catalog, const char *id)
    {
        for (Photo &photo : catalog.photos)
            if (photo.id == text(id))
                return photo;
        return catalog.photos[0];
    }

    QThreadPool checks;
};

} // namespace

TEST_F(PhotoPreviewLoaderTest, TheThumbnailComesFirstThenTheOriginalAndTheNeighboursAhead)
{
    const Photo p1 = photos()[0];
    const Photo p2 = photos()[1];
    const Photo p3 = photos()[2];
    // Fills the cache beforehand, so that the model has a thumbnail to show as soon as it opens.
    images.load(p1.thumb, PhotoPreviewModel::thumbnailSize);
    Opened opened = load("p1");
    // The cached thumbnail is there before anything is read.
    EXPECT_EQ(opened.model->loadedImage().size(), QSize(32, 24));
    ASSERT_TRUE(waitUntil([&] { return opened.model->originalAvailable(); }));
    // The thumbnail is 32 by 24 and the original 64 by 48, so the size tells which one is shown.
    EXPECT_EQ(opened.model->loadedImage().size(), QSize(64, 48));
    EXPECT_FALSE(opened.model->loadingOriginal());
    EXPECT_TRUE(
        waitUntil([&] { return images.cached(p2.path, PhotoPreviewModel::originalSize).has_value(); }));
    // Thumbnails and originals ahead are read as two sets, either may be done first.
    EXPECT_TRUE(
        waitUntil([&] { return images.cached(p2.thumb, PhotoPreviewModel::thumbnailSize).has_value(); }));
    // Two deep, since one decode may outlast a step.
    EXPECT_TRUE(
        waitUntil([&] { return images.cached(p3.path, PhotoPreviewModel::originalSize).has_value(); }));
}

TEST_F(PhotoPreviewLoaderTest, AMissingOrCorruptOriginalKeepsTheThumbnail)
{
    const Photo p1 = photos()[0];
    const Photo p2 = photos()[1];
    QFile::remove(p1.path);
    Opened missing = load("p1");
    ASSERT_TRUE(settled(*missing.model));
    EXPECT_FALSE(missing.model->originalAvailable());
    EXPECT_EQ(missing.model->loadedImage().size(), QSize(32, 24));

    TestImages::writeFile(p2.path, QByteArray("not a picture"));
    Opened corrupt = load("p2");
    // A file that is there but cannot be decoded still counts as available, unlike the removed
    // one; the picture shown stays the thumbnail in both cases.
    ASSERT_TRUE(waitUntil([&] { return corrupt.model->originalAvailable(); }));
    EXPECT_EQ(corrupt.model->loadedImage().size(), QSize(32, 24));
}

TEST_F(PhotoPreviewLoaderTest, AnOfflineFolderOrAChangedFileShowsOnlyTheThumbnail)
{
    // Both fields are set on each pass, so the second pass puts the folder back online and tests
    // the review mark alone.
    for (const bool offline : {true, false}) {
        Catalog catalog = store().data();
        catalog.roots[0].online = !offline;
        catalogPhoto(catalog, "p1").needsReview = !offline;
        store().setData(catalog);
        Opened opened = load("p1");
        bool everLoading = false;
        // Watches the changes themselves, since a short spell of loading would be over by the time
        // the wait below returns.
        QObject::connect(opened.model.get(), &PhotoPreviewModel::changed,
                         [&] { everLoading = everLoading || opened.model->loadingOriginal(); });
        ASSERT_TRUE(settled(*opened.model));
        EXPECT_FALSE(everLoading);
        EXPECT_FALSE(opened.model->originalAvailable());
        EXPECT_EQ(opened.model->loadedImage().size(), QSize(32, 24));
    }
}

TEST_F(PhotoPreviewLoaderTest, APhotoRotatedWhileShownIsReadAgain)
{
    Opened opened = load("p1");
    ASSERT_TRUE(waitUntil([&] { return opened.model->originalAvailable(); }));
    const QString path = photos()[0].path;
    // The new picture is 48 by 64 where the old one was 64 by 48, so its size proves a second
    // read. File and cache are updated before the new stamp reaches the store, so that read finds
    // the new content.
    TestImages::writeFile(path, TestImages::jpeg(TestImages::photoLikePicture(48, 64, 2)));
    images.invalidate(path);
    Catalog catalog = store().data();
    catalogPhoto(catalog, "p1").stamp = text("turned");
    store().setData(catalog);
    EXPECT_TRUE(waitUntil([&] { return opened.model->loadedImage().size() == QSize(48, 64); }));
}

TEST_F(PhotoPreviewLoaderTest, ADetailPictureIsReadOnlyAboveOnePointTwoFiveForLargePhotos)
{
    // The detail value is the size the picture is cached under, empty when none is read. A scale
    // of exactly 1.25 is not enough, a width of 4000 is read in full, 8000 is limited to 6000, and
    // 2200 gets no detail even at scale 3.
    const struct
    {
        int width;
        int height;
        double scale;
        std::optional<int> detail;
    } cases[] = {
        {4000, 3000, 1.25, std::nullopt},
        {4000, 3000, 1.3, 4000},
        {8000, 6000, 1.3, 6000},
        {2200, 1000, 3, std::nullopt},
    };
    for (const auto &c : cases) {
        Catalog catalog = store().data();
        catalogPhoto(catalog, "p1").width = c.width;
        catalogPhoto(catalog, "p1").height = c.height;
        store().setData(catalog);
        // A new cache for each case keeps a detail picture from an earlier case from satisfying
        // this one.
        Images cache(Images::costLimit, 2);
        Opened opened = load("p1", cache);
        ASSERT_TRUE(waitUntil([&] { return opened.model->originalAvailable(); }));
        opened.model->zoomInput().changeZoom(c.scale);
        const QString path = photos()[0].path;
        if (c.detail) {
            EXPECT_TRUE(waitUntil([&] { return !opened.model->highDetailImage().isNull(); })) << c.width;
            EXPECT_TRUE(cache.cached(path, *c.detail).has_value()) << c.width;
        } else {
            // That nothing was read can be told once no work is left, so the loader, the cache and
            // the queued events are all run to the end first.
            ASSERT_TRUE(settled(*opened.model));
            cache.drain();
            QCoreApplication::processEvents();
            EXPECT_TRUE(opened.model->highDetailImage().isNull()) << c.width << " at " << c.scale;
        }
    }
}

TEST_F(PhotoPreviewLoaderTest, AStepDuringALoadIsNeverOverwrittenByTheEarlierPhoto)
{
    HeldImages held(1);
    held.hold();
    Opened opened = load("p1", held.images);
    // Waits for the decode of p1 to begin, so that the step to p2 falls in the middle of a load.
    ASSERT_TRUE(held.waitForDecodes(1));
    opened.model->move(1);
    held.release();
    ASSERT_TRUE(waitUntil([&] { return opened.model->originalAvailable(); }));
    ASSERT_TRUE(settled(*opened.model));
    held.images.drain();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.model->photo().id, text("p2"));
    // Copies of one QImage share a cache key, so this compares the picture itself, which a check
    // of its size would not do.
    EXPECT_EQ(opened.model->loadedImage().cacheKey(),
              held.images.cached(photos()[1].path, PhotoPreviewModel::originalSize)->cacheKey());
}
