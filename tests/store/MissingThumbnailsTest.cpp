/*
 * Covers the check that tells whether a catalog names a thumbnail that is gone from disk. The
 * first test calls the check directly with a lookup over a fixed set of paths. The second goes
 * through the store: a command brings a catalog, the check runs on it, and a positive answer makes
 * the store start a file check by itself.
 */
#include "store/MissingThumbnails.h"

#include "support/EventLoopWait.h"
#include "support/StoreFixture.h"

#include <QCoreApplication>
#include <QSet>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One folder, one photo in it and one face on that photo, tied by the ids r1 and p1, so the cases
// differ just in the two thumbnail paths and the folder's state.
Catalog catalogOf(const QString &photoThumb, const QString &faceThumb, bool online)
{
    Catalog catalog;
    catalog.roots = {Root{u"r1"_s, u"/photos"_s, u""_s, online}};
    catalog.photos = {Photo{.id = u"p1"_s, .root = u"r1"_s, .thumb = photoThumb}};
    catalog.faces = {Face{.id = u"f1"_s, .photo = u"p1"_s, .thumb = faceThumb}};
    return catalog;
}

class ThumbnailCheckTest : public StoreFixture
{
protected:
    void adjustSetup(StoreSetup &setup) override
    {
        setup.thumbnailsMissing = [this](const Catalog &) { return missing.load(); };
    }
    // Atomic because the test changes it on its own thread while the check may read it from a pool
    // thread.
    std::atomic<bool> missing = false;
};

} // namespace

TEST(MissingThumbnails, CountsOnlyPicturesGoneForPhotosWhoseFolderIsOnline)
{
    const QSet<QString> onDisk{u"/t/p.jpg"_s, u"/t/f.jpg"_s};
    const MissingThumbnails::FileExists exists = [&](const QString &path) { return onDisk.contains(path); };
    const struct
    {
        const char *name;
        Catalog catalog;
        bool missing;
    } cases[] = {
        {"all there", catalogOf(u"/t/p.jpg"_s, u"/t/f.jpg"_s, true), false},
        {"photo's gone", catalogOf(u"/t/gone.jpg"_s, u"/t/f.jpg"_s, true), true},
        {"face's gone", catalogOf(u"/t/p.jpg"_s, u"/t/gone.jpg"_s, true), true},
        {"folder offline", catalogOf(u"/t/gone.jpg"_s, u"/t/gone.jpg"_s, false), false},
        {"no thumbnail yet", catalogOf(u""_s, u""_s, true), false},
    };
    for (const auto &each : cases)
        EXPECT_EQ(MissingThumbnails::any(each.catalog, exists), each.missing) << each.name;
}

TEST_F(ThumbnailCheckTest, ACatalogNamingGoneThumbnailsIsFollowedByAFileCheck)
{
    backend.script(u"list"_s, {catalogLine(u"Готово"_s, true)});
    backend.script(u"restore"_s, {catalogLine(u"Каталог восстановлен"_s, true)});
    for (const bool gone : {false, true}) {
        missing = gone;
        for (const QString &command : {u"list"_s, u"restore"_s}) {
            // The recorded runs pile up over the passes, so the ones from this index on belong to
            // the current command.
            const qsizetype before = backend.runs().size();
            store().run({command});
            ASSERT_TRUE(waitIdle());
            // The order matters: the command ends, the pool finishes the check, its result is
            // delivered as an event, and that may start another command, which the second wait
            // lets finish.
            ASSERT_TRUE(waitPoolResults(*QThreadPool::globalInstance(), 10000));
            QCoreApplication::processEvents();
            ASSERT_TRUE(waitIdle());
            QStringList ran;
            for (qsizetype i = before; i < backend.runs().size(); ++i)
                ran.append(backend.runs()[i].arguments.mid(0, 2).join(u' '));
            EXPECT_EQ(ran, gone ? QStringList({command, u"sync-files auto"_s}) : QStringList({command}))
                << command.toStdString();
        }
    }
}
