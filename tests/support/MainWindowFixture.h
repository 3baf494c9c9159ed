#pragma once

#include "support/CatalogFixtures.h"
#include "support/QtPrinters.h"
#include "support/StoreFixture.h"
#include "window/MainWindowController.h"
#include "window/SlideshowPresenter.h"

#include <QTemporaryDir>
#include <memory>

// A main window's state and controllers over a real store driven by the scripted fake backend, with
// the window's settings in temporary suites and every desktop service recorded.
class MainWindowFixture : public StoreFixture
{
protected:
    struct Recorded
    {
        QStringList folderPanels;
        std::optional<QString> chosenFolder;
        QList<QUrl> openedUrls;
        // What the desktop answers when asked to open something.
        bool desktopOpens = true;
        int openSettings = 0;
        int indexPhotoText = 0;
        int cancelledCopies = 0;
        QList<std::pair<KestrelaMenuAction, QStringList>> photoActions;
    };

    struct RecordingSlideshow : SlideshowPresenter
    {
        void show(const QList<Photo> &photos, const std::optional<QString> &start, const QString &title,
                  Store &) override
        {
            shownPhotos = fixture::ids(photos);
            shownStart = start;
            shownTitle = title;
        }
        QList<QString> shownPhotos;
        std::optional<QString> shownStart;
        QString shownTitle;
    };

    SettingsSuite suite(const QString &name)
    {
        return std::move(*SettingsSuite::open(name, m_windowSettings.path()));
    }

    WindowServices services()
    {
        WindowServices services;
        services.chooseFolder = [this](const QString &title, const QString &prompt) {
            recorded.folderPanels.append(title + QStringLiteral(" / ") + prompt);
            return recorded.chosenFolder;
        };
        services.openUrl = [this](const QUrl &url) {
            recorded.openedUrls.append(url);
            return recorded.desktopOpens;
        };
        services.openSettings = [this] { ++recorded.openSettings; };
        services.indexPhotoText = [this] { ++recorded.indexPhotoText; };
        services.cancelPhotoCopy = [this] { ++recorded.cancelledCopies; };
        services.helpPagePath = helpPage;
        return services;
    }

    MainWindowController &window()
    {
        if (!m_window) {
            m_window = std::make_unique<MainWindowController>(store(), suite(QStringLiteral("standard")),
                                                              suite(QStringLiteral("run")), services());
            m_window->photos().setPhotoActionPerformer(
                [this](KestrelaMenuAction action, const QStringList &ids) {
                    recorded.photoActions.append({action, ids});
                });
            m_window->view().shares().slideshow = slideshow;
        }
        return *m_window;
    }
    ContentView &view() { return window().view(); }
    // Drops the window; the next window() starts again from its initial state and stored settings.
    void closeWindow() { m_window.reset(); }

    // Three photos in one online folder, two people with faces and one proposal.
    static Catalog sampleCatalog()
    {
        using namespace fixture;
        Catalog catalog = Catalog::empty();
        catalog.roots = {Root{.id = text("r1"), .path = text("/photos/Отпуск"), .online = true}};
        catalog.photos = {photo("p1", "a.jpg", "2020-05-01"), photo("p2", "b.jpg", "2021-06-01"),
                          photo("p3", "c.jpg", "2019-01-01")};
        catalog.people = {person("h1", "Анна"), person("h2", "Борис"), person("h3", "")};
        catalog.faces = {face("f1", "p1", "h1", 1), face("f2", "p2", "h1", 0), face("f3", "p2", "h2", 1),
                         face("f4", "p3", "h3", 0), face("f5", "p3", "", 0, 0, "h2")};
        catalog.albums =
            QList<Album>{Album{.id = text("a1"), .name = text("Лето"), .photos = texts({"p1", "p2"})}};
        return catalog;
    }

    // The command names of every backend command started so far with their leading arguments (the
    // options the store adds for a command come after them and are left out), once the store is idle.
    QList<QStringList> sentCommands(qsizetype leading)
    {
        QList<QStringList> commands;
        for (const QStringList &command : sentCommands())
            commands.append(command.mid(0, leading));
        return commands;
    }
    // The arguments of every backend command started so far, once the store is idle.
    QList<QStringList> sentCommands()
    {
        EXPECT_TRUE(waitIdle());
        QList<QStringList> commands;
        for (const FakeBackend::Run &run : backend.runs())
            commands.append(run.arguments);
        return commands;
    }

    Recorded recorded;
    std::shared_ptr<RecordingSlideshow> slideshow = std::make_shared<RecordingSlideshow>();
    QString helpPage;

private:
    QTemporaryDir m_windowSettings;
    std::unique_ptr<MainWindowController> m_window;
};
