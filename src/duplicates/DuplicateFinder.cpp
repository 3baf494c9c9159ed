/*
 * Keeps the finder's selection, marks and sheet fields in step with the store. The setters change
 * a field and then call settle(), which the store's report and data signals also reach. Busy,
 * status and error signals bypass the watches and only repeat changed(), so views refresh their
 * controls without any pruning. Groups, scope and permissions are worked out on each call and not
 * cached here.
 */
#include "duplicates/DuplicateFinder.h"

#include "duplicates/DuplicateSelection.h"
#include "store/Store.h"

// The initial value of m_watches comes from activeScope() and groups(), which read m_store,
// m_draft and m_shown. Those members must stay declared before m_watches, or they would be read
// before they are constructed.
DuplicateFinder::DuplicateFinder(Store &store, std::function<void(const QString &)> reveal, QObject *parent)
    : QObject(parent), m_store(store), m_reveal(std::move(reveal)), m_shown(store), m_commands(store),
      // The watches never run for the values the window opens with.
      m_watches(activeScope(), groups())
{
    for (auto signal : {&Store::duplicateReportChanged, &Store::dataChanged})
        connect(&m_store, signal, this, &DuplicateFinder::settle);
    for (auto signal : {&Store::busyChanged, &Store::syncingChanged, &Store::recyclingChanged,
                        &Store::statusChanged, &Store::errorChanged})
        connect(&m_store, signal, this, &DuplicateFinder::changed);
}

QString DuplicateFinder::level() const
{
    return m_draft.level(m_store.duplicateReport());
}

DuplicateSearchScope DuplicateFinder::folderScope() const
{
    return m_draft.folderScope(m_store.duplicateReport());
}

bool DuplicateFinder::scopedModeShown() const
{
    return m_draft.scopedModeShown(m_store.duplicateReport());
}

std::optional<DuplicateSearchScope> DuplicateFinder::activeScope() const
{
    return m_draft.activeScope(m_store.duplicateReport());
}

std::optional<DuplicateReport> DuplicateFinder::visibleReport() const
{
    if (const DuplicateReport *report = m_shown.report(activeScope()))
        return *report;
    return std::nullopt;
}

QList<DuplicateGroup> DuplicateFinder::groups() const
{
    return m_shown.groups(activeScope());
}

// Falls back to the first shown group when nothing is selected or the selected id is no longer
// shown, so the result is empty only for an empty list.
std::optional<DuplicateGroup> DuplicateFinder::current() const
{
    const QList<DuplicateGroup> shown = groups();
    if (shown.isEmpty())
        return std::nullopt;
    if (m_selectedGroup)
        for (const DuplicateGroup &group : shown)
            if (group.id == *m_selectedGroup)
                return group;
    return shown.first();
}

QList<DuplicateMember> DuplicateFinder::chosen() const
{
    return DuplicateSelection::members(groups(), m_marked);
}

bool DuplicateFinder::memberOnline(const DuplicateMember &member) const
{
    return m_shown.online(member);
}

// The empty check is needed because all_of is true for an empty list, which would otherwise allow
// trashing nothing. One marked file that is offline blocks the whole set.
bool DuplicateFinder::canTrash() const
{
    const QList<DuplicateGroup> shown = groups();
    const QList<DuplicateMember> files = DuplicateSelection::members(shown, m_marked);
    if (files.isEmpty() || !DuplicateSelection::retainsCopy(shown, m_marked))
        return false;
    return std::all_of(files.cbegin(), files.cend(),
                       [this](const DuplicateMember &member) { return memberOnline(member); });
}

bool DuplicateFinder::storeOccupied() const
{
    return m_store.busy() || m_store.syncing() || m_store.recycling();
}

// An active scope without folders blocks the search, while having no scope means the whole catalog
// and passes.
bool DuplicateFinder::canSearch() const
{
    const auto scope = activeScope();
    return !storeOccupied() && !(scope && scope->folders.isEmpty());
}

bool DuplicateFinder::canClearMarks() const
{
    return !m_marked.isEmpty() && !storeOccupied();
}

bool DuplicateFinder::canTrashNow() const
{
    return !storeOccupied() && canTrash();
}

QList<Photo> DuplicateFinder::previewPhotos() const
{
    if (const auto group = current())
        return m_shown.photos(*group);
    return {};
}

// Asks for the stored report only while the store has none, so showing the window again does not
// repeat the load.
void DuplicateFinder::appear()
{
    ++m_groupFocusToken;
    if (!m_store.duplicateReport())
        m_commands.load();
    settle();
}

void DuplicateFinder::setLevel(const QString &level)
{
    m_draft.setLevel(level);
    settle();
}

void DuplicateFinder::setScopedMode(bool scoped)
{
    m_draft.setScopedMode(scoped);
    settle();
}

void DuplicateFinder::setScope(const DuplicateSearchScope &scope)
{
    m_draft.setScope(scope);
    settle();
}

// The options are a snapshot taken at opening; photos that reach the store while the picker is
// open do not appear until it is opened again.
void DuplicateFinder::openFolderPicker()
{
    m_folderOptions = DuplicateFolderOption::options(m_store.data().roots, m_store.data().photos);
    m_choosingFolders = true;
    settle();
}

void DuplicateFinder::closeFolderPicker()
{
    m_choosingFolders = false;
    settle();
}

void DuplicateFinder::search()
{
    m_marked.clear();
    m_selectedGroup.reset();
    // The view announces the cleared marks before the store may start the command and emit.
    settle();
    m_commands.scan(level(), activeScope());
}

void DuplicateFinder::selectGroup(const QString &id)
{
    m_selectedGroup = id;
    ++m_groupFocusToken;
    settle();
}

// Any key other than downArrow moves up. The index is clamped to the list: with three groups, down
// from 2 stays at 2 and up from 0 stays at 0. Even then selectGroup() runs and raises the focus
// token.
void DuplicateFinder::moveGroup(int key)
{
    const QList<DuplicateGroup> shown = groups();
    if (shown.isEmpty())
        return;
    const auto group = current();
    qsizetype at = 0;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (group && shown[i].id == group->id) {
            at = i;
            break;
        }
    const qsizetype next = std::clamp<qsizetype>(key == downArrow ? at + 1 : at - 1, 0, shown.size() - 1);
    selectGroup(shown[next].id);
}

void DuplicateFinder::setMarked(const QString &id, bool marked)
{
    if (marked)
        m_marked.insert(id);
    else
        m_marked.remove(id);
    settle();
}

void DuplicateFinder::clearMarks()
{
    m_marked.clear();
    settle();
}

void DuplicateFinder::compare()
{
    if (const auto group = current()) {
        m_comparison.emplace(*group);
        settle();
    }
}

void DuplicateFinder::closeComparison()
{
    m_comparison.reset();
    settle();
}

// A member without a photo leaves the current preview as it is and announces nothing.
void DuplicateFinder::openLarge(const DuplicateMember &member)
{
    const Photo *photo = m_shown.photo(member);
    if (!photo)
        return;
    m_preview = PhotoSelection{*photo, std::nullopt};
    settle();
}

void DuplicateFinder::closePreview()
{
    m_preview.reset();
    settle();
}

void DuplicateFinder::reveal(const DuplicateMember &member)
{
    const Photo *photo = m_shown.photo(member);
    if (photo && m_reveal)
        m_reveal(photo->path);
}

// handOff() sends this list and not the live marks, so marks that change while the review is open
// do not alter what is confirmed.
void DuplicateFinder::reviewTrash()
{
    m_pendingTrash = chosen();
    m_confirmTrash = true;
    settle();
}

// m_pendingTrash keeps its contents after closing; the next reviewTrash() overwrites it.
void DuplicateFinder::closeTrashReview()
{
    m_confirmTrash = false;
    settle();
}

void DuplicateFinder::handOff()
{
    m_commands.validate(m_pendingTrash);
    closeTrashReview();
}

void DuplicateFinder::settle()
{
    // observe() stores what it is given, so a change is reported only once and its effect has to
    // be applied here, before anything else calls settle().
    const DuplicateWatchEffect effect = m_watches.observe(activeScope(), groups());
    if (effect.scopeChanged) {
        m_marked.clear();
        m_selectedGroup.reset();
    }
    if (effect.groupIds) {
        // With the selection dropped, current() moves to the first shown group. The focus token
        // rises even when the selected group is still there.
        if (m_selectedGroup && !effect.groupIds->contains(*m_selectedGroup))
            m_selectedGroup.reset();
        ++m_groupFocusToken;
    }
    // Marks {a, b, c} with shown members a, c, d become {a, c}; new members are never marked by
    // this.
    if (effect.memberIds)
        m_marked.intersect(QSet<QString>(effect.memberIds->cbegin(), effect.memberIds->cend()));
    // Comes last so that listeners read the pruned marks and selection, and is sent even when the
    // watches found no change.
    Q_EMIT changed();
}
