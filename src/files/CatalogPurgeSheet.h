#pragma once

#include "window/CatalogPurgeRequest.h"

#include <QWidget>

class QDialog;
class QPushButton;
class Store;

// "Удалить из каталога и миниатюры?": confirms one purge request and sends it: "purge-root" with the
// folder's id, or "purge-missing" with the photo ids in a selection file; then closes whatever the
// store did with the command. The files on disk stay.
class CatalogPurgeSheet : public QWidget
{
    Q_OBJECT
public:
    CatalogPurgeSheet(Store &store, CatalogPurgeRequest request, QDialog &sheet);

    static QString summary(qint64 count);

    QPushButton *purgeButton() const { return m_purge; }
    QPushButton *cancelButton() const { return m_cancel; }
    void purge();

private:
    void refresh();

    Store &m_store;
    const CatalogPurgeRequest m_request;
    QDialog &m_sheet;
    QPushButton *m_cancel;
    QPushButton *m_purge;
};

// Opens the purge confirmation as a sheet of `parent` (the removed folders and missing files windows
// ask for it from within their own sheet); it deletes itself when closed.
QDialog *openNestedPurgeSheet(QWidget &parent, Store &store, const CatalogPurgeRequest &request);
