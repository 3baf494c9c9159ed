#pragma once

#include "kit/StoreErrorAlert.h"
#include "storage/StorageWindowModel.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>

class ElidedLineLabel;
class ManualBackupsTab;
class ContentHeightScrollArea;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class StorageEntriesTab;

// The sheet "Хранение и резервные копии": what the catalog occupies, the automatic-backup policy
// with its estimate, and the tabs of the storage entries with their clean-up and of the manual
// backups. A thin view of StorageWindowModel; it redraws from the store after every change and asks
// the tabs' confirmations.
class StorageView : public QWidget
{
    Q_OBJECT
public:
    // Shows a path selected in the file manager.
    using Reveal = std::function<void(const QString &path)>;

    // `sheet` is the dialog the view fills; "Готово" closes it.
    StorageView(Store &store, QDialog &sheet, Reveal reveal = {}, QWidget *parent = nullptr);
    ~StorageView() override;

    // Offers each automatic copy for a restore, which the window's own confirmation then asks
    // about: a catalog that cannot be opened is what they are for, and the folder panel of the
    // menu's restore picks only folders.
    using Restore = std::function<void(const QString &path)>;
    void setRestore(Restore restore);

    StorageWindowModel &model() { return m_model; }
    // The open confirmation or error alert, for tests and the desktop check.
    QMessageBox *openAlert() const { return m_alert; }
    QMessageBox *errorAlert() const { return m_errorAlert ? m_errorAlert->box() : nullptr; }
    // The store's status line, which the sheet covers in the main window.
    ElidedLineLabel *statusLabel() const { return m_status; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void render();
    void confirmCleanup();
    void confirmForget();
    // A window-modal question over the sheet with "Отмена" and one action.
    void ask(const QString &title, const QString &message, const QString &actionTitle, bool destructive,
             const std::function<void()> &action);

    Store &m_store;
    QDialog &m_sheet;
    Reveal m_reveal;
    StorageWindowModel m_model;
    bool m_shown = false;
    bool m_rendering = false;

    QPushButton *m_refresh = nullptr;
    QLabel *m_waiting = nullptr;
    QWidget *m_report = nullptr;
    QLabel *m_database = nullptr;
    QLabel *m_thumbnails = nullptr;
    QLabel *m_backups = nullptr;
    QLabel *m_originals = nullptr;
    QLabel *m_cache = nullptr;
    QPushButton *m_optimize = nullptr;
    QCheckBox *m_enabled = nullptr;
    QWidget *m_limits = nullptr;
    QSpinBox *m_copies = nullptr;
    QComboBox *m_size = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_estimate = nullptr;
    QLabel *m_warning = nullptr;
    QLabel *m_location = nullptr;
    ContentHeightScrollArea *m_policyArea = nullptr;
    QTabWidget *m_tabs = nullptr;
    StorageEntriesTab *m_entries = nullptr;
    ManualBackupsTab *m_manual = nullptr;
    QWidget *m_statusRow = nullptr;
    QProgressBar *m_spinner = nullptr;
    ElidedLineLabel *m_status = nullptr;

    QPointer<QMessageBox> m_alert;
    QPointer<StoreErrorAlert> m_errorAlert;
};
