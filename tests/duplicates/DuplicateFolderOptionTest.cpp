/*
 * Checks how the list of folders to choose from is built out of roots and photo paths, and how a
 * typed query narrows it. options() makes the full list in display order, and shown() then filters
 * that list.
 */
#include "duplicates/DuplicateFolderOption.h"

#include "support/CatalogFixtures.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList paths(const QList<DuplicateFolderOption> &options)
{
    QStringList result;
    for (const DuplicateFolderOption &option : options)
        result.append(option.path);
    return result;
}

Root root(const QString &id, const QString &path)
{
    return Root{.id = id, .path = path, .online = true};
}

} // namespace

TEST(DuplicateFolderOption, EveryFolderOnTheWayToAPhotoOnceInFileBrowserOrder)
{
    using fixture::photo;
    // r2 has no photos but must still be offered, because a root is an option by itself.
    const QList<Root> roots = {root(u"r1"_s, u"/фото/Архив"_s), root(u"r2"_s, u"/фото/Пусто"_s)};
    const QList<Photo> photos = {
        photo("p1", "2019/Лето/IMG_1.jpg"), photo("p2", "2019/Лето/IMG_2.jpg"),
        photo("p3", "корень.jpg"),          photo("p4", "Папка 10/a.jpg"),
        photo("p5", "Папка 2/b.jpg"),       photo("p6", "x/y.jpg", std::nullopt, "unknown"),
    };
    // Two photos in "2019/Лето" give that folder once, and its parent "2019" is listed although no
    // photo lies directly in it. "корень.jpg" adds nothing beyond the root, and p6 is skipped
    // because its root isn't known. Numbers in names sort by value, so "Папка 2" precedes "Папка
    // 10".
    const QList<DuplicateFolderOption> options = DuplicateFolderOption::options(roots, photos);
    EXPECT_EQ(paths(options),
              QStringList({u"/фото/Архив"_s, u"/фото/Архив/2019"_s, u"/фото/Архив/2019/Лето"_s,
                           u"/фото/Архив/Папка 2"_s, u"/фото/Архив/Папка 10"_s, u"/фото/Пусто"_s}));
    // An option is identified by its root's id and the path below it, which is empty for the root
    // itself.
    EXPECT_EQ(options[0].id, (DuplicateFolder{u"r1"_s, u""_s}));
    EXPECT_EQ(options[2].id, (DuplicateFolder{u"r1"_s, u"2019/Лето"_s}));
    EXPECT_EQ(options[5].id, (DuplicateFolder{u"r2"_s, u""_s}));

    EXPECT_TRUE(DuplicateFolderOption::options({}, photos).isEmpty());
}

TEST(DuplicateFolderOption, QueryMatchesWholePathsIgnoringCaseAndAccentsAsTyped)
{
    using fixture::photo;
    const QList<DuplicateFolderOption> options = DuplicateFolderOption::options(
        {root(u"r1"_s, u"/фото/Архив"_s), root(u"r2"_s, u"/media/Café photos"_s)},
        {photo("p1", "2019/Лето/a.jpg"), photo("p2", "Ёлка/b.jpg", std::nullopt, "r2")});
    EXPECT_EQ(DuplicateFolderOption::shown(options, u""_s).size(), options.size());
    // The word is in the root's path, so it matches the folders below as well.
    EXPECT_EQ(paths(DuplicateFolderOption::shown(options, u"архив"_s)),
              QStringList({u"/фото/Архив"_s, u"/фото/Архив/2019"_s, u"/фото/Архив/2019/Лето"_s}));
    EXPECT_EQ(paths(DuplicateFolderOption::shown(options, u"CAFE"_s)),
              QStringList({u"/media/Café photos"_s, u"/media/Café photos/Ёлка"_s}));
    // Only the matching folder is returned; its parent isn't added to show the way.
    EXPECT_EQ(paths(DuplicateFolderOption::shown(options, u"елка"_s)),
              QStringList({u"/media/Café photos/Ёлка"_s}));
    // Spaces are not trimmed: only paths holding a space match.
    EXPECT_EQ(paths(DuplicateFolderOption::shown(options, u" "_s)),
              QStringList({u"/media/Café photos"_s, u"/media/Café photos/Ёлка"_s}));
    EXPECT_TRUE(DuplicateFolderOption::shown(options, u"нет такой"_s).isEmpty());
}
