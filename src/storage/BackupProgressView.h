#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class Store;

// The band across the main window while the catalog is backed up or restored: title, percentage,
// bar and the backend's status line (at most two lines). It follows the store and has no controls.
class BackupProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit BackupProgressView(Store &store, QWidget *parent = nullptr);

    QString titleText() const;
    QString percentText() const;
    QString statusText() const;
    int barValue() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void fitStatus();

    Store &m_store;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_percent;
    QProgressBar *m_bar;
    QLabel *m_status;
    QString m_fullStatus;
};
