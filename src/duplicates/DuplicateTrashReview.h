#pragma once

#include "model/DuplicateReport.h"

#include <QWidget>
#include <functional>

class Store;
class QPushButton;

// Lists every marked file before the hand-off to the Trash: thumbnail, name and full path per row.
// "В Корзину" runs the finder's confirmation and is off while the store is occupied; "Отмена" closes.
class DuplicateTrashReview : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize sheetSize{720, 600};

    DuplicateTrashReview(const QList<DuplicateMember> &members, std::function<void()> confirm, Store &store,
                         std::function<void()> dismiss, QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }
    static QString countText(qsizetype count);

private:
    void updateEnabled();

    Store &m_store;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};
