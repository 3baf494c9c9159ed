/*
 * Shows the catalog's folders under their collapsible groups and supplies the menus of both. Rows
 * arrive ready from SidebarCatalogRows; this code drops the members of collapsed groups and
 * highlights the selected folder. The collapse state is a string kept by the view, which
 * FolderGroupCollapse reads and rewrites. Menu entries either run a store command directly or set
 * a draft or request on the view, and their enabled state is fixed when the menu is built.
 */
#include "sidebar/FolderSection.h"

#include "model/CanonicalText.h"
#include "model/DisplayedFileName.h"
#include "model/IdSet.h"
#include "sidebar/FolderGroupCollapse.h"
#include "sidebar/SidebarCatalogRows.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"
#include "window/CatalogPurgeRequest.h"
#include "window/ContentView.h"
#include "window/PhotosSection.h"
#include "window/WindowServices.h"

FolderSection::FolderSection(ContentView &view, Store &store, PhotosSection &photos,
                             const WindowServices &services)
    : m_view(view), m_store(store), m_photos(photos), m_services(services)
{
}

bool FolderSection::createGroupEnabled() const
{
    return m_store.data().roots.size() >= 2 && !m_store.busy();
}

QString FolderSection::createGroupHelp() const
{
    return m_store.data().roots.size() < 2 ? QStringLiteral("Группу можно составить из двух папок и более.")
                                           : QString();
}

void FolderSection::createGroup() const
{
    // A draft without a group id makes the editor create a group rather than change one.
    m_view.setGroupDraft(FolderGroupDraft());
}

QList<Root> FolderSection::members(const Catalog &catalog, const FolderGroup &group)
{
    // The order is the catalog's, not the group's: a group listing c, a, x over folders a, b, c
    // gives a, c. Ids with no folder in the catalog are skipped.
    const IdSet listed = IdSet::of(group.roots);
    QList<Root> members;
    for (const Root &root : catalog.roots)
        if (listed.contains(root.id))
            members.append(root);
    return members;
}

QList<SidebarRow> FolderSection::rows() const
{
    return rows(SidebarCatalogRows::folderRows(m_store.data()));
}

QList<SidebarRow> FolderSection::rows(const QList<SidebarRow> &catalogRows) const
{
    QList<SidebarRow> rows;
    rows.reserve(catalogRows.size());
    // Holds the collapse state of the last header seen, so members must follow their own header
    // directly. Ungrouped folders are not indented and pass whatever it says. With G1 collapsed
    // and G2 open, the rows G1, a, b, G2, c, d become G1, G2, c, d if d is ungrouped.
    bool hidden = false;
    for (const SidebarRow &row : catalogRows) {
        if (row.kind == SidebarRow::Kind::group) {
            SidebarRow header = row;
            // Sets both the header's own mark and the state used for the rows after it.
            header.collapsed = hidden = folderGroupCollapsed(row.id);
            rows.append(header);
        } else if (!(row.indented && hidden)) {
            rows.append(row);
        }
    }
    // The selected folder is highlighted only on the photos tab. If its group is collapsed its row
    // is already gone, and no header takes the highlight in this code.
    const bool photos = m_view.tab() == ContentView::photosTab;
    return SidebarCatalogRows::highlighted(std::move(rows), photos ? m_view.selectedRoot() : std::nullopt);
}

void FolderSection::selectFolder(const QString &rootID) const
{
    // Spans the whole method, like the Change in AlbumSection::selectAlbum.
    ContentView::Change change(m_view);
    m_photos.closeInlinePreview();
    m_view.setPlaceFilter(std::nullopt);
    m_view.setTab(ContentView::photosTab);
    m_view.setSelectedRoot(rootID);
    // The counterpart of selectAlbum, which clears the root, so that folder and album are not both
    // selected.
    m_view.setSelectedAlbum(std::nullopt);
    m_view.setCheckedPhotos({});
}

void FolderSection::toggleFolderGroup(const QString &groupID) const
{
    m_view.setCollapsedFolderGroups(FolderGroupCollapse::toggled(m_view.collapsedFolderGroups(), groupID));
}

bool FolderSection::folderGroupCollapsed(const QString &groupID) const
{
    return FolderGroupCollapse::collapsed(m_view.collapsedFolderGroups(), groupID);
}

qint64 FolderSection::purgeCount(const Catalog &catalog, const QString &rootID)
{
    // Computed once, ahead of the loops over the photos.
    const QString key = CanonicalText::key(rootID);
    qint64 count = 0;
    auto countIn = [&](const QList<Photo> &photos) {
        for (const Photo &photo : photos)
            if (CanonicalText::equal(photo.root, key))
                ++count;
    };
    // The three lists are added up without looking for repeats: 5 photos, 2 missing and 1
    // acknowledged missing give 8. The two optional lists count as empty when absent.
    countIn(catalog.photos);
    countIn(catalog.missingPhotos.value_or(QList<Photo>()));
    countIn(catalog.acknowledgedMissingPhotos.value_or(QList<Photo>()));
    return count;
}

QList<ContextMenuEntry> FolderSection::folderActions(const Root &root) const
{
    const Catalog &catalog = m_store.data();
    // Read once, so a menu left open keeps the enabled states of the moment it was built.
    const bool idle = !m_store.busy();
    // The commands outlive this call: they capture pointers to the view and store, and copies of
    // the folder and group, not references into the catalog, which may be replaced.
    ContentView *view = &m_view;
    Store *store = &m_store;
    QList<ContextMenuEntry> entries;
    entries.append(ContextMenuEntry::command(
        QStringLiteral("Проверить новые фотографии"),
        [store, root] {
            // The scan names the folder by its path, where the group and relink commands send its
            // id.
            store->run({Command::scanNew, root.path});
        },
        idle && root.online));

    ContextMenuEntry addToGroup{QStringLiteral("Добавить в группу"), true, false, {}, {}};
    for (const FolderGroup &group : catalog.folderGroups.value_or(QList<FolderGroup>())) {
        // A group that already lists the folder is not offered.
        if (IdSet::of(group.roots).contains(root.id))
            continue;
        addToGroup.submenu.append(ContextMenuEntry::command(group.name, [store, root, group] {
            store->run({Command::addRootToGroup, root.id, group.id});
        }));
    }
    // Decided after the loop, once the submenu is known; with no group left to offer, the entry
    // stays in the menu but is disabled.
    addToGroup.enabled = idle && !addToGroup.submenu.isEmpty();
    entries.append(addToGroup);

    entries.append(ContextMenuEntry::command(
        QStringLiteral("Объединить папки в группу…"),
        [view, root] {
            // The folder comes ticked in a new group, so the editor still needs a second one
            // before it can save.
            FolderGroupDraft draft;
            draft.roots = {root.id};
            view->setGroupDraft(draft);
        },
        idle && catalog.roots.size() >= 2));
    entries.append(ContextMenuEntry::command(
        QStringLiteral("Убрать папку из программы…"), [view, root] { view->setArchiveRoot(root); }, idle));
    // Counted while the menu is built; the request carries this number even if the catalog changes
    // before the click.
    const qint64 count = purgeCount(catalog, root.id);
    entries.append(ContextMenuEntry::command(
        QStringLiteral("Удалить из каталога и миниатюры…"),
        [view, root, count] {
            CatalogPurgeRequest request;
            request.rootID = root.id;
            request.title = DisplayedFileName::lastComponent(root.path);
            request.count = count;
            view->setPurgeRequest(request);
        },
        idle));
    // Unlike the other commands, this one calls back into the section, which must therefore
    // outlive the menu.
    const FolderSection *self = this;
    entries.append(ContextMenuEntry::command(
        QStringLiteral("Указать новое расположение…"), [self, root] { self->relink(root); }, idle));
    return entries;
}

QList<ContextMenuEntry> FolderSection::groupActions(const FolderGroup &group) const
{
    ContentView *view = &m_view;
    Store *store = &m_store;
    return {
        ContextMenuEntry::command(QStringLiteral("Изменить группу…"),
                                  [view, group] {
                                      // The group id makes the editor change this group. The entry
                                      // stays enabled while the store is busy, because opening the
                                      // editor sends nothing and saveEnabled holds back the save.
                                      FolderGroupDraft draft;
                                      draft.groupID = group.id;
                                      draft.name = group.name;
                                      draft.roots = group.roots;
                                      view->setGroupDraft(draft);
                                  }),
        ContextMenuEntry::command(
            QStringLiteral("Расформировать группу"),
            [store, group] {
                store->run({Command::deleteRootGroup, group.id});
            },
            !m_store.busy()),
    };
}

void FolderSection::relink(const Root &root) const
{
    // The folder chooser is an optional service; without it the command does nothing.
    if (!m_services.chooseFolder)
        return;
    const auto chosen = m_services.chooseFolder(QStringLiteral("Выбери прежнюю папку в новом расположении"),
                                                QStringLiteral("Открыть"));
    // Sends nothing when no folder was chosen or the path is empty, leaving the folder where the
    // catalog has it.
    if (chosen && !chosen->isEmpty())
        m_store.run({Command::relink, root.id, *chosen});
}
