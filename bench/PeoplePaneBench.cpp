#include "BenchApplication.h"
#include "BenchStoreSetup.h"
#include "kit/NameCompletion.h"
#include "people/CardGridView.h"
#include "people/PeoplePane.h"
#include "window/MainWindowController.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The People section over a catalog of 100 000 photos (150 000 faces, some 3 300 people) in a
// 1200 × 800 pane with 190-point cards: opening the people list and a person with 5 000 faces up to
// the first painted screen, one 40-point scroll step of that person's faces with its repaint, and the
// name field's completion per keystroke over 5 000 names. Pictures are not loaded (placeholders), so
// the figures are the main thread's own work.

namespace {

constexpr qsizetype photoCount = 100000;
constexpr qsizetype bigPersonFaces = 5000;

struct Fixture
{
    QTemporaryDir settings;
    Store store{(benchApplication(), benchStoreSetup(settings))};
    std::unique_ptr<MainWindowController> window;
    std::unique_ptr<PeoplePane> pane;
    QString bigPerson;

    Fixture()
    {
        Catalog catalog = SyntheticCatalog::make(photoCount);
        // The first named person gets 5 000 faces, a tenth of them awaiting an answer.
        for (const Person &person : catalog.people)
            if (!person.name.isEmpty()) {
                bigPerson = person.id;
                break;
            }
        for (qsizetype i = 0; i < bigPersonFaces && i < catalog.faces.size(); ++i) {
            Face &face = catalog.faces[i * (catalog.faces.size() / bigPersonFaces)];
            face.person = bigPerson;
            face.ignored = 0;
            face.isNotPerson.reset();
            face.confirmed = i % 10 == 0 ? 0 : 1;
            face.suggestedPerson.reset();
        }
        store.setData(catalog);
        window = std::make_unique<MainWindowController>(
            store, std::move(*SettingsSuite::open(QStringLiteral("standard"), settings.path())),
            std::move(*SettingsSuite::open(QStringLiteral("run"), settings.path())), WindowServices{});
        window->view().setTab(ContentView::peopleTab);
        pane = std::make_unique<PeoplePane>(*window);
        pane->resize(1200, 800);
        pane->show();
    }

    void paint(CardGridView &grid)
    {
        QImage target(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        grid.paintContent(painter, grid.viewport()->rect());
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_OpenPeopleList(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        f.window->people().showPeopleList();
        f.pane->refresh();
        f.paint(*f.pane->peopleGrid());
        state.PauseTiming();
        f.window->view().setPeopleMode(ContentView::unnamedMode);
        f.pane->refresh();
        state.ResumeTiming();
    }
    state.counters["people"] = double(f.pane->peopleList().people().size());
}
BENCHMARK(BM_OpenPeopleList)->Unit(benchmark::kMillisecond);

// Arg 1: the catalog is new, so the person's faces are sorted again; arg 0: the memo of the last
// opening still holds.
void BM_OpenPersonWith5000Faces(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        if (state.range(0) != 0) {
            state.PauseTiming();
            f.store.setData(f.store.data());
            state.ResumeTiming();
        }
        f.window->people().goToPerson(f.bigPerson, false);
        f.pane->refresh();
        f.paint(*f.pane->facesGrid());
        state.PauseTiming();
        f.window->people().showPeopleList();
        f.pane->refresh();
        state.ResumeTiming();
    }
    state.counters["faces"] = double(f.pane->personFaces().count());
}
BENCHMARK(BM_OpenPersonWith5000Faces)->Arg(0)->Arg(1)->ArgName("newCatalog")->Unit(benchmark::kMillisecond);

void BM_PersonFacesScrollStep(benchmark::State &state)
{
    Fixture &f = fixture();
    f.window->people().goToPerson(f.bigPerson, false);
    f.pane->refresh();
    CardGridView &grid = *f.pane->facesGrid();
    QScrollBar *bar = grid.verticalScrollBar();
    int position = 0;
    for (auto _ : state) {
        position = (position + 40) % std::max(1, bar->maximum());
        bar->setValue(position);
        f.paint(grid);
    }
}
BENCHMARK(BM_PersonFacesScrollStep)->Unit(benchmark::kMillisecond);

void BM_CompletionKeystroke(benchmark::State &state)
{
    QList<QString> names;
    for (int i = 0; i < 5000; ++i)
        names.append((i % 2 ? QStringLiteral("Анна Петрова ") : QStringLiteral("Ivan Smith ")) +
                     QString::number(i));
    NameCompletion completion;
    completion.setNames(names);
    completion.setFocused(true);
    const QString typed[] = {QStringLiteral("а"), QStringLiteral("ан"), QStringLiteral("анн"),
                             QStringLiteral("анна 4")};
    int i = 0;
    for (auto _ : state) {
        completion.setText(typed[i++ % 4]);
        benchmark::DoNotOptimize(completion.showsList());
        benchmark::DoNotOptimize(completion.matches().size());
    }
}
BENCHMARK(BM_CompletionKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
