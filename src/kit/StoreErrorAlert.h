#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class Store;

// The alert in which a sheet shows the store's error itself: it comes up whenever the error is set
// while the sheet is open, and closing it by any means clears the error. Another window's alert that
// answered the error first closes it.
class StoreErrorAlert : public QObject
{
    Q_OBJECT
public:
    StoreErrorAlert(Store &store, QWidget &sheet, const QString &title);
    ~StoreErrorAlert() override;

    QMessageBox *box() const { return m_box; }

private:
    void sync();

    Store &m_store;
    QWidget &m_sheet;
    QString m_title;
    QPointer<QMessageBox> m_box;
};
