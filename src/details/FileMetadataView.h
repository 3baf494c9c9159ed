#pragma once

#include "details/FileMetadataDraft.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class MetadataTextField;
class OwnCommandStatus;
class QDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SettingsSuite;
class ShootingPlaceEditor;
class Store;

// The sheet's content in which the user edits one photo's shooting date, place, description and
// keywords and writes them into the file. It follows the store's metadata of that photo: each new
// reading reloads the draft, and a save sends only what changed.
class FileMetadataView : public QWidget
{
    Q_OBJECT

public:
    FileMetadataView(Store &store, const QString &photoID, QDialog &sheet, QWidget *parent = nullptr);

    // Where the place editor's map picker keeps its style.
    void setPlacesSettings(SettingsSuite *settings);
    const FileMetadataDraft &draft() const { return m_draft; }
    const FileMetadataSheetState &state() const { return m_state; }
    QPushButton *rereadButton() const { return m_reread; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *saveButton() const { return m_save; }
    QLineEdit *dateField() const { return m_date; }
    QLineEdit *timeField() const { return m_time; }
    ShootingPlaceEditor *placeEditor() const { return m_place; }
    MetadataTextField *descriptionField() const { return m_description; }
    MetadataTextField *keywordsField() const { return m_keywords; }
    QLabel *stateText() const { return m_stateText; }
    QLabel *noteText() const { return m_note; }
    // What the texts marked as of an unknown character set mean; hidden where there are none.
    QLabel *uncertainNote() const { return m_uncertainNote; }
    QLabel *writtenNames() const { return m_names; }

    void save();

private:
    // The file's name and path over its editors and the names already in it.
    void addFilePage();
    void addEditors(QVBoxLayout &scrolledColumn, QWidget *scrolled);
    void addNamesSection(QVBoxLayout &scrolledColumn, QWidget *scrolled);
    // What the sheet shows while it reads the file, or when it could not.
    void addWaitingPage();
    void addProgress(QVBoxLayout &column);
    void addButtons(QVBoxLayout &column);
    // The draft follows what the user edits.
    void followDraftEdits();
    void followStore();
    void showDraft();
    void refresh();

    Store &m_store;
    QString m_photoID;
    QPointer<QDialog> m_sheet;
    FileMetadataDraft m_draft;
    FileMetadataSheetState m_state;
    // The reading the draft was last compared with: whether there was one, and its token.
    std::optional<std::optional<QString>> m_followedToken;
    bool m_followedOnce = false;
    // Once the sheet has saved, what the save did stays in it: the sheet covers the main window's
    // status line, where it is said.
    OwnCommandStatus *m_saveStatus;

    QStackedWidget *m_body;
    QLabel *m_fileName;
    QLabel *m_path;
    QWidget *m_editors;
    QLineEdit *m_date;
    QLineEdit *m_time;
    ShootingPlaceEditor *m_place;
    MetadataTextField *m_description;
    MetadataTextField *m_keywords;
    QLabel *m_uncertainNote;
    QWidget *m_namesSection;
    QLabel *m_names;
    QLabel *m_note;
    QLabel *m_stateText;
    QWidget *m_progressRow;
    QProgressBar *m_progressIndicator;
    QLabel *m_status;
    QPushButton *m_reread;
    QPushButton *m_close;
    QPushButton *m_save;
};
