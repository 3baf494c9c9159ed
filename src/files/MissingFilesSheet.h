#pragma once

#include "files/SheetLayout.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <memory>

class QCheckBox;
#include <QDialog>
class QLabel;
class QPushButton;
class Store;

// "Связи с файлами": photos whose file the backend did not find and photos whose image changed. The
// user links a photo to its moved file, confirms a deletion or takes it back, selects missing photos
// to purge their records, and asks for a file check. Every change goes to the backend; the lists
// follow the next catalog.
class MissingFilesSheet : public QWidget
{
    Q_OBJECT
public:
    MissingFilesSheet(Store &store, QDialog &sheet);

    const QSet<QString> &selected() const { return m_selected; }
    void setSelected(const QString &id, bool on);
    void selectAll();
    void clearSelection();
    void setShowAcknowledged(bool show);
    bool showAcknowledged() const { return m_showAcknowledged; }
    void acknowledgeSelected();
    void purgeAcknowledged();
    void purgeSelected();

    struct RowControls
    {
        QCheckBox *check = nullptr;
        QPushButton *locate = nullptr;
        // "Удалён. Не напоминать" or "Вернуть напоминание"; null for a changed photo.
        QPushButton *acknowledge = nullptr;
    };
    // The controls of each listed row, by photo id, in list order.
    const QStringList &rowIDs() const { return m_rowIDs; }
    RowControls row(const QString &id) const { return m_rowControls.value(id); }
    QCheckBox *showAcknowledgedBox() const { return m_showAcknowledgedBox; }
    QPushButton *purgeAcknowledgedButton() const { return m_purgeAcknowledged; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *clearSelectionButton() const { return m_clearSelection; }
    QPushButton *acknowledgeSelectedButton() const { return m_acknowledgeSelected; }
    QPushButton *purgeSelectedButton() const { return m_purgeSelected; }
    QPushButton *checkNowButton() const { return m_checkNow; }
    QLabel *selectionCount() const { return m_count; }
    QLabel *emptyText() const { return m_empty; }
    QDialog *purgeSheet() const { return m_purgeSheet; }

private:
    void catalogChanged();
    void rebuild();
    void refresh();
    void openPurge(const QStringList &ids);

    Store &m_store;
    bool m_showAcknowledged = false;
    QSet<QString> m_selected;
    QStringList m_selectable;
    QStringList m_rowIDs;
    QHash<QString, RowControls> m_rowControls;
    QPointer<QDialog> m_purgeSheet;
    QWidget *m_acknowledgedRow;
    QCheckBox *m_showAcknowledgedBox;
    QPushButton *m_purgeAcknowledged;
    QPushButton *m_selectAll;
    QPushButton *m_clearSelection;
    QLabel *m_count;
    QPushButton *m_acknowledgeSelected;
    std::unique_ptr<SheetList> m_list;
    QLabel *m_empty = nullptr;
    QPushButton *m_purgeSelected;
    QPushButton *m_checkNow;
};
