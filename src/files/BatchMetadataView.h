#pragma once

#include "files/BatchMetadataForm.h"
#include "window/BatchMetadataDraft.h"

#include <QWidget>
#include <optional>

class MetadataTextField;
class OwnCommandStatus;
class QComboBox;
class QDialog;
class QLabel;
class QLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class SettingsSuite;
class ShootingPlaceEditor;
class Store;
class StoreErrorAlert;

// "Редактировать метаданные": the shooting date, place, description and keywords of the draft's
// photos, each kept, set or cleared in every photo at once with one "photo-batch-metadata". It writes
// nothing itself and stays open after saving; the store's progress, status and errors show in it.
class BatchMetadataView : public QWidget
{
    Q_OBJECT
public:
    BatchMetadataView(Store &store, const BatchMetadataDraft &draft, QDialog &sheet);

    // Where the place editor's map picker keeps its style.
    void setPlacesSettings(SettingsSuite *settings);

    const BatchMetadataForm &form() const { return m_form; }
    QComboBox *dateModeMenu() const { return m_dateMode; }
    QComboBox *locationModeMenu() const { return m_locationMode; }
    QLineEdit *dateField() const { return m_date; }
    QLineEdit *timeField() const { return m_time; }
    QWidget *dateFields() const { return m_dateBox; }
    ShootingPlaceEditor *placeEditor() const { return m_place; }
    QWidget *placeFields() const { return m_placeBox; }
    MetadataTextField *descriptionField() const { return m_description; }
    MetadataTextField *keywordsField() const { return m_keywords; }
    QLabel *countLabel() const { return m_count; }
    QLabel *fileNameLabel() const { return m_fileName; }
    QLabel *uncertainNote() const { return m_uncertainNote; }
    QScrollArea *fields() const { return m_fields; }
    QProgressBar *progressBar() const { return m_progress; }
    // Stops the running command: the sheet covers the main window's status bar and its stop.
    QPushButton *stopButton() const { return m_stop; }
    QLabel *statusLabel() const { return m_status; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *saveButton() const { return m_save; }
    StoreErrorAlert *errorAlert() const { return m_alert; }

    void save();

private:
    // The title with the count of files, and the file's name when there is one.
    void addTitle(QVBoxLayout &column);
    // The date, place, description and keywords, each with what to do with it.
    void addFields(QVBoxLayout &column);
    void addProgress(QVBoxLayout &column);
    void addButtons(QVBoxLayout &column);
    // The form follows what the user edits.
    void followFormEdits();
    QComboBox *fieldMode(const QString &title, QWidget *parent, QLayout &column);
    void followMetadata();
    void showEntries();
    void refresh();
    void showProgress();

    Store &m_store;
    BatchMetadataDraft m_draft;
    BatchMetadataForm m_form;
    // The read token of the store's metadata as last seen; none while there is no metadata.
    std::optional<QString> m_seenToken;
    // Once the sheet has saved, what the save did stays in it: the sheet covers the main window's
    // status line, where it is said.
    OwnCommandStatus *m_saveStatus;

    QLabel *m_count;
    QLabel *m_fileName = nullptr;
    QLabel *m_uncertainNote = nullptr;
    QScrollArea *m_fields;
    QComboBox *m_dateMode;
    QWidget *m_dateBox;
    QLineEdit *m_date;
    QLineEdit *m_time;
    QComboBox *m_locationMode;
    QWidget *m_placeBox;
    ShootingPlaceEditor *m_place;
    MetadataTextField *m_description;
    MetadataTextField *m_keywords;
    QWidget *m_progressBox;
    QProgressBar *m_progress;
    QPushButton *m_stop;
    QVariantAnimation *m_progressAnimation;
    QLabel *m_status;
    QPushButton *m_close;
    QPushButton *m_save;
    StoreErrorAlert *m_alert;
};
