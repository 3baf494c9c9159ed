#pragma once

#include "updates/UpdateInstallation.h"

#include <QWidget>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

// The installation sheet: the offered version, a progress bar, "Позже" and "Обновить". It renders
// `UpdateInstallation` and forwards the two buttons to it; Escape and the window's close button do
// what "Позже" does, and nothing while the installation runs.
class UpdateInstallationWindow : public QWidget
{
    Q_OBJECT
public:
    UpdateInstallationWindow(UpdateInstallation *installation, QDialog &sheet);
    // The sheet holding a new window for `installation` (which it takes), not opened yet.
    static QDialog *makeSheet(UpdateInstallation *installation, QWidget *parent);
    static UpdateInstallationWindow *of(const QDialog &sheet);

    QLabel *detail() const { return m_detail; }
    QProgressBar *progress() const { return m_progress; }
    QPushButton *updateButton() const { return m_update; }
    QPushButton *laterButton() const { return m_later; }

    // Ends the sheet (also what "Позже" and "Закрыть" do).
    void dismiss();

private:
    void render();

    QDialog &m_sheet;
    UpdateInstallation *m_installation;
    QLabel *m_detail;
    QProgressBar *m_progress;
    QPushButton *m_update;
    QPushButton *m_later;
};
