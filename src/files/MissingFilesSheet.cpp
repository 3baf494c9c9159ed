/*
 * Lists photos whose files are missing or changed and passes the user's decisions to the store.
 * The constructor lays out the fixed parts once; rebuild makes the rows anew from the catalog and
 * ends in refresh, which only adjusts texts, visibility and enabled states. New data goes through
 * catalogChanged, which prunes the selection before rebuilding, while busy and syncing changes
 * need refresh alone. The selection is held as photo ids in m_selected, apart from the check
 * boxes, so it outlasts the rows.
 */
#include "files/MissingFilesSheet.h"

#include "files/CatalogPurgeRequests.h"
#include "files/CatalogPurgeSheet.h"
#include "files/MissingFilesModel.h"
#include "files/SheetText.h"
#include "kit/DesignFont.h"
#include "kit/Thumb.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *button(const QString &title, QWidget *parent)
{
    auto *result = new QPushButton(title, parent);
    // Inside a QDialog push buttons are auto-default, so without this the Enter key could press
    // one of them.
    result->setAutoDefault(false);
    return result;
}

} // namespace

MissingFilesSheet::MissingFilesSheet(Store &store, QDialog &sheet) : QWidget(&sheet), m_store(store)
{
    setObjectName(QStringLiteral("missingFiles"));
    setFixedWidth(1000);
    setFont(DesignFont::points(17));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(SheetText::label(QStringLiteral("Связи с файлами"), 23, this, QFont::DemiBold));
    column->addWidget(SheetText::label(
        QStringLiteral(
            "Отсутствующие файлы скрыты из общего списка. Если файл удалён намеренно, нажми «Удалён. "
            "Не напоминать». Если он перемещён, укажи файл. Имена и рамки сохраняются. Отключённые "
            "диски не считаются удалением."),
        16, this, QFont::Normal, SheetText::Tone::secondary));

    // The check box and the purge button share a widget of their own, so refresh can hide the
    // whole line at once.
    m_acknowledgedRow = new QWidget(this);
    auto *acknowledgedLine = new QHBoxLayout(m_acknowledgedRow);
    acknowledgedLine->setContentsMargins(0, 0, 0, 0);
    m_showAcknowledgedBox = new QCheckBox(m_acknowledgedRow);
    connect(m_showAcknowledgedBox, &QCheckBox::toggled, this, &MissingFilesSheet::setShowAcknowledged);
    acknowledgedLine->addWidget(m_showAcknowledgedBox);
    m_purgeAcknowledged = button(QStringLiteral("Очистить список…"), m_acknowledgedRow);
    m_purgeAcknowledged->setToolTip(
        QStringLiteral("Удалить из каталога записи и миниатюры уже подтверждённых удалений"));
    connect(m_purgeAcknowledged, &QPushButton::clicked, this, &MissingFilesSheet::purgeAcknowledged);
    acknowledgedLine->addWidget(m_purgeAcknowledged);
    acknowledgedLine->addStretch(1);
    column->addWidget(m_acknowledgedRow);

    auto *selectionLine = new QHBoxLayout;
    selectionLine->setSpacing(12);
    m_selectAll = button(QStringLiteral("Выделить все"), this);
    connect(m_selectAll, &QPushButton::clicked, this, &MissingFilesSheet::selectAll);
    m_clearSelection = button(QStringLiteral("Снять выделение"), this);
    connect(m_clearSelection, &QPushButton::clicked, this, &MissingFilesSheet::clearSelection);
    m_count = SheetText::label(QString(), 17, this, QFont::Normal, SheetText::Tone::secondary);
    m_count->setWordWrap(false);
    m_acknowledgeSelected = button(QStringLiteral("Удалён. Не напоминать"), this);
    connect(m_acknowledgeSelected, &QPushButton::clicked, this, &MissingFilesSheet::acknowledgeSelected);
    selectionLine->addWidget(m_selectAll);
    selectionLine->addWidget(m_clearSelection);
    selectionLine->addWidget(m_count);
    selectionLine->addStretch(1);
    selectionLine->addWidget(m_acknowledgeSelected);
    column->addLayout(selectionLine);
    column->addWidget(
        SheetText::label(QStringLiteral("Массовая отметка применяется только к отсутствующим файлам. "
                                        "Изменённые изображения не считаются удалёнными."),
                         14, this, QFont::Normal, SheetText::Tone::secondary));

    // Down to two rows where the screen is low (1280×720 under a panel), so the sheet stays whole on it.
    m_list = std::make_unique<SheetList>(*column, *this, 160, 420);

    auto *purgeLine = new QHBoxLayout;
    m_purgeSelected = button(QStringLiteral("Удалить выбранные записи и миниатюры…"), this);
    connect(m_purgeSelected, &QPushButton::clicked, this, &MissingFilesSheet::purgeSelected);
    purgeLine->addWidget(m_purgeSelected);
    purgeLine->addStretch(1);
    column->addLayout(purgeLine);

    auto *bottom = new QHBoxLayout;
    m_checkNow = button(QStringLiteral("Проверить сейчас"), this);
    // The condition is tested at the click too, although refresh disables the button under the
    // same one.
    connect(m_checkNow, &QPushButton::clicked, this, [this] {
        if (!m_store.busy() && !m_store.syncing())
            m_store.run({Command::syncFiles});
    });
    bottom->addWidget(m_checkNow);
    bottom->addStretch(1);
    auto *close = button(QStringLiteral("Закрыть"), this);
    connect(close, &QPushButton::clicked, &sheet, &QDialog::reject);
    bottom->addWidget(close);
    column->addLayout(bottom);

    // These signals change only what may be pressed, so the rows and their scroll position are
    // left alone.
    for (auto signal : {&Store::busyChanged, &Store::syncingChanged})
        connect(&m_store, signal, this, &MissingFilesSheet::refresh);
    connect(&m_store, &Store::dataChanged, this, &MissingFilesSheet::catalogChanged);
    // Filled before rebuild, because the refresh at its end reads m_selectable to enable the
    // select-all button.
    m_selectable = MissingFilesModel::selectable(m_store.data(), m_showAcknowledged);
    rebuild();
    // Fitted last, when the rows are in place and refresh has settled whether the acknowledged
    // line shows.
    SheetText::fitHeight(*this);
}

void MissingFilesSheet::catalogChanged()
{
    const QStringList selectable = MissingFilesModel::selectable(m_store.data(), m_showAcknowledged);
    // Pruning is needed only when the ids or their order differ. A photo that has left the
    // selectable list must not stay selected, or a later bulk command would still include it.
    if (selectable != m_selectable) {
        m_selectable = selectable;
        m_selected = MissingFilesModel::pruned(m_selected, m_selectable);
    }
    // The rows are rebuilt even with unchanged ids, since a reason, path or thumbnail may be new.
    rebuild();
}

void MissingFilesSheet::rebuild()
{
    // The list, the ids and the controls are emptied together, so that refresh and setSelected do
    // not reach controls of rows already taken off.
    m_list->clear();
    m_rowIDs.clear();
    m_rowControls.clear();
    m_empty = nullptr;
    const Catalog &catalog = m_store.data();
    // This does not end the method: acknowledged photos, while shown, are still listed below the
    // text.
    if (MissingFilesModel::nothingToCheck(catalog)) {
        m_empty =
            SheetText::label(QStringLiteral("Нет связей, требующих проверки. Подтверждённые удаления не "
                                            "учитываются в напоминании."),
                             17, m_list->content());
        m_empty->setContentsMargins(0, 30, 0, 30);
        m_list->addText(m_empty);
    }
    for (const MissingFilesModel::Row &entry : MissingFilesModel::rows(catalog, m_showAcknowledged)) {
        // Copied out of the entry, which lives only as long as this loop, while the lambdas below
        // run at later clicks.
        const QString id = entry.photo.id;
        const QString name = SheetText::lastComponent(entry.photo.rel);
        auto *row = new QWidget(m_list->content());
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        RowControls controls;
        controls.check = new QCheckBox(row);
        controls.check->setAccessibleName(QStringLiteral("Выбрать ") + name);
        controls.check->setToolTip(QStringLiteral("Выбрать фотографию"));
        controls.check->setEnabled(!entry.changed);
        // Restored before toggled is connected; otherwise each selected row would call
        // setSelected, and through it refresh, while the list is half built.
        controls.check->setChecked(m_selected.contains(id));
        connect(controls.check, &QCheckBox::toggled, this, [this, id](bool on) { setSelected(id, on); });
        line->addWidget(controls.check);
        auto *thumb = new Thumb(entry.photo.thumb, false, row);
        thumb->setFixedSize(90, 70);
        line->addWidget(thumb);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(SheetText::label(name, 18, row, QFont::DemiBold));
        texts->addWidget(SheetText::label(entry.reason, 15, row, QFont::Normal, SheetText::Tone::secondary));
        QLabel *path = SheetText::label(entry.photo.path, 13, row, QFont::Normal, SheetText::Tone::secondary);
        // At most two text lines are given to the path, so a very long one cannot stretch its row.
        path->setMaximumHeight(path->fontMetrics().lineSpacing() * 2);
        texts->addWidget(path);
        line->addLayout(texts, 1);
        auto *actions = new QVBoxLayout;
        actions->setSpacing(8);
        controls.locate = button(QStringLiteral("Указать файл…"), row);
        // The lambda takes its own copy of the photo, since the entry is gone by the time of the
        // click.
        connect(controls.locate, &QPushButton::clicked, this, [this, photo = entry.photo] {
            if (!m_store.busy())
                m_store.locate(photo);
        });
        actions->addWidget(controls.locate, 0, Qt::AlignRight);
        // A changed photo can only be located, not acknowledged. Its acknowledge pointer stays
        // unset, which is why refresh tests it before use.
        if (!entry.changed) {
            if (entry.acknowledged) {
                QLabel *confirmed = SheetText::label(QStringLiteral("Удаление подтверждено"), 14, row,
                                                     QFont::Normal, SheetText::Tone::secondary);
                // A wrapping label in an aligned cell is given the height of its guessed width, which
                // cut this short line top and bottom; unwrapped, its own height holds.
                confirmed->setWordWrap(false);
                actions->addWidget(confirmed, 0, Qt::AlignRight);
                controls.acknowledge = button(QStringLiteral("Вернуть напоминание"), row);
                connect(controls.acknowledge, &QPushButton::clicked, this, [this, id] {
                    if (!m_store.busy())
                        m_store.run({Command::unacknowledgeMissing, id});
                });
            } else {
                controls.acknowledge = button(QStringLiteral("Удалён. Не напоминать"), row);
                connect(controls.acknowledge, &QPushButton::clicked, this, [this, id] {
                    if (!m_store.busy())
                        m_store.run({Command::acknowledgeMissing, id});
                });
            }
            actions->addWidget(controls.acknowledge, 0, Qt::AlignRight);
        }
        line->addLayout(actions);
        m_list->addRow(row);
        m_rowIDs.append(id);
        // Stored only now, because the map keeps a copy of controls: a button assigned afterwards
        // would be missing from it.
        m_rowControls.insert(id, controls);
    }
    // New buttons start out enabled, so a rebuild during a running command has to apply the busy
    // state to them.
    refresh();
}

void MissingFilesSheet::refresh()
{
    const bool busy = m_store.busy();
    const qsizetype acknowledgedCount = MissingFilesModel::acknowledged(m_store.data()).size();
    // isVisibleTo tells whether the row would show if the sheet did. isVisible would be false for
    // as long as the sheet itself is not shown, as during construction. The height is fitted again
    // only when the row appears or goes.
    if (m_acknowledgedRow->isVisibleTo(this) != (acknowledgedCount > 0)) {
        m_acknowledgedRow->setVisible(acknowledgedCount > 0);
        SheetText::fitHeight(*this);
    }
    {
        // Without the blocker setChecked could emit toggled and come back as if the user had
        // clicked.
        const QSignalBlocker blocker(m_showAcknowledgedBox);
        m_showAcknowledgedBox->setChecked(m_showAcknowledged);
    }
    m_showAcknowledgedBox->setText(
        QStringLiteral("Показать подтверждённые удаления: %1").arg(acknowledgedCount));
    // Offered only while the acknowledged photos are listed, so the user can see what the purge
    // concerns.
    m_purgeAcknowledged->setVisible(m_showAcknowledged);
    m_purgeAcknowledged->setEnabled(!busy);
    // The two selection buttons ignore busy, since they change only m_selected and send nothing to
    // the store.
    m_selectAll->setEnabled(!m_selectable.isEmpty());
    m_clearSelection->setEnabled(!m_selected.isEmpty());
    m_count->setText(QStringLiteral("Отмечено: %1").arg(m_selected.size()));
    m_acknowledgeSelected->setEnabled(!m_selected.isEmpty() && !busy);
    m_purgeSelected->setEnabled(!m_selected.isEmpty() && !busy);
    m_checkNow->setEnabled(!busy && !m_store.syncing());
    for (const RowControls &controls : std::as_const(m_rowControls)) {
        controls.locate->setEnabled(!busy);
        // Empty for the rows of changed photos.
        if (controls.acknowledge)
            controls.acknowledge->setEnabled(!busy);
    }
}

void MissingFilesSheet::setSelected(const QString &id, bool on)
{
    if (on)
        m_selected.insert(id);
    else
        m_selected.remove(id);
    // An id without a row yields default controls, and the test of check skips them. When the call
    // comes from the box itself this changes nothing; for other callers it brings the box into
    // line, and the blocker keeps toggled from calling back here.
    if (const RowControls controls = m_rowControls.value(id); controls.check) {
        const QSignalBlocker blocker(controls.check);
        controls.check->setChecked(on);
    }
    refresh();
}

void MissingFilesSheet::selectAll()
{
    // Taken from m_selectable rather than from the rows, so changed photos stay out.
    m_selected = QSet<QString>(m_selectable.cbegin(), m_selectable.cend());
    // The rebuilt boxes read their state from m_selected, so no box has to be set one by one.
    rebuild();
}

void MissingFilesSheet::clearSelection()
{
    m_selected.clear();
    rebuild();
}

void MissingFilesSheet::setShowAcknowledged(bool show)
{
    if (show == m_showAcknowledged)
        return;
    // Set before catalogChanged, which derives the selectable ids from it. If "a" is missing, "b"
    // is acknowledged and both are selected, hiding the acknowledged ones shrinks m_selectable to
    // "a", and "b" drops out of the selection.
    m_showAcknowledged = show;
    catalogChanged();
}

void MissingFilesSheet::acknowledgeSelected()
{
    if (m_selected.isEmpty() || m_store.busy())
        return;
    // The ids are copied into a list before clearSelection empties the set. They come in no
    // particular order, as a QSet keeps none.
    m_store.runIDs(Command::acknowledgeMissingMany, QStringList(m_selected.cbegin(), m_selected.cend()));
    clearSelection();
}

void MissingFilesSheet::purgeAcknowledged()
{
    // Takes the acknowledged photos of the current catalog, whatever is selected.
    QStringList ids;
    for (const Photo &photo : MissingFilesModel::acknowledged(m_store.data()))
        ids.append(photo.id);
    openPurge(ids);
}

void MissingFilesSheet::purgeSelected()
{
    if (!m_selected.isEmpty())
        openPurge(QStringList(m_selected.cbegin(), m_selected.cend()));
}

void MissingFilesSheet::openPurge(const QStringList &ids)
{
    // Both purge buttons come through here, so this one test covers them: no purge opens during a
    // running command or while m_purgeSheet is still set.
    if (m_store.busy() || m_purgeSheet)
        return;
    m_purgeSheet = openNestedPurgeSheet(*this, m_store, CatalogPurgeRequests::forPhotos(ids));
}
