#pragma once

#include "kit/StoreErrorAlert.h"
#include "people/MergePeopleModel.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class MainWindowController;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

// The sheet that merges several groups of one human into one person: a searchable list of the named
// groups to mark, the common name, whether a backup is made first, and "Объединить". It closes when
// exactly one of the merged ids is left and hands it to the window; a merge that ends any other way
// makes the sheet usable again with the store's error shown.
class MergePeopleSheet : public QWidget
{
    Q_OBJECT
public:
    MergePeopleSheet(MainWindowController &window, QDialog &sheet);
    ~MergePeopleSheet() override;

    const MergePeopleModel &model() const { return m_model; }
    QListWidget *list() const { return m_list; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *mergeButton() const { return m_merge; }
    QPushButton *cancelButton() const { return m_cancel; }
    QMessageBox *errorAlert() const { return m_errorAlert ? m_errorAlert->box() : nullptr; }
    void toggle(const QString &personID);
    void merge();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateMarks();
    void catalogChanged();
    void busyChanged();
    void refresh();
    void rebuildList();
    // A failed merge ends the merge; the alert itself is the kit's.
    void errorChanged();
    void loadVisibleThumbnails();

    MainWindowController &m_window;
    QDialog &m_sheet;
    MergePeopleModel m_model;
    QLineEdit *m_search;
    QListWidget *m_list;
    QLabel *m_count;
    QLabel *m_names;
    QLineEdit *m_name;
    QPushButton *m_chooseName;
    QLabel *m_backup;
    QLabel *m_status;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QPushButton *m_merge;
    QPointer<StoreErrorAlert> m_errorAlert;
    qsizetype m_peopleCount = 0;
    bool m_closing = false;
};
