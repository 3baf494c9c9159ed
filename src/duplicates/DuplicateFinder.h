#pragma once

#include "duplicates/DuplicateFinderCommands.h"
#include "duplicates/DuplicateFinderWatches.h"
#include "duplicates/DuplicateFolderOption.h"
#include "duplicates/DuplicateSearchDraft.h"
#include "duplicates/ShownDuplicateReport.h"
#include "model/DuplicateReport.h"
#include "model/PhotoSelection.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class Store;

// Asks for the side-by-side comparison of a copy of one group; a new id for every request, so that
// each press opens a fresh sheet.
struct ComparisonRequest
{
    QUuid id;
    DuplicateGroup group;

    explicit ComparisonRequest(DuplicateGroup group) : id(QUuid::createUuid()), group(std::move(group)) {}
};

// The duplicate finder's window state without widgets, the façade its views use. It holds the
// selection, the marks and the open sheets; the search settings are a `DuplicateSearchDraft`, what
// the store's report shows is read through `ShownDuplicateReport` on each read, commands go out
// through `DuplicateFinderCommands`. After each change it settles its `DuplicateFinderWatches`
// (scope, shown groups, shown members), which clear or prune the selection and the marks, and then
// announces `changed()`.
class DuplicateFinder : public QObject
{
    Q_OBJECT
public:
    static constexpr int downArrow = 125;
    static constexpr int upArrow = 126;

    // `reveal` shows a file selected in the file manager.
    DuplicateFinder(Store &store, std::function<void(const QString &path)> reveal = {},
                    QObject *parent = nullptr);

    Store &store() const { return m_store; }

    // The state as the user left it.
    qint64 groupFocusToken() const { return m_groupFocusToken; }
    const std::optional<QString> &draftLevel() const { return m_draft.draftLevel(); }
    const std::optional<bool> &scopedMode() const { return m_draft.scopedMode(); }
    const std::optional<DuplicateSearchScope> &draftScope() const { return m_draft.draftScope(); }
    bool choosingFolders() const { return m_choosingFolders; }
    const QList<DuplicateFolderOption> &folderOptions() const { return m_folderOptions; }
    const std::optional<QString> &selectedGroup() const { return m_selectedGroup; }
    const QSet<QString> &marked() const { return m_marked; }
    bool confirmTrash() const { return m_confirmTrash; }
    const QList<DuplicateMember> &pendingTrash() const { return m_pendingTrash; }
    const std::optional<ComparisonRequest> &comparison() const { return m_comparison; }
    const std::optional<PhotoSelection> &preview() const { return m_preview; }

    // Values worked out from the state and the store on each read.
    QString level() const;
    DuplicateSearchScope folderScope() const;
    // What the scope picker shows: the user's choice, else whether the stored report has a scope.
    bool scopedModeShown() const;
    // None for the whole catalog.
    std::optional<DuplicateSearchScope> activeScope() const;
    std::optional<DuplicateReport> visibleReport() const;
    QList<DuplicateGroup> groups() const;
    std::optional<DuplicateGroup> current() const;
    QList<DuplicateMember> chosen() const;
    bool canTrash() const;
    // The controls that start work are off while the store is occupied.
    bool storeOccupied() const;
    bool canSearch() const;
    bool canClearMarks() const;
    bool canTrashNow() const;
    // A member's folder is online when its photo, the photo's folder and that folder's flag say so.
    bool memberOnline(const DuplicateMember &member) const;
    // The photos of the current group's members, for the viewer to step through.
    QList<Photo> previewPhotos() const;

    // What the user does; `appear` when the window is shown.
    void appear();
    void setLevel(const QString &level);
    void setScopedMode(bool scoped);
    void setScope(const DuplicateSearchScope &scope);
    void openFolderPicker();
    void closeFolderPicker();
    void search();
    void selectGroup(const QString &id);
    void moveGroup(int key);
    void setMarked(const QString &id, bool marked);
    void clearMarks();
    void compare();
    void closeComparison();
    void openLarge(const DuplicateMember &member);
    void closePreview();
    void reveal(const DuplicateMember &member);
    // "Все отмеченные в Корзину…": the review opens on a copy of the chosen files.
    void reviewTrash();
    void closeTrashReview();
    // The review's confirmation: the ids go to the backend's check, the review closes at once.
    void handOff();

Q_SIGNALS:
    void changed();

private:
    // Runs the watches once the state and the store have changed, then announces the change.
    void settle();

    Store &m_store;
    std::function<void(const QString &)> m_reveal;
    DuplicateSearchDraft m_draft;
    ShownDuplicateReport m_shown;
    DuplicateFinderCommands m_commands;
    DuplicateFinderWatches m_watches;
    qint64 m_groupFocusToken = 0;
    bool m_choosingFolders = false;
    QList<DuplicateFolderOption> m_folderOptions;
    std::optional<QString> m_selectedGroup;
    QSet<QString> m_marked;
    bool m_confirmTrash = false;
    QList<DuplicateMember> m_pendingTrash;
    std::optional<ComparisonRequest> m_comparison;
    std::optional<PhotoSelection> m_preview;
};
