#pragma once

#include "files/SheetLayout.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>
class QPushButton;
class Store;

// "Убранные папки": the folders taken out of the program but kept in the catalog. Each can be brought
// back ("restore-root") or purged through the purge confirmation; the list follows every new catalog.
class ArchivedRootsSheet : public QWidget
{
    Q_OBJECT
public:
    ArchivedRootsSheet(Store &store, QDialog &sheet);

    // The row buttons in list order: "Вернуть в программу" and "Удалить из каталога и миниатюры…".
    QList<QPushButton *> restoreButtons() const { return m_restoreButtons; }
    QList<QPushButton *> purgeButtons() const { return m_purgeButtons; }
    QPushButton *closeButton() const { return m_close; }
    QDialog *purgeSheet() const { return m_purgeSheet; }
    QWidget *list() const { return m_list->content(); }

private:
    void rebuild();
    void refresh();

    Store &m_store;
    std::unique_ptr<SheetList> m_list;
    QPushButton *m_close;
    QList<QPushButton *> m_restoreButtons;
    QList<QPushButton *> m_purgeButtons;
    QPointer<QDialog> m_purgeSheet;
};
