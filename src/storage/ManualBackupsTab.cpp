/*
 * Shows the report's manual backup records as rows and hands the user's ticks to the shared model.
 * `rebuildRows` makes the widgets and `render` only adjusts ticks, buttons and visibility, so
 * after a new report the rows have to be rebuilt before the redraw. A tick goes to the model
 * first, then `edited` lets the owner redraw.
 */
#include "storage/ManualBackupsTab.h"

#include "storage/ManualBackupRules.h"
#include "storage/StorageRows.h"
#include "storage/StorageWidgets.h"
#include "storage/StorageWindowModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace StorageWidgets;

ManualBackupsTab::ManualBackupsTab(StorageWindowModel &model, Reveal reveal, QWidget *parent)
    : QWidget(parent), m_model(model), m_reveal(std::move(reveal))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->addWidget(
        label(QStringLiteral("Резервные копии, сохранённые вручную"), this, 16, false, QFont::DemiBold));
    header->addStretch(1);
    m_forget = new QPushButton(QStringLiteral("Убрать из списка…"), this);
    connect(m_forget, &QPushButton::clicked, this, [this] {
        // Asked again at the click, because the button's enabled state dates from the last
        // `render`. The tab removes nothing itself; it only emits the request.
        if (m_model.forgetEnabled())
            Q_EMIT forgetRequested();
    });
    header->addWidget(m_forget);
    m_register = new QPushButton(QStringLiteral("Добавить существующую копию…"), this);
    connect(m_register, &QPushButton::clicked, this, [this] { m_model.registerBackup(); });
    header->addWidget(m_register);
    column->addLayout(header);
    column->addWidget(note(
        QStringLiteral(
            "Новые копии добавляются автоматически после полной проверки. Прежние можно добавить кнопкой "
            "справа. Доступность проверяется по известным путям и идентификаторам дисков, без обхода "
            "папок с фотографиями. Удаление записи не удаляет саму копию. Последняя по дате создания "
            "запись защищена. Этот список не участвует в автоматической очистке."),
        this, 13));

    // This line and the list share the same place in the column; `render` shows one of them,
    // depending on whether there are records.
    m_empty = label(QStringLiteral("Ручные резервные копии ещё не зарегистрированы."), this, 16, true);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);
    // Also sets `m_rows`, which `rebuildRows` uses without a null check.
    m_list = StorageRows::scrollingList(8, this, m_rows);
    column->addWidget(m_list, 1);
}

void ManualBackupsTab::rebuildRows()
{
    // These are plain pointers to check boxes that `removeAll` deletes with their rows, so they
    // are dropped in the same pass.
    m_ticks.clear();
    StorageRows::removeAll(m_rows);
    QWidget *list = m_rows->parentWidget();
    for (const ManualBackup &record : ManualBackupRules::records(m_model.report())) {
        const ManualBackupRules::Row content = ManualBackupRules::row(record);
        const StorageRows::Row parts =
            StorageRows::add(list, QStringLiteral("Выбрать запись"), content.tickable);
        QWidget *row = parts.frame;
        QVBoxLayout *texts = parts.texts;
        // Lets `render` find the record of a check box without relying on row order.
        parts.tick->setProperty("recordID", record.id);
        // The id is captured by value, since `record` refers into a temporary list that ends with
        // the loop.
        connect(parts.tick, &QCheckBox::toggled, this, [this, id = record.id](bool on) {
            // `setChecked` in `render` emits `toggled` as well; without this check a redraw would
            // write to the model and ask for another redraw.
            if (m_rendering)
                return;
            m_model.setManualTicked(id, on);
            Q_EMIT edited();
        });
        m_ticks.append(parts.tick);
        texts->addWidget(label(content.name, row, 16, false, QFont::Medium));
        if (content.protectedLine)
            texts->addWidget(label(*content.protectedLine, row, 13, true));
        texts->addWidget(label(content.created, row, 13));
        QLabel *path = note(content.path, row, 13);
        path->setForegroundRole(QPalette::WindowText);
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(path);
        QLabel *state = note(content.state, row, 13);
        // The optional wrapper gives both branches a common type; a plain colour and `nullopt`
        // have none.
        setTextColour(state, content.stateWarns ? std::optional(warningColour(*this)) : std::nullopt);
        texts->addWidget(state);
        // Joined only now, after the check box `add` has placed, so the row reads tick, texts,
        // size, button.
        parts.line->addLayout(texts, 1);
        parts.line->addWidget(sizeLabel(content.size, row), 0, Qt::AlignTop);
        QPushButton *reveal = StorageRows::revealButton(record.path, row, m_reveal);
        reveal->setEnabled(content.revealable);
        parts.line->addWidget(reveal, 0, Qt::AlignTop);
        m_rows->addWidget(row);
    }
    // Comes after the loop because the height is measured from rows already in the layout.
    StorageRows::keepRowsInSight(m_list, m_rows, shownRows);
}

void ManualBackupsTab::render()
{
    m_rendering = true;
    const bool empty = ManualBackupRules::records(m_model.report()).isEmpty();
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
    // `as_const` keeps the loop from detaching the shared list. A box is checked exactly when its
    // id is in the model's selection.
    for (QCheckBox *tick : std::as_const(m_ticks))
        tick->setChecked(m_model.selectedManual().contains(tick->property("recordID").toString()));
    m_forget->setEnabled(m_model.forgetEnabled());
    m_register->setEnabled(m_model.registerEnabled());
    m_rendering = false;
}
