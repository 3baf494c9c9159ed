#pragma once

#include "duplicates/DuplicateFinder.h"
#include "duplicates/DuplicateFinderSheets.h"
#include "duplicates/DuplicateFolderPicker.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class GroupListView;
class Images;
class MemberStrip;
class PhotoKeyboard;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;
class Store;

// What the finder needs of the program around it.
struct DuplicateBrowserServices
{
    // Closes the finder's sheet.
    std::function<void()> dismiss;
    // Shows a file selected in the file manager.
    std::function<void(const QString &path)> reveal;
    // The photo viewer for a photo, stepping through `photos`; `close` ends its sheet. Without it the
    // finder opens no viewer.
    std::function<QWidget *(const PhotoSelection &selection, const QList<Photo> &photos,
                            std::function<void()> close, QWidget *parent)>
        viewer;
    QSize viewerSize{1100, 760};
    Images *images = nullptr;
};

// The duplicate finder's content: level and scope rows, the report line, the group list beside the
// current group's cards, the button row, and the sheets and error alert that hang on it
// (`DuplicateFinderSheets`). All rules are `DuplicateFinder`'s; this view shows them and passes clicks on.
class DuplicateBrowserView : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize sheetSize{1080, 760};

    DuplicateBrowserView(Store &store, DuplicateBrowserServices services, QWidget *parent = nullptr);
    ~DuplicateBrowserView() override;

    DuplicateFinder &finder() { return m_finder; }

    // For tests and the accessibility tree.
    QComboBox *levelPicker() const { return m_level; }
    QPushButton *searchButton() const { return m_search; }
    QComboBox *scopePicker() const { return m_scopeMode; }
    QPushButton *folderButton() const { return m_folders; }
    QLabel *reportLine() const { return m_reportLine; }
    QLabel *emptyText() const { return m_emptyText; }
    QLabel *noGroupsText() const { return m_noGroups; }
    GroupListView *groupList() const { return m_groupList; }
    MemberStrip *memberStrip() const { return m_strip; }
    QPushButton *compareButton() const { return m_compare; }
    QPushButton *clearMarksButton() const { return m_clearMarks; }
    QLabel *markedCount() const { return m_markedCount; }
    QPushButton *trashButton() const { return m_trash; }
    QLabel *statusLine() const { return m_status; }
    PhotoKeyboard *keyboard() const { return m_keyboard; }
    QDialog *comparisonSheet() const { return m_sheets.comparisonSheet(); }
    QDialog *previewSheet() const { return m_sheets.previewSheet(); }
    QDialog *trashSheet() const { return m_sheets.trashSheet(); }
    DuplicateFolderPicker *folderPicker() const { return m_picker; }
    QMessageBox *errorAlert() const { return m_sheets.errorAlert(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The level and the scope of the search.
    void addSearchRows(QVBoxLayout &column);
    // The groups beside the members of the chosen one, or the text shown instead.
    void addBody(QVBoxLayout &column);
    // Comparing, clearing and trashing the marked members, with the notes under them.
    void addMarkActions(QVBoxLayout &column);
    void refresh();
    void openFolderPicker();

    Store &m_store;
    DuplicateBrowserServices m_services;
    DuplicateFinder m_finder;
    DuplicateFinderSheets m_sheets;
    bool m_appeared = false;
    bool m_refreshing = false;

    QComboBox *m_level;
    QPushButton *m_search;
    QProgressBar *m_busy;
    QWidget *m_scopeRow;
    QComboBox *m_scopeMode;
    QPushButton *m_folders;
    QLabel *m_reportLine;
    QStackedWidget *m_body;
    QLabel *m_emptyText;
    QSplitter *m_split;
    GroupListView *m_groupList;
    QStackedWidget *m_right;
    MemberStrip *m_strip;
    QLabel *m_noGroups;
    QPushButton *m_compare;
    QPushButton *m_clearMarks;
    QLabel *m_markedCount;
    QPushButton *m_trash;
    QLabel *m_status;
    PhotoKeyboard *m_keyboard;

    QPointer<DuplicateFolderPicker> m_picker;
    QString m_shownSelection;
};
