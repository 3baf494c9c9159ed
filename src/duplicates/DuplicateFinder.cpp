#include "duplicates/DuplicateFinder.h"

#include "duplicates/DuplicateLevels.h"
#include "duplicates/DuplicateSelection.h"
#include "model/DuplicateJson.h"
#include "model/JsonWriter.h"
#include "store/Store.h"

DuplicateFinder::DuplicateFinder(Store &store, std::function<void(const QString &)> reveal, QObject *parent)
    : QObject(parent), m_store(store), m_reveal(std::move(reveal))
{
    // The watches never run for the values the window opens with.
    m_seenScope = activeScope();
    m_seenShown = groups();
    m_seenGroupIds = shownGroupIds(m_seenShown);
    m_seenMemberIds = shownMemberIds(m_seenShown);
    for (auto signal : {&Store::duplicateReportChanged, &Store::dataChanged})
        connect(&m_store, signal, this, &DuplicateFinder::settle);
    for (auto signal : {&Store::busyChanged, &Store::syncingChanged, &Store::recyclingChanged,
                        &Store::statusChanged, &Store::errorChanged})
        connect(&m_store, signal, this, &DuplicateFinder::changed);
}

// ---- derived values ----

bool DuplicateFinder::reportHasScope() const
{
    const auto &report = m_store.duplicateReport();
    return report && report->scope.has_value();
}

QString DuplicateFinder::level() const
{
    if (m_draftLevel)
        return *m_draftLevel;
    if (const auto &report = m_store.duplicateReport())
        return report->level;
    return DuplicateLevels::defaultLevel();
}

DuplicateSearchScope DuplicateFinder::folderScope() const
{
    if (m_draftScope)
        return *m_draftScope;
    if (reportHasScope())
        return *m_store.duplicateReport()->scope;
    return DuplicateSearchScope();
}

bool DuplicateFinder::scopedModeShown() const
{
    return m_scopedMode.value_or(reportHasScope());
}

std::optional<DuplicateSearchScope> DuplicateFinder::activeScope() const
{
    if (scopedModeShown())
        return folderScope();
    return std::nullopt;
}

const DuplicateReport *DuplicateFinder::shownReport() const
{
    const auto &report = m_store.duplicateReport();
    if (!report || report->created.isEmpty() || report->scope != activeScope())
        return nullptr;
    return &*report;
}

std::optional<DuplicateReport> DuplicateFinder::visibleReport() const
{
    if (const DuplicateReport *report = shownReport())
        return *report;
    return std::nullopt;
}

QList<DuplicateGroup> DuplicateFinder::groups() const
{
    const DuplicateReport *report = shownReport();
    if (!report)
        return {};
    return m_shownGroups.of(report->groups, m_store.index());
}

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
    const CatalogIndex &index = m_store.index();
    const Photo *photo = index.photos.find(member.id);
    if (!photo)
        return false;
    const Root *root = index.roots.find(photo->root);
    return root && root->online;
}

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
    QList<Photo> photos;
    const auto group = current();
    if (!group)
        return photos;
    for (const DuplicateMember &member : group->members)
        if (const Photo *photo = m_store.index().photos.find(member.id))
            photos.append(*photo);
    return photos;
}

// ---- actions ----

void DuplicateFinder::appear()
{
    ++m_groupFocusToken;
    if (!m_store.duplicateReport())
        m_store.run({QStringLiteral("duplicates-load")});
    settle();
}

void DuplicateFinder::setLevel(const QString &level)
{
    m_draftLevel = level;
    settle();
}

void DuplicateFinder::setScopedMode(bool scoped)
{
    m_scopedMode = scoped;
    settle();
}

void DuplicateFinder::setScope(const DuplicateSearchScope &scope)
{
    m_draftScope = scope;
    settle();
}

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
    const QString searchLevel = level();
    if (const auto scope = activeScope()) {
        JsonWriter json;
        encodeJson(json, *scope);
        m_store.runSelection(QStringLiteral("duplicates-scan"), json.data(), {searchLevel});
    } else {
        m_store.run({QStringLiteral("duplicates-scan"), searchLevel});
    }
}

void DuplicateFinder::selectGroup(const QString &id)
{
    m_selectedGroup = id;
    ++m_groupFocusToken;
    settle();
}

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

void DuplicateFinder::openLarge(const DuplicateMember &member)
{
    const Photo *photo = m_store.index().photos.find(member.id);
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
    const Photo *photo = m_store.index().photos.find(member.id);
    if (photo && m_reveal)
        m_reveal(photo->path);
}

void DuplicateFinder::reviewTrash()
{
    m_pendingTrash = chosen();
    m_confirmTrash = true;
    settle();
}

void DuplicateFinder::closeTrashReview()
{
    m_confirmTrash = false;
    settle();
}

void DuplicateFinder::handOff()
{
    QStringList ids;
    ids.reserve(m_pendingTrash.size());
    for (const DuplicateMember &member : m_pendingTrash)
        ids.append(member.id);
    m_store.runIDs(QStringLiteral("duplicates-validate"), ids);
    closeTrashReview();
}

// ---- watches ----

QStringList DuplicateFinder::shownGroupIds(const QList<DuplicateGroup> &shown) const
{
    QStringList ids;
    ids.reserve(shown.size());
    for (const DuplicateGroup &group : shown)
        ids.append(group.id);
    return ids;
}

QStringList DuplicateFinder::shownMemberIds(const QList<DuplicateGroup> &shown) const
{
    QStringList ids;
    for (const DuplicateGroup &group : shown)
        for (const DuplicateMember &member : group.members)
            ids.append(member.id);
    return ids;
}

void DuplicateFinder::settle()
{
    const auto scope = activeScope();
    if (scope != m_seenScope) {
        m_seenScope = scope;
        m_marked.clear();
        m_selectedGroup.reset();
    }
    const QList<DuplicateGroup> shown = groups();
    // The same shown list as last time holds the same ids.
    if (!shown.isSharedWith(m_seenShown)) {
        m_seenShown = shown;
        const QStringList groupIds = shownGroupIds(shown);
        if (groupIds != m_seenGroupIds) {
            m_seenGroupIds = groupIds;
            if (m_selectedGroup && !groupIds.contains(*m_selectedGroup))
                m_selectedGroup.reset();
            ++m_groupFocusToken;
        }
        const QStringList memberIds = shownMemberIds(shown);
        if (memberIds != m_seenMemberIds) {
            m_seenMemberIds = memberIds;
            const QSet<QString> stillShown(memberIds.cbegin(), memberIds.cend());
            m_marked.intersect(stillShown);
        }
    }
    Q_EMIT changed();
}
