#pragma once

#include "sidebar/FolderGroupEditorModel.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class Store;

// The sheet that creates or changes a folder group: its name and its ticked folders.
class FolderGroupEditor : public QWidget
{
    Q_OBJECT
public:
    // A folder row's data: the line naming the group the folder is already in, drawn under its name.
    static constexpr int groupLineRole = Qt::UserRole + 1;

    FolderGroupEditor(FolderGroupDraft draft, Store &store, QDialog &sheet);

    const FolderGroupEditorModel &model() const { return m_model; }
    QLineEdit *nameField() const { return m_name; }
    QListWidget *folderList() const { return m_folders; }
    QLabel *countLabel() const { return m_count; }
    QPushButton *saveButton() const { return m_save; }

private:
    // A folder's row as the list shows it.
    struct FolderRow
    {
        QString id;
        QString name;
        std::optional<QString> groupLine;
        QString path;
        friend bool operator==(const FolderRow &, const FolderRow &) = default;
    };

    // The rows are made anew only when what they show changed: a new catalog that leaves the folders
    // as they were (a face pass, a folder check) must not take away the row under a click.
    void fillFolders();
    void update();

    FolderGroupEditorModel m_model;
    Store &m_store;
    QDialog &m_sheet;
    QLineEdit *m_name;
    QListWidget *m_folders;
    QLabel *m_count;
    QPushButton *m_save;
    QList<FolderRow> m_shown;
};
