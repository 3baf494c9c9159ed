/*
 * Lists the model's entries with their ticks and offers selection, restore, reveal and clean-up.
 * The ticks, the selection buttons and the originals box change the model and then emit `edited`,
 * which the owner answers by calling `render`. That call first runs `rebuildRows`, which remakes
 * the widgets only when the listed ids differ, then sets every tick and text from the model.
 * `m_rowIDs` and `m_ticks` describe the rows now in the list, in the same order as the model's
 * rows.
 */
#include "storage/StorageEntriesTab.h"

#include "kit/ClassicButtonStyle.h"
#include "kit/PlainToolTip.h"
#include "storage/StorageCleanup.h"
#include "storage/StorageFormat.h"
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

StorageEntriesTab::StorageEntriesTab(StorageWindowModel &model, PathAction reveal, QWidget *parent)
    : QWidget(parent), m_model(model), m_reveal(std::move(reveal))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("Копии на этом компьютере"), this, 16, false, QFont::DemiBold));
    m_counts = label(QString(), this, 13, true);
    header->addWidget(m_counts);
    auto *all = new QPushButton(QStringLiteral("Выделить доступные"), this);
    // The check boxes are not touched here; the redraw that follows `edited` brings them in line
    // with the model.
    connect(all, &QPushButton::clicked, this, [this] {
        m_model.selectAvailable();
        Q_EMIT edited();
    });
    header->addWidget(all);
    auto *none = new QPushButton(QStringLiteral("Снять выделение"), this);
    connect(none, &QPushButton::clicked, this, [this] {
        m_model.clearSelection();
        Q_EMIT edited();
    });
    header->addWidget(none);
    header->addStretch(1);
    column->addLayout(header);
    // On a line of its own: beside the title, the counts and the buttons it would widen the sheet
    // past its designed width.
    m_showOriginals = new QCheckBox(QStringLiteral("Показать исходники до правок"), this);
    connect(m_showOriginals, &QCheckBox::toggled, this, [this](bool shown) {
        // `render` sets this box from the model, which also emits `toggled`; only a user's click
        // may go further.
        if (m_rendering)
            return;
        m_model.setShowOriginals(shown);
        Q_EMIT edited();
    });
    column->addWidget(m_showOriginals);

    // Fills in `m_rows`, so this has to happen before the first `render`.
    m_list = StorageRows::scrollingList(9, this, m_rows);
    column->addWidget(m_list, 1);

    auto *footer = new QHBoxLayout;
    m_footer = label(QString(), this, 16);
    footer->addWidget(m_footer);
    footer->addStretch(1);
    m_cleanup = new QPushButton(QStringLiteral("Переместить выбранные копии в Корзину…"), this);
    ClassicButtonStyle::setDestructive(m_cleanup, true);
    connect(m_cleanup, &QPushButton::clicked, this, [this] {
        // Checked once more at the click, since the enabled state is only as recent as the last
        // redraw.
        if (m_model.cleanupEnabled())
            Q_EMIT cleanupRequested();
    });
    footer->addWidget(m_cleanup);
    column->addLayout(footer);
    column->addWidget(note(
        QStringLiteral("Последняя резервная копия базы защищена. Очистка перемещает только "
                       "выбранные копии; место освободится после очистки Корзины. Размеры "
                       "отражают объём файлов, общие блоки файловой системы могут занимать меньше места."),
        this, 13));
}

void StorageEntriesTab::setRestore(PathAction restore)
{
    m_restore = std::move(restore);
    // The restore buttons are made along with the rows, so the stored ids are dropped to make
    // `rebuildRows` see a difference and build them again.
    m_rowIDs.clear();
    render();
}

void StorageEntriesTab::rebuildRows()
{
    const QList<StorageEntry> rows = m_model.rows();
    QStringList ids;
    for (const StorageEntry &entry : rows)
        ids.append(entry.id);
    // A tick leads back here while its check box is still emitting `toggled`; returning on equal
    // ids keeps that box from being deleted under its own signal. The size test covers a list that
    // became empty after `setRestore` cleared the ids: both id lists are then empty, but old rows
    // still have to go.
    if (ids == m_rowIDs && m_ticks.size() == rows.size())
        return;
    m_rowIDs = ids;
    // Cleared together with the rows, as `removeAll` deletes the check boxes these pointers refer
    // to.
    m_ticks.clear();
    StorageRows::removeAll(m_rows);
    QWidget *list = m_rows->parentWidget();
    for (const StorageEntry &entry : rows) {
        const StorageRows::Row parts = StorageRows::add(list, QStringLiteral("Выбрать"), !entry.isProtected);
        QWidget *row = parts.frame;
        QHBoxLayout *line = parts.line;
        QVBoxLayout *texts = parts.texts;
        // Takes a copy of the id, because the slot outlives the local list of entries.
        connect(parts.tick, &QCheckBox::toggled, this, [this, id = entry.id](bool on) {
            if (m_rendering)
                return;
            m_model.setTicked(id, on);
            Q_EMIT edited();
        });
        m_ticks.append(parts.tick);
        // One line each: a long title (a kept original's photo path) or name is cut, and shown whole
        // as the tool tip.
        constexpr int textWidth = 520;
        const auto oneLine = [row](const QString &text, int pixels, bool secondary, QFont::Weight weight) {
            // The label is made empty first so that the text can be measured in the font the label
            // really uses.
            QLabel *shown = label(QString(), row, pixels, secondary, weight);
            shown->setText(shown->fontMetrics().elidedText(text, Qt::ElideMiddle, textWidth));
            shown->setMaximumWidth(textWidth);
            // The shown text differs from the full one only if it was cut, so short texts get no
            // tool tip.
            if (shown->text() != text)
                shown->setToolTip(plainToolTip(text));
            return shown;
        };
        texts->addWidget(oneLine(entry.label, 16, false, QFont::Medium));
        texts->addWidget(label(StorageFormat::longDate(entry.created), row, 13, true));
        texts->addWidget(oneLine(entry.name, 12, true, QFont::Normal));
        line->addLayout(texts);
        if (entry.isProtected)
            line->addWidget(label(QStringLiteral("Защищена"), row, 13, true), 0, Qt::AlignTop);
        // Takes the spare width, which keeps the size and the buttons at the right edge.
        line->addStretch(1);
        line->addWidget(sizeLabel(byteCountText(entry.bytes), row), 0, Qt::AlignTop);
        // A kept original is a photo, not a catalog to restore.
        if (m_restore && !StorageCleanup::isOriginal(entry)) {
            auto *restore = new QPushButton(QStringLiteral("Восстановить…"), row);
            restore->setAccessibleDescription(entry.path);
            // The path is copied into the slot, while `m_restore` is read at the click.
            connect(restore, &QPushButton::clicked, this, [this, path = entry.path] { m_restore(path); });
            line->addWidget(restore, 0, Qt::AlignTop);
        }
        line->addWidget(StorageRows::revealButton(entry.path, row, m_reveal), 0, Qt::AlignTop);
        m_rows->addWidget(row);
    }
    StorageRows::keepRowsInSight(m_list, m_rows, shownRows);
}

void StorageEntriesTab::render()
{
    // A call that arrives during a redraw is dropped. The same flag silences the `toggled`
    // handlers while ticks are set below.
    if (m_rendering)
        return;
    m_rendering = true;
    // Has to come before the ticks are set, because tick i is matched to row i by position alone.
    rebuildRows();
    const QList<StorageEntry> rows = m_model.rows();
    // The second bound keeps the index inside `m_ticks` whatever the model returns.
    for (qsizetype i = 0; i < rows.size() && i < m_ticks.size(); ++i)
        m_ticks[i]->setChecked(m_model.selected().contains(rows[i].id));
    m_counts->setText(StorageCleanup::headerCounts(rows));
    m_showOriginals->setChecked(m_model.showOriginals());
    m_footer->setText(StorageCleanup::footer(m_model.chosen()));
    m_cleanup->setEnabled(m_model.cleanupEnabled());
    m_rendering = false;
}
