/*
 * Builds the widgets that scrolling lists of rows have in common. A caller keeps the layout it
 * gets from `scrollingList`, makes each row with `add`, fills it and puts it into that layout
 * itself, then calls `keepRowsInSight`. `removeAll` empties the layout for the next round. Nothing
 * is stored here; the widgets belong to their Qt parents.
 */
#include "storage/StorageRows.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Paints the rounded background itself; automatic filling stays off, as it would colour the
// corners outside the curve.
class RowFrame : public QFrame
{
public:
    explicit RowFrame(QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("storageRow"));
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
};

} // namespace

StorageRows::Row StorageRows::add(QWidget *list, const QString &tickName, bool tickable)
{
    auto *frame = new RowFrame(list);
    auto *line = new QHBoxLayout(frame);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(12);
    auto *tick = new QCheckBox(frame);
    tick->setAccessibleName(tickName);
    tick->setEnabled(tickable);
    line->addWidget(tick, 0, Qt::AlignTop);
    // Has no parent until the caller adds it to `line`; a caller that leaves it out has to delete
    // it.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    return {frame, line, tick, texts};
}

QScrollArea *StorageRows::scrollingList(int spacing, QWidget *parent, QVBoxLayout *&rows)
{
    auto *list = new QWidget;
    rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing);
    // The area stretches its widget to the full viewport height. This outer widget takes that
    // stretch and its spacer absorbs the surplus, so few rows are not pulled apart. The spacer
    // stays out of `rows`, where every item is then a row that can be counted.
    auto *holder = new QWidget;
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->addWidget(list);
    holderColumn->addStretch(1);
    auto *area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(holder);
    return area;
}

void StorageRows::keepRowsInSight(QScrollArea *list, QVBoxLayout *rows, int count)
{
    int height = 0;
    // With fewer rows than asked for, only those present are measured; an empty list gets no
    // height beyond its frame.
    const int shown = std::min(count, rows->count());
    // Asked of the rows themselves: rows just made are hidden until the event loop shows them, and a
    // hidden row's layout item measures nothing.
    for (int i = 0; i < shown; ++i) {
        QLayoutItem *item = rows->itemAt(i);
        // Spacing counts between rows only: heights 100 and 80 with spacing 8 give 100 + 88 = 188.
        height += (item->widget() ? item->widget()->sizeHint() : item->sizeHint()).height() +
                  (i > 0 ? rows->spacing() : 0);
    }
    list->setMinimumHeight(height + 2 * list->frameWidth());
}

void StorageRows::removeAll(QVBoxLayout *rows)
{
    // `takeAt` hands the item over to the caller, and a layout item does not own its widget, so
    // both are deleted.
    while (QLayoutItem *item = rows->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        delete item;
    }
}

QPushButton *StorageRows::revealButton(const QString &path, QWidget *row,
                                       const std::function<void(const QString &)> &reveal)
{
    auto *button = new QPushButton(QStringLiteral("Файловый менеджер"), row);
    button->setAccessibleDescription(path);
    // The function and path are copied because the slot outlives this call; using `row` as context
    // ends the connection with the row.
    QObject::connect(button, &QPushButton::clicked, row, [reveal, path] { reveal(path); });
    return button;
}
