/*
 * Keeps the window's state consistent as the selection, filters or catalog change. The constructor
 * first drops state that refers to things gone from the catalog, then registers getter and handler
 * pairs with the engine, starts it and only afterwards connects the signals that settle it. A
 * window mutation goes straight to settling, while new store data passes through catalogChanged
 * first. Handlers write back into the view or call the photos section, so registration order
 * matters: checked and selected photos are narrowed to the shown list before the menu's photo ids
 * are updated.
 */
#include "window/ContentViewReactions.h"

#include "model/CanonicalText.h"
#include "store/Store.h"
#include "window/ContentView.h"
#include "window/PeopleSection.h"
#include "window/PhotosSection.h"

#include <algorithm>
#include <optional>

namespace {

// Those of `wanted` that `ids` holds; the scan ends once all are found.
QSet<QString> presentAmong(const QStringList &ids, QSet<QString> wanted)
{
    // `wanted` is a private copy that shrinks with each hit, which also keeps a repeated id from
    // counting twice. With ids [a, b, c] and wanted {b} the scan stops after b; with {b, x} it
    // runs to the end and returns {b}.
    QSet<QString> present;
    for (auto it = ids.cbegin(); it != ids.cend() && !wanted.isEmpty(); ++it)
        if (wanted.remove(*it))
            present.insert(*it);
    return present;
}

} // namespace

ContentViewReactions::ContentViewReactions(ContentView &view, Store &store, PhotosSection &photos,
                                           PeopleSection &people, QObject *parent)
    : QObject(parent), m_view(view), m_store(store), m_photos(photos), m_people(people)
{
    catalogChanged();
    using Ids = QStringList;
    using Id = std::optional<QString>;

    // The workspace: automatic synchronisation waits while either sheet is open.
    m_engine.watch<Id>(
        QStringLiteral("renamePhoto"),
        [this]() -> Id { return m_view.renamePhoto() ? Id(m_view.renamePhoto()->id) : Id(); },
        [this] { updateSyncPause(); });
    m_engine.watch<bool>(
        QStringLiteral("showMergePeople"), [this] { return m_view.showMergePeople(); },
        [this] { updateSyncPause(); });
    // The name field follows the opened person's name, also when the backend renames the person.
    m_engine.watch<Id>(
        QStringLiteral("personName"),
        [this]() -> Id {
            // With no person opened the getter yields no value, and the handler then empties the
            // field.
            const auto person = m_people.person();
            return person ? Id(person->name) : Id();
        },
        [this](const Id &, const Id &name) { m_view.setName(name.value_or(QString())); });
    // The body.
    m_engine.watch<Id>(
        QStringLiteral("selectedPerson"), [this] { return m_view.selectedPerson(); },
        [this] { selectedPersonChanged(); });
    m_engine.watch<QString>(
        QStringLiteral("tab"), [this] { return m_view.tab(); }, [this] { tabChanged(); });
    m_engine.watch<QString>(
        QStringLiteral("peopleMode"), [this] { return m_view.peopleMode(); },
        [this](const QString &old, const QString &now) { peopleModeChanged(old, now); });
    m_engine.watch<Id>(
        QStringLiteral("selectedPhotoID"), [this] { return m_view.selectedPhotoID(); },
        [this] { m_photos.readInspector(); });
    m_engine.watch<bool>(
        QStringLiteral("showInspector"), [this] { return m_view.showInspector(); },
        [this] { m_photos.readInspector(); });
    // A drive unplugged takes its reading away (nothing of the file can be edited or read again), and
    // plugged in again gives it back.
    m_engine.watch<bool>(
        QStringLiteral("selectedPhotoFolderOnline"), [this] { return selectedPhotoFolderOnline(); },
        [this] { m_photos.readInspector(); });
    // Stays ahead of the menu watches below, because its handler can drop checked photos and the
    // selected photo that they read.
    m_engine.watch<Ids>(
        QStringLiteral("shownPhotos"), [this] { return m_photos.shownPhotoIDs(); },
        [this](const Ids &, const Ids &shown) { shownPhotosChanged(shown); });
    m_engine.watch<QSet<QString>>(
        QStringLiteral("checkedPhotos"), [this] { return m_view.checkedPhotos(); },
        [this] { m_photos.updateMenuPhotos(); });
    // A second watch on the same value as the inspector's, placed here so that the menu follows
    // the narrowing done by shownPhotos.
    m_engine.watch<Id>(
        QStringLiteral("selectedPhotoID"), [this] { return m_view.selectedPhotoID(); },
        [this] { m_photos.updateMenuPhotos(); });
    m_engine.watch<QString>(
        QStringLiteral("tab"), [this] { return m_view.tab(); }, [this] { m_photos.updateMenuPhotos(); });
    m_engine.start();

    connect(&m_view, &ContentView::mutated, this, [this] { m_engine.settle(); });
    // Gone photos and roots are forgotten before settling, so the handlers already see the cleaned
    // selection.
    connect(&m_store, &Store::dataChanged, this, [this] {
        catalogChanged();
        m_engine.settle();
    });
}

bool ContentViewReactions::selectedPhotoFolderOnline() const
{
    // Each lookup depends on the one before it, so no selection, an unknown photo or an unknown
    // root all end as false, the same as an offline root.
    const auto &id = m_view.selectedPhotoID();
    const Photo *photo = id ? m_store.index().photos.find(*id) : nullptr;
    const Root *root = photo ? m_store.index().roots.find(photo->root) : nullptr;
    return root && root->online;
}

void ContentViewReactions::appear()
{
    m_store.startup();
    m_photos.updateMenuPhotos();
}

void ContentViewReactions::applicationBecameActive()
{
    m_store.refreshRootAvailability();
}

void ContentViewReactions::previewDismissed()
{
    m_photos.updateMenuPhotos();
    // Taken as a copy, because the stored action is cleared before it is performed; a further
    // dismissal during the action then finds nothing pending and cannot run it twice.
    const auto pending = m_view.pendingPhotoAction();
    if (!pending)
        return;
    m_view.setPendingPhotoAction(std::nullopt);
    m_photos.performPhotoAction(pending->action, pending->ids);
}

void ContentViewReactions::selectedPersonChanged()
{
    ContentView::Change change(m_view);
    if (m_view.tab() == ContentView::peopleTab) {
        m_photos.closeInlinePreview();
        // Only opening a person hides the inspector and drops the photo selection; going back to
        // no person leaves both as they are.
        if (m_view.selectedPerson()) {
            m_view.setShowInspector(false);
            m_view.setSelectedPhotoID(std::nullopt);
        }
    }
    requestSuggestionRefresh();
    const Person *person = m_store.index().people.find(m_view.selectedPerson().value_or(QString()));
    m_view.setName(person ? person->name : QString());
    // Faces count as ticked unless excluded, so emptying this set starts the newly opened person
    // with every face ticked.
    m_view.setExcludedFaceIDs({});
}

void ContentViewReactions::tabChanged()
{
    ContentView::Change change(m_view);
    requestSuggestionRefresh();
    // Leaving Photos closes its inline preview. Entering it resets the people mode instead, so a
    // later return to People starts from all people.
    if (m_view.tab() != ContentView::photosTab)
        m_photos.closeInlinePreview();
    else
        m_view.setPeopleMode(ContentView::allMode);
}

void ContentViewReactions::peopleModeChanged(const QString &old, const QString &now)
{
    // Only crossing the border of the ignored mode closes the preview; a move between two other
    // modes leaves it open.
    if (old == ContentView::ignoredMode || now == ContentView::ignoredMode)
        m_photos.closeInlinePreview();
}

void ContentViewReactions::shownPhotosChanged(const QStringList &shown)
{
    // Only the few selected ids are looked for, so a long list costs no set of all its ids.
    QSet<QString> wanted = m_view.checkedPhotos();
    for (const auto &id : {m_view.selectionAnchor(), m_view.selectedPhotoID()})
        if (id)
            wanted.insert(*id);
    // With checked {a, b}, anchor b, selected c and shown [a, c, d], this gives {a, c}: the
    // checked set becomes {a}, the anchor is cleared and the selection stays.
    const QSet<QString> ids = presentAmong(shown, std::move(wanted));
    ContentView::Change change(m_view);
    m_view.setCheckedPhotos(m_view.checkedPhotos() & ids);
    if (m_view.selectionAnchor() && !ids.contains(*m_view.selectionAnchor()))
        m_view.setSelectionAnchor(std::nullopt);
    // On other tabs the selected photo is kept even when this list lacks it.
    if (m_view.tab() == ContentView::photosTab && m_view.selectedPhotoID() &&
        !ids.contains(*m_view.selectedPhotoID())) {
        m_photos.closeInlinePreviewOfGonePhoto();
        m_view.setSelectedPhotoID(std::nullopt);
    }
}

void ContentViewReactions::forgetCheckedPhotosGone()
{
    const QSet<QString> &checked = m_view.checkedPhotos();
    const auto gone = [this](const QString &id) { return !m_store.index().photos.contains(id); };
    // The common case ends here, without copying the set or writing to the view.
    if (std::none_of(checked.cbegin(), checked.cend(), gone))
        return;
    QSet<QString> kept = checked;
    kept.removeIf(gone);
    m_view.setCheckedPhotos(kept);
}

void ContentViewReactions::forgetSelectedRootGone()
{
    const auto &root = m_view.selectedRoot();
    if (!root)
        return;
    // Ids are matched by CanonicalText::equal rather than ==, so a spelling that differs but is
    // equal under that rule keeps the selection.
    for (const Root &candidate : m_store.data().roots)
        if (CanonicalText::equal(candidate.id, *root))
            return;
    m_view.setSelectedRoot(std::nullopt);
}

void ContentViewReactions::requestSuggestionRefresh()
{
    // Either stale suggestions or a decision still pending is enough to go on.
    if (!m_store.suggestionsNeedRefresh() && m_store.pendingDecisionIDs().isEmpty())
        return;
    m_store.setSuggestionsRefreshOnIdle(true);
    m_store.scheduleSuggestions();
}

void ContentViewReactions::updateSyncPause()
{
    // Computed from both sheets at once, so closing one while the other is open keeps the pause.
    m_store.pauseAutomaticSync(m_view.renamePhoto().has_value() || m_view.showMergePeople());
}

void ContentViewReactions::catalogChanged()
{
    // Checked in place rather than by watching the catalog's ids: a list of every photo id taken
    // and compared on each catalog cost the main thread more than looking up the few checked ones.
    ContentView::Change change(m_view);
    forgetCheckedPhotosGone();
    forgetSelectedRootGone();
    closeViewersOfGonePhotos();
}

void ContentViewReactions::closeViewersOfGonePhotos()
{
    // Whatever page opened it: a photo moved to the Trash, or otherwise gone from the catalog, is no
    // longer shown as if it were still there.
    const auto gone = [this](const std::optional<PhotoSelection> &shown) {
        return shown && !m_store.index().photos.contains(shown->photo.id);
    };
    if (gone(m_view.inlinePreview())) {
        // Copied before closing, since the preview that holds this id may be gone afterwards.
        const QString id = m_view.inlinePreview()->photo.id;
        m_photos.closeInlinePreviewOfGonePhoto();
        // The selection is dropped only if it is the photo just closed; another selected photo, or
        // none, compares unequal and is left alone.
        if (m_view.selectedPhotoID() == id)
            m_view.setSelectedPhotoID(std::nullopt);
    }
    if (gone(m_view.preview()))
        m_view.setPreview(std::nullopt);
}
