#include "BenchApplication.h"
#include "BenchStoreSetup.h"
#include "sidebar/SidebarCatalogRows.h"
#include "sidebar/SidebarNavigation.h"
#include "sidebar/SidebarView.h"
#include "sidebar/YearStripRules.h"
#include "window/MainWindowController.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

// The sidebar over a synthetic catalog of 100 000 photos in 500 folders (50 groups of 10), 2 000
// albums of 50 photos, 100 people albums of 20 people and the catalog's 3 333 people. After a new
// catalog the rows and counts are worked out on a pool thread (`SidebarCatalogRows`), then the main
// thread lays the window over them and shows them in the column's widgets (two catalogs that differ
// in one album's name, so every list is compared and one is replaced). The year strip's counts are
// made on a pool thread too.

namespace {

Catalog sidebarCatalog(const QString &firstAlbumName)
{
    Catalog catalog = SyntheticCatalog::make(100000);
    std::mt19937 draw(7);
    catalog.roots.clear();
    for (int i = 0; i < 500; ++i)
        catalog.roots.append(Root{.id = QStringLiteral("r%1").arg(i),
                                  .path = QStringLiteral("/media/disk%1/Фото %2").arg(i % 7).arg(i),
                                  .volume = QString(),
                                  .online = i % 7 != 3});
    for (qsizetype i = 0; i < catalog.photos.size(); ++i)
        catalog.photos[i].root = catalog.roots[i % catalog.roots.size()].id;
    QList<Album> albums;
    for (int i = 0; i < 2000; ++i) {
        Album album{
            QStringLiteral("a%1").arg(i), i == 0 ? firstAlbumName : QStringLiteral("Альбом %1").arg(i), {}};
        for (int k = 0; k < 50; ++k)
            album.photos.append(catalog.photos[qsizetype(draw() % catalog.photos.size())].id);
        albums.append(album);
    }
    catalog.albums = albums;
    QList<PeopleAlbum> peopleAlbums;
    for (int i = 0; i < 100; ++i) {
        PeopleAlbum album{QStringLiteral("pa%1").arg(i), QStringLiteral("Семья %1").arg(i), {}};
        for (int k = 0; k < 20; ++k)
            album.people.append(catalog.people[qsizetype(draw() % catalog.people.size())].id);
        peopleAlbums.append(album);
    }
    catalog.peopleAlbums = peopleAlbums;
    QList<FolderGroup> groups;
    for (int i = 0; i < 50; ++i) {
        FolderGroup group{QStringLiteral("g%1").arg(i), QStringLiteral("Группа %1").arg(i), {}};
        for (int k = 0; k < 10; ++k)
            group.roots.append(catalog.roots[i * 10 + k].id);
        groups.append(group);
    }
    catalog.folderGroups = groups;
    return catalog;
}

struct Fixture
{
    QTemporaryDir settings;
    Store store{(benchApplication(), benchStoreSetup(settings))};
    MainWindowController window{
        store, std::move(*SettingsSuite::open(QStringLiteral("standard"), settings.path())),
        std::move(*SettingsSuite::open(QStringLiteral("run"), settings.path())), WindowServices()};
    SidebarNavigation sidebar{window};
    Catalog catalogs[2] = {sidebarCatalog(QStringLiteral("Лето")), sidebarCatalog(QStringLiteral("Осень"))};

    Fixture() { store.setData(catalogs[0]); }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_SidebarCatalogRowsOnThePool(benchmark::State &state)
{
    const Store &store = fixture().store;
    qsizetype rows = 0;
    for (auto _ : state) {
        const SidebarCatalogRows made = SidebarCatalogRows::of(store.data(), store.index());
        rows = made.folders.size() + made.albums.size() + made.peopleAlbums.size() + made.people.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SidebarCatalogRowsOnThePool)->Unit(benchmark::kMillisecond);

void BM_SidebarRowsLaidOverOnTheMainThread(benchmark::State &state)
{
    Fixture &f = fixture();
    const SidebarCatalogRows made = SidebarCatalogRows::of(f.store.data(), f.store.index());
    f.window.view().setSelectedAlbum(made.albums[1000].id);
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = f.sidebar.navigationRows(made.navigation).size() +
               f.sidebar.folders().rows(made.folders).size() +
               f.sidebar.albums().albumRows(made.albums).size() +
               f.sidebar.albums().peopleAlbumRows(made.peopleAlbums).size() +
               f.sidebar.personRows(made.people).size();
        benchmark::DoNotOptimize(rows);
    }
    f.window.view().setSelectedAlbum(std::nullopt);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SidebarRowsLaidOverOnTheMainThread)->Unit(benchmark::kMillisecond);

void BM_SidebarColumnAfterNewCatalog(benchmark::State &state)
{
    Fixture &f = fixture();
    SidebarView view(f.window, f.sidebar);
    view.resize(270, 900);
    // Timed is the column's work on the main thread when a new catalog's rows arrive; the index and
    // the rows are made off the main thread in the program, here before timing.
    QObject::disconnect(&f.store, &Store::dataChanged, &view, nullptr);
    int next = 1;
    for (auto _ : state) {
        state.PauseTiming();
        f.store.setPreparedIndex(CatalogIndex(f.catalogs[next], &f.store.index()));
        f.store.setData(f.catalogs[next]);
        SidebarCatalogRows rows = SidebarCatalogRows::of(f.store.data(), f.store.index());
        next = 1 - next;
        state.ResumeTiming();
        view.setCatalogRows(std::move(rows));
    }
}
BENCHMARK(BM_SidebarColumnAfterNewCatalog)->Unit(benchmark::kMillisecond);

void BM_YearStripCountsOnThePool(benchmark::State &state)
{
    const QList<Photo> &photos = fixture().store.data().photos;
    for (auto _ : state)
        benchmark::DoNotOptimize(YearStripRules::counts(photos).years.size());
}
BENCHMARK(BM_YearStripCountsOnThePool)->Unit(benchmark::kMillisecond);

} // namespace
