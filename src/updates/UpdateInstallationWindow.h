#pragma once

#include "updates/UpdateInstallation.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The installation sheet: the offered version, a progress bar, "Позже" and "Обновить". It renders
// `UpdateInstallation` and forwards the two buttons to it.
class UpdateInstallationWindow : public QDialog
{
    Q_OBJECT
public:
    UpdateInstallationWindow(UpdateInstallation *installation, QWidget *parent);

    QLabel *detail() const { return m_detail; }
    QProgressBar *progress() const { return m_progress; }
    QPushButton *updateButton() const { return m_update; }
    QPushButton *laterButton() const { return m_later; }

    // Ends the sheet (also what "Позже" and "Закрыть" do).
    void dismiss();

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void render();

    UpdateInstallation *m_installation;
    QLabel *m_detail;
    QProgressBar *m_progress;
    QPushButton *m_update;
    QPushButton *m_later;
};
