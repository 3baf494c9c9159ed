#pragma once

#include "storage/SyncSettingsModel.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The settings window's content: appearance, when the folders are checked, the hidden annotation
// files, the running command with its stop button, the storage sheet and "Проверить сейчас". Every
// control writes its setting as the user changes it; there is no Save or Cancel.
class SyncSettingsView : public QWidget
{
    Q_OBJECT
public:
    SyncSettingsView(Store &store, SyncPreferences &preferences,
                     SyncSettingsModel::ApplyAppearance applyAppearance, QWidget *parent = nullptr);
    ~SyncSettingsView() override;

    SyncSettingsModel &model() { return m_model; }
    // The annotation confirmation and the storage sheet while open, for tests and the desktop check.
    QMessageBox *confirmation() const { return m_confirmation; }
    QDialog *storageSheet() const { return m_storageSheet; }

private:
    // The sections of the window, top to bottom.
    void addAppearance(QVBoxLayout &column, QWidget *content);
    // When the folders are checked.
    void addChecking(QVBoxLayout &column, QWidget *content);
    // The hidden annotation files, what they are for and the last run's result.
    void addAnnotations(QVBoxLayout &column, QWidget *content);
    // The running command with its stop button.
    void addWork(QVBoxLayout &column, QWidget *content);
    void addFooter(QVBoxLayout &column, QWidget *content);
    void render();
    void askPortable(bool on);
    void openStorage();

    SyncSettingsModel m_model;
    QButtonGroup *m_appearance = nullptr;
    QCheckBox *m_onLaunch = nullptr;
    QCheckBox *m_onMount = nullptr;
    QCheckBox *m_recognizeNew = nullptr;
    QCheckBox *m_periodic = nullptr;
    QComboBox *m_interval = nullptr;
    QCheckBox *m_portable = nullptr;
    QWidget *m_actions = nullptr;
    QScrollArea *m_resultBox = nullptr;
    QLabel *m_result = nullptr;
    QWidget *m_workRow = nullptr;
    QLabel *m_workStatus = nullptr;
    QProgressBar *m_workProgress = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_syncNow = nullptr;
    QPointer<QMessageBox> m_confirmation;
    QPointer<QDialog> m_storageSheet;
};
