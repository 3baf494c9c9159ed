/*
 * Ties the merge model to its widgets: input changes the model, and refresh() copies the state of
 * the model and the store back to the widgets. rebuildList() recreates the rows from the filtered
 * people and ends in refresh(), while updateMarks() only redraws the marks. merge() puts the model
 * in flight and sends the command, and the outcome comes back through the store's signals.
 * catalogChanged() closes the sheet when one sent group is left; otherwise busyChanged() or
 * errorChanged() ends the merge. m_closing keeps a finished merge from being handled twice or
 * reported as failed.
 */
#include "people/MergePeopleSheet.h"

#include "kit/PlainToolTip.h"
#include "kit/SheetButtonRow.h"
#include "kit/StoreErrorAlert.h"
#include "people/CardText.h"
#include "store/BackendProtocol.h"
#include "store/Images.h"
#include "store/Store.h"
#include "window/MainWindowController.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QLabel *secondary(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text, because people's names are shown in such a label and markup in a name must
    // appear as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(CardText::font(15));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

constexpr int thumbnailSide = 48;

} // namespace

MergePeopleSheet::MergePeopleSheet(MainWindowController &window, QDialog &sheet)
    : QWidget(&sheet), m_window(window), m_sheet(sheet),
      m_model(window.store().index().activePeople, window.view().selectedPerson())
{
    setObjectName(QStringLiteral("mergePeople"));
    Store &store = window.store();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    setFixedWidth(650);
    setFont(CardText::font(17));

    auto *title = new QLabel(QStringLiteral("Объединить группы лиц"), this);
    title->setFont(CardText::font(23, true));
    column->addWidget(title);
    column->addWidget(secondary(QStringLiteral("Отметь группы одного человека и выбери общее имя."), this));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("merge-group-search"));
    m_search->setPlaceholderText(QStringLiteral("Найти группу по имени"));
    m_search->setAccessibleName(QStringLiteral("Найти группу по имени"));
    m_search->setClearButtonEnabled(true);
    m_search->setFont(CardText::font(17));
    column->addWidget(m_search);
    // The search only changes which rows exist. Groups hidden by it stay marked and still count
    // for the merge.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model.setSearch(text);
        rebuildList();
    });

    // One item per group, not one widget: the list may hold thousands.
    m_list = new QListWidget(this);
    m_list->setFixedHeight(250);
    m_list->setIconSize(QSize(thumbnailSide, thumbnailSide));
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(2);
    // Marking is the list's selection; the view's own highlight would hide the marked rows' tint.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    column->addWidget(m_list);
    // The key press has to be caught before the list handles it; see eventFilter().
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { toggle(item->data(Qt::UserRole).toString()); });
    // Pictures are fetched only for rows in view, so each scroll has to look for rows that still
    // lack one.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &MergePeopleSheet::loadVisibleThumbnails);

    m_count = new QLabel(this);
    m_count->setFont(CardText::font(16, true));
    column->addWidget(m_count);
    m_names = secondary(QString(), this);
    m_names->setMaximumHeight(2 * CardText::lineHeight(15) + 4);
    column->addWidget(m_names);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Общее имя:"), this));
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(QStringLiteral("Выбери имя справа или введи новое"));
    nameRow->addWidget(m_name, 1);
    // textEdited comes from typing only, not from setText(). Code that fills the field itself,
    // such as toggle() and the name menu, therefore sets the model's name on its own.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.setName(text);
        refresh();
    });
    // A push button sizes itself with room for its menu arrow; the title is never cut.
    m_chooseName = new QPushButton(QStringLiteral("Выбрать имя"), this);
    // The menu starts empty; refresh() fills it with the names of the marked groups.
    m_chooseName->setMenu(new QMenu(m_chooseName));
    nameRow->addWidget(m_chooseName);
    column->addLayout(nameRow);

    column->addWidget(secondary(QStringLiteral("Подтверждённые лица сохранят свои отметки. Предположения "
                                               "останутся неподтверждёнными."),
                                this));
    m_backup = secondary(QString(), this);
    column->addWidget(m_backup);
    m_status = secondary(QString(), this);
    column->addWidget(m_status);

    const SheetButtonRow buttons = SheetButtonRow::add(*column, *this, sheet, QStringLiteral("Объединить"));
    m_cancel = buttons.cancel;
    m_progress = buttons.progress;
    m_merge = buttons.action;
    m_merge->setDefault(true);
    connect(m_merge, &QPushButton::clicked, this, &MergePeopleSheet::merge);

    connect(&store, &Store::dataChanged, this, &MergePeopleSheet::catalogChanged);
    connect(&store, &Store::busyChanged, this, &MergePeopleSheet::busyChanged);
    connect(&store, &Store::backupPolicyChanged, this, &MergePeopleSheet::refresh);
    connect(&store, &Store::statusChanged, this, &MergePeopleSheet::refresh);
    connect(&store, &Store::errorChanged, this, &MergePeopleSheet::errorChanged);

    // The size of the whole catalog, not of the offered list: catalogChanged() compares it with
    // the same list later.
    m_peopleCount = store.data().people.size();
    m_name->setText(m_model.name());
    // The old policy is dropped before a new one is asked for. Until the answer comes, canMerge()
    // gets policyKnown as false and the merge button stays disabled.
    store.setBackupPolicy(std::nullopt);
    store.run({Command::backupPolicy});
    rebuildList();
    m_errorAlert = new StoreErrorAlert(store, sheet, QStringLiteral("Не удалось объединить группы"));
    errorChanged();
    // This needs the rows made by rebuildList(). A selected person without a name has no row, and
    // then nothing scrolls.
    if (const auto initial = window.view().selectedPerson())
        for (int row = 0; row < m_list->count(); ++row)
            if (m_list->item(row)->data(Qt::UserRole).toString() == *initial)
                m_list->scrollToItem(m_list->item(row), QAbstractItemView::PositionAtCenter);
}

MergePeopleSheet::~MergePeopleSheet()
{
    // The picture callbacks capture this sheet, so their requests are withdrawn before it is gone.
    Images::shared().withdraw(this);
    // The pointer is a QPointer: if the alert was already destroyed it is null, and deleting null
    // does nothing.
    delete m_errorAlert;
}

void MergePeopleSheet::toggle(const QString &personID)
{
    // Checked here as well as in refresh(), which disables the list, because toggle() is public.
    // The marks must not change while a command runs.
    if (m_model.merging() || m_window.store().busy())
        return;
    m_model.toggle(personID);
    // The field is written only when toggle() filled an empty common name; setText() would
    // otherwise move the cursor for nothing.
    if (m_name->text() != m_model.name())
        m_name->setText(m_model.name());
    updateMarks();
    refresh();
}

bool MergePeopleSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Space or Return marks the group with the list's focus, as a click does.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            m_list->currentItem()) {
            toggle(m_list->currentItem()->data(Qt::UserRole).toString());
            // The key stops here, so Return on a row marks the group and does not also press the
            // dialog's default button. Without a current row the key goes on as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MergePeopleSheet::updateMarks()
{
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const QString id = item->data(Qt::UserRole).toString();
        const bool marked = m_model.selected().contains(id);
        // Setting the check state does not emit itemClicked, so redrawing the marks cannot toggle
        // them again.
        item->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
        QColor tint = palette().color(QPalette::Highlight);
        tint.setAlphaF(0.1);
        item->setBackground(marked ? QBrush(tint) : QBrush());
        // The second role holds the bare name, while the row's text also carries the face count.
        const QString label = (marked ? QStringLiteral("Снять выбор") : QStringLiteral("Выбрать")) +
                              QStringLiteral(" группу ") + item->data(Qt::UserRole + 1).toString();
        item->setData(Qt::AccessibleTextRole, label);
        item->setToolTip(plainToolTip(label));
    }
}

void MergePeopleSheet::merge()
{
    Store &store = m_window.store();
    if (!m_model.canMerge(store.busy(), store.backupPolicy().has_value()))
        return;
    // The model is in flight before the command runs, so a signal sent during run() already finds
    // merging() true.
    if (const auto command = m_model.merge(store.busy()))
        store.run(*command);
    refresh();
}

void MergePeopleSheet::catalogChanged()
{
    Store &store = m_window.store();
    const qsizetype count = store.data().people.size();
    // The result is looked for only when the number of people changes. Merging 3 groups in a
    // catalog of 10 leaves 8, so the test runs and survivor() names the one that is left.
    if (count != m_peopleCount) {
        m_peopleCount = count;
        if (const auto survivor = m_model.survivor(store.data().people); survivor && !m_closing) {
            // Set before the window is told and the dialog accepted, since either call may bring
            // further signals here. The model still says merging, and busyChanged() relies on this
            // flag not to report a failure.
            m_closing = true;
            m_window.commands().mergeSaved(*survivor);
            m_sheet.accept();
            return;
        }
    }
    // People merged or removed meanwhile leave the list and their marks.
    m_model.setPeople(store.index().activePeople);
    rebuildList();
}

void MergePeopleSheet::busyChanged()
{
    Store &store = m_window.store();
    if (!store.busy() && m_model.merging() && !m_closing) {
        // The command ended without leaving exactly one of the groups: nothing to wait for any more.
        m_model.mergeEnded();
        // An error the store already holds says more than this general text, so it is kept.
        if (!store.error())
            store.setError(QStringLiteral("Объединение не завершилось: в каталоге не осталась ровно одна из "
                                          "выбранных групп. Проверь группы и попробуй ещё раз."));
    }
    refresh();
}

void MergePeopleSheet::rebuildList()
{
    // clear() destroys the items, so the scroll position and the current row are remembered first,
    // the row by its id.
    const int scroll = m_list->verticalScrollBar()->value();
    const QString current =
        m_list->currentItem() ? m_list->currentItem()->data(Qt::UserRole).toString() : QString();
    m_list->clear();
    const QList<Face> &faces = m_window.store().data().faces;
    for (const Person &person : m_model.filtered()) {
        // Counts confirmed and proposed faces alike, without the ignored ones.
        const qsizetype count = MergePeopleModel::groupFaces(person.id, faces).size();
        auto *item = new QListWidgetItem(m_list);
        item->setText(MergePeopleModel::displayName(person) + QStringLiteral("   ·   Лиц: ") +
                      QString::number(count));
        item->setData(Qt::UserRole, person.id);
        item->setData(Qt::UserRole + 1, MergePeopleModel::displayName(person));
        // The mark is drawn, not clicked: a click anywhere on the row toggles it once.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Each row is 48 + 16 = 64 high whether or not its picture has come, which uniform item
        // sizes depend on.
        item->setSizeHint(QSize(0, thumbnailSide + 16));
        if (person.id == current)
            m_list->setCurrentItem(item);
    }
    updateMarks();
    // The position is restored before pictures are loaded, because loading starts from the top
    // visible row. The explicit load is still needed: an unchanged scroll value sends no signal.
    m_list->verticalScrollBar()->setValue(scroll);
    loadVisibleThumbnails();
    refresh();
}

void MergePeopleSheet::loadVisibleThumbnails()
{
    const QList<Face> &faces = m_window.store().data().faces;
    // The point lies just inside the corner, past the spacing of 2. If no row is there, the search
    // starts from row 0.
    const QModelIndex first = m_list->indexAt(QPoint(4, 4));
    for (int row = first.isValid() ? first.row() : 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        // Rows follow each other downwards, so the first one below the viewport ends the loop.
        if (m_list->visualItemRect(item).top() > m_list->viewport()->height())
            break;
        if (!item->icon().isNull())
            continue;
        // Confirmed faces come first, so a proposed face gives the picture only when the group has
        // no confirmed one.
        const QList<Face> group = MergePeopleModel::groupFaces(item->data(Qt::UserRole).toString(), faces);
        if (group.isEmpty() || group.first().thumb.isEmpty())
            continue;
        const QString id = item->data(Qt::UserRole).toString();
        // The callback keeps the id and not the item, because rebuildList() may have destroyed the
        // item by the time the picture comes. If the id has no row any more, nothing is set.
        Images::shared().fetch(group.first().thumb, 500, this, [this, id](const QImage &image) {
            if (image.isNull())
                return;
            // The shorter side becomes 48 and the longer one is cropped evenly: a 500 × 250
            // picture scales to 96 × 48, and the cut starts at x = (96 - 48) / 2 = 24.
            const QImage square = image.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatioByExpanding,
                                               Qt::SmoothTransformation);
            for (int r = 0; r < m_list->count(); ++r)
                if (m_list->item(r)->data(Qt::UserRole).toString() == id)
                    m_list->item(r)->setIcon(QPixmap::fromImage(
                        square.copy((square.width() - thumbnailSide) / 2,
                                    (square.height() - thumbnailSide) / 2, thumbnailSide, thumbnailSide)));
        });
    }
}

void MergePeopleSheet::refresh()
{
    Store &store = m_window.store();
    const bool busy = store.busy();
    // A merge in flight locks the input even while the store is idle, so the marks and the name
    // stay as they were sent.
    const bool locked = busy || m_model.merging();
    m_search->setEnabled(!locked);
    m_list->setEnabled(!locked);
    m_name->setEnabled(!locked);
    m_count->setText(m_model.countText());
    m_names->setText(m_model.namesText());
    m_names->setVisible(!m_model.selectedPeople().isEmpty());
    QMenu *menu = m_chooseName->menu();
    // Rebuilt each time, since the marks decide which names are offered.
    menu->clear();
    for (const QString &name : m_model.selectedNames())
        menu->addAction(name, this, [this, name] {
            m_model.setName(name);
            m_name->setText(name);
            refresh();
        });
    m_chooseName->setEnabled(!locked && !m_model.selectedNames().isEmpty());
    const auto &policy = store.backupPolicy();
    // No policy means the answer has not come yet, which differs from a policy that is switched
    // off. Each branch also sets the style, or the orange of the last one would stay.
    if (!policy) {
        m_backup->setText(QStringLiteral("Проверяю настройку резервирования…"));
        m_backup->setStyleSheet(QString());
    } else if (policy->enabled) {
        m_backup->setText(
            QStringLiteral("Перед объединением будет создана автоматическая резервная копия базы."));
        m_backup->setStyleSheet(QString());
    } else {
        m_backup->setText(
            QStringLiteral("Автоматическая резервная копия базы выключена. Объединение выполнится "
                           "без нового резерва. Для защиты изменений сначала сохрани ручную "
                           "резервную копию базы."));
        m_backup->setStyleSheet(QStringLiteral("color: rgb(255, 149, 0);"));
    }
    m_status->setVisible(m_model.merging());
    m_status->setText(store.status());
    m_progress->setVisible(busy);
    // Cancel never waits for a merge that will not answer: only a running command holds it.
    m_cancel->setEnabled(!busy);
    m_merge->setEnabled(m_model.canMerge(busy, policy.has_value()));
}

void MergePeopleSheet::errorChanged()
{
    // The merge ends before refresh(), so the fields are unlocked in the same pass. If the store
    // goes idle later, busyChanged() finds no merge in flight and adds no second message.
    if (m_window.store().error() && m_model.merging())
        m_model.mergeEnded();
    refresh();
}
