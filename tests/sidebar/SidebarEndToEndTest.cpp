/*
 * Drives the sidebar through real commands: it scans two folders, then makes, renames and removes
 * an album and a folder group, and undoes each removal. Usually a menu entry opens a draft or a
 * question on the view, an editor model or the confirmation passes the change to the store, and
 * the sidebar's rows are read again. settle() stands between sending a command and reading its
 * result. The window is built on the store and the sidebar on the window, which fixes the order of
 * set-up and tear-down.
 */
#include "EndToEndStore.h"
#include "SidebarTestSupport.h"
#include "sidebar/AlbumEditorModel.h"
#include "sidebar/FolderGroupEditorModel.h"
#include "sidebar/SidebarNavigation.h"
#include "store/SyncPreferences.h"
#include "window/MainWindowController.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#ifndef KESTRELA_APP_DIR
#error "KESTRELA_APP_DIR must name the built application folder"
#endif

using namespace sidebar_test;
using namespace Qt::StringLiterals;

namespace {

// The sidebar's own objects over the real store driving the stand-in backend of the built
// application folder, with everything it writes in one temporary folder.
class SidebarEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        EndToEndStore::SetUp();
        // A fatal failure in the base SetUp() returns only from that function, so it is checked
        // here before store() is used.
        if (HasFatalFailure())
            return;
        auto suite = [&](const QString &name) {
            return std::move(*SettingsSuite::open(name, scratch(u"window"_s)));
        };
        m_window = std::make_unique<MainWindowController>(store(), suite(u"standard"_s), suite(u"run"_s),
                                                          WindowServices());
        m_sidebar = std::make_unique<SidebarNavigation>(*m_window);
    }
    void TearDown() override
    {
        m_sidebar.reset();
        m_window.reset();
        EndToEndStore::TearDown();
    }

    // Writes a real JPEG for the scan to find. Both folders get the same picture under the same
    // file name, and the test still expects two photos. EXPECT is used because ASSERT needs a
    // function returning void.
    QString folderWithPhoto(const QString &name)
    {
        const QString folder = scratch(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        EXPECT_TRUE(picture.save(QDir(folder).filePath(u"снимок.jpg"_s), "JPEG"));
        return folder;
    }
    // A failed wait ends settle() but not the calling test, which goes on to its own checks.
    void settle() { ASSERT_TRUE(waitIdle()); }
    std::string error() const { return errorText(); }

    ContentView &view() { return m_window->view(); }
    MainWindowController &window() { return *m_window; }
    SidebarNavigation &sidebar() { return *m_sidebar; }

private:
    std::unique_ptr<MainWindowController> m_window;
    std::unique_ptr<SidebarNavigation> m_sidebar;
};

QStringList shown(const QList<SidebarRow> &rows)
{
    QStringList result;
    for (const SidebarRow &row : rows)
        result.append(row.title + u" "_s + QString::number(row.count));
    return result;
}

TEST_F(SidebarEndToEndTest, AlbumAndFolderGroupAreMadeRenamedDeletedAndBroughtBack)
{
    store().runIDs(u"scan-folders"_s, {folderWithPhoto(u"Море"_s), folderWithPhoto(u"Горы"_s)});
    settle();
    ASSERT_EQ(error(), "");
    ASSERT_EQ(store().data().photos.size(), 2);
    QStringList photos;
    for (const Photo &photo : store().data().photos)
        photos.append(photo.id);

    // "Создать альбом… → Из фотографий…" with nothing ticked opens an empty new album; with photos
    // ticked, the new album holds them.
    const QList<ContextMenuEntry> createEntries = sidebar().albums().createEntries();
    entry(createEntries, u"Из фотографий…"_s).action();
    ASSERT_TRUE(view().albumDraft());
    EXPECT_EQ(AlbumEditorModel(*view().albumDraft()).mode(), AlbumEditorModel::Mode::create);
    view().setCheckedPhotos(QSet<QString>(photos.cbegin(), photos.cend()));
    // The same entry is run again: its action looks at the ticked photos when it runs, not when
    // the menu was made.
    entry(createEntries, u"Из фотографий…"_s).action();
    ASSERT_TRUE(view().albumDraft());
    AlbumEditorModel create{*view().albumDraft()};
    // Quotes, a line break and an @ at the start of a line must reach the catalog and come back
    // unchanged.
    create.setName(u"Лето у \"моря\"\n@2024"_s);
    ASSERT_TRUE(create.save(store()));
    settle();
    ASSERT_EQ(error(), "");
    EXPECT_EQ(shown(sidebar().albums().albumRows()), QStringList{u"Лето у \"моря\"\n@2024 2"_s});

    const QString album = sidebar().albums().albumRows().first().id;
    entry(sidebar().albumActions(album), u"Переименовать…"_s).action();
    ASSERT_TRUE(view().albumDraft());
    AlbumEditorModel rename{*view().albumDraft()};
    rename.setName(u"Осень"_s);
    ASSERT_TRUE(rename.save(store()));
    settle();
    EXPECT_EQ(shown(sidebar().albums().albumRows()), QStringList{u"Осень 2"_s});

    sidebar().folders().createGroup();
    ASSERT_TRUE(view().groupDraft());
    FolderGroupEditorModel group{*view().groupDraft()};
    for (const Root &root : store().data().roots)
        group.setTicked(root.id, true);
    // A name that starts with a dash must be taken as a name, not as a command option.
    group.setName(u"-Семья"_s);
    ASSERT_TRUE(group.save(store()));
    settle();
    ASSERT_EQ(error(), "");
    QList<SidebarRow> folders = sidebar().folders().rows();
    // One header and the two folders in it. folders[0].id is used again after the rename, which
    // keeps the group's id.
    ASSERT_EQ(folders.size(), 3);
    EXPECT_EQ(folders[0].kind, SidebarRow::Kind::group);
    EXPECT_EQ(shown({folders[0]}), QStringList{u"-Семья 2"_s});

    entry(sidebar().groupActions(folders[0].id), u"Изменить группу…"_s).action();
    FolderGroupEditorModel renameGroup{*view().groupDraft()};
    renameGroup.setName(u"Родные"_s);
    ASSERT_TRUE(renameGroup.save(store()));
    settle();
    EXPECT_EQ(sidebar().folders().rows().first().title, u"Родные"_s);

    // This entry only asks; the deletion follows from confirm().
    entry(sidebar().albumActions(album), u"Удалить альбом…"_s).action();
    window().dialogs().confirm(WindowDialogs::Confirmation::deleteAlbum);
    settle();
    EXPECT_TRUE(sidebar().albums().albumRows().isEmpty());
    // Undo takes back the deletion alone, so the album returns with its later name and both
    // photos.
    store().run({u"undo"_s});
    settle();
    EXPECT_EQ(shown(sidebar().albums().albumRows()), QStringList{u"Осень 2"_s});

    // Unlike deleting an album, this runs without a confirmation, and the folders stay as two
    // plain rows.
    entry(sidebar().groupActions(folders[0].id), u"Расформировать группу"_s).action();
    settle();
    ASSERT_EQ(sidebar().folders().rows().size(), 2);
    EXPECT_EQ(sidebar().folders().rows().first().kind, SidebarRow::Kind::folder);
    store().run({u"undo"_s});
    settle();
    EXPECT_EQ(shown({sidebar().folders().rows().first()}), QStringList{u"Родные 2"_s});
    EXPECT_EQ(error(), "");
}

} // namespace
