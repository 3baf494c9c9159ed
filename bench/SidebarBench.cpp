#include "BenchApplication.h"
#include "BenchStoreSetup.h"
#include "sidebar/SidebarNavigation.h"
#include "sidebar/SidebarView.h"
#include "sidebar/YearStripRules.h"
#include "window/MainWindowController.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

// The sidebar over a synthetic catalog of 100 000 photos in 500 folders (50 groups of 10), 2 000
// albums of 50 photos, 100 people albums of 20 people and the catalog's 3 333 people: working out
// every row after a new catalog, the same through the column's widgets (two catalogs that differ in
// one album's name, so every list is compared and one is replaced), and the year strip's counts.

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

void BM_SidebarRowsAfterNewCatalog(benchmark::State &state)
{
    SidebarNavigation &sidebar = fixture().sidebar;
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = sidebar.navigationRows().size() + sidebar.folders().rows().size() +
               sidebar.albums().albumRows().size() + sidebar.albums().peopleAlbumRows().size() +
               sidebar.personRows().size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SidebarRowsAfterNewCatalog)->Unit(benchmark::kMillisecond);

void BM_SidebarColumnAfterNewCatalog(benchmark::State &state)
{
    Fixture &f = fixture();
    SidebarView view(f.window, f.sidebar);
    view.resize(270, 900);
    // Timed is the column's own work for a new catalog, without the store's signal.
    QObject::disconnect(&f.store, &Store::dataChanged, &view, nullptr);
    int next = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // The index is built off the main thread in the program; here it is built before timing.
        f.store.setPreparedIndex(CatalogIndex(f.catalogs[next], &f.store.index()));
        f.store.setData(f.catalogs[next]);
        next = 1 - next;
        state.ResumeTiming();
        view.refresh();
    }
}
BENCHMARK(BM_SidebarColumnAfterNewCatalog)->Unit(benchmark::kMillisecond);

void BM_YearStripCounts(benchmark::State &state)
{
    const QList<Photo> &photos = fixture().store.data().photos;
    for (auto _ : state)
        benchmark::DoNotOptimize(YearStripRules::entries(photos, std::nullopt).size());
}
BENCHMARK(BM_YearStripCounts)->Unit(benchmark::kMillisecond);

} // namespace
