/*
 * Builds the duplicate finder's window content and keeps it in step with `DuplicateFinder`. Clicks
 * and choices go to the finder; its `changed` signal runs refresh(), which reads the finder's
 * state again and sets the widgets from it. The widgets therefore hold no state of their own that
 * counts. The constructor must create them all before the first refresh(), because that touches
 * each part of the view. The finder's first start waits until the view is shown.
 */
#include "duplicates/DuplicateBrowserView.h"

#include "duplicates/DuplicateFolderPicker.h"
#include "duplicates/DuplicateLevels.h"
#include "duplicates/DuplicateTexts.h"
#include "duplicates/DuplicateWidgets.h"
#include "duplicates/GroupListView.h"
#include "duplicates/MemberStrip.h"
#include "kit/ClassicButtonStyle.h"
#include "kit/DesignFont.h"
#include "kit/PhotoKeyboard.h"
#include "store/Images.h"
#include "store/Store.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

// The initialisers depend on the order of the members in the class: `services` is moved into
// m_services first, and the finder then takes `reveal` from there, not from the emptied parameter.
// m_sheets comes after the finder it refers to.
DuplicateBrowserView::DuplicateBrowserView(Store &store, DuplicateBrowserServices services, QWidget *parent)
    : QWidget(parent), m_store(store), m_services(std::move(services)), m_finder(store, m_services.reveal),
      m_sheets(store, m_finder, m_services, *this)
{
    // A caller may leave `images` null; the shared store is then used. This must come before
    // addBody(), which dereferences the pointer for the member strip.
    if (!m_services.images)
        m_services.images = &Images::shared();
    setFont(DesignFont::pixels(17));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    QPushButton *close = DuplicateWidgets::addHeader(
        *column, *this, QStringLiteral("Дубли и похожие фотографии"), 26, QStringLiteral("Закрыть"));
    connect(close, &QPushButton::clicked, this, [this] {
        // `dismiss` is optional, and calling an empty std::function would throw.
        if (m_services.dismiss)
            m_services.dismiss();
    });

    addSearchRows(*column);

    column->addWidget(DuplicateWidgets::secondaryLabel(
        QStringLiteral("Похожие — кандидаты для сравнения, включая разные размеры и качество. "
                       "Уровень «Шире» допускает больше различий. Ничего не выбирается и не "
                       "удаляется автоматически."),
        15, this));

    m_reportLine = DuplicateWidgets::secondaryLabel(QString(), 14, this);
    column->addWidget(m_reportLine);

    addBody(*column);
    addMarkActions(*column);

    m_keyboard = new PhotoKeyboard(this);

    // Connected after the rows are built, since refresh() uses their widgets. The direct call
    // fills in the texts and states that were left empty above.
    connect(&m_finder, &DuplicateFinder::changed, this, &DuplicateBrowserView::refresh);
    refresh();
}

void DuplicateBrowserView::addSearchRows(QVBoxLayout &column)
{
    auto *levelRow = new QHBoxLayout;
    levelRow->addWidget(new QLabel(QStringLiteral("Сходство"), this));
    m_level = new QComboBox(this);
    m_level->setAccessibleName(QStringLiteral("Сходство"));
    m_level->setFixedWidth(410);
    for (const DuplicateLevel &level : DuplicateLevels::all())
        m_level->addItem(level.label, level.key);
    // `activated` comes only from the user's choice, not from setCurrentIndex(). refresh() can
    // thus set the picker without sending the level back to the finder. The scope picker below
    // relies on the same rule.
    connect(m_level, &QComboBox::activated, this,
            [this](int index) { m_finder.setLevel(m_level->itemData(index).toString()); });
    levelRow->addWidget(m_level);
    m_search = new QPushButton(QStringLiteral("Найти дубли"), this);
    // Inside a dialog a push button is auto-default, and Enter could then press it. Starting a
    // search should take a deliberate click.
    m_search->setAutoDefault(false);
    connect(m_search, &QPushButton::clicked, this, [this] { m_finder.search(); });
    levelRow->addWidget(m_search);
    m_busy = new QProgressBar(this);
    // A range of 0 to 0 makes the bar show activity without a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(60, 12);
    levelRow->addWidget(m_busy);
    levelRow->addStretch(1);
    column.addLayout(levelRow);

    // The row is a widget of its own, not just a layout, so that refresh() can disable its label,
    // picker and button together.
    m_scopeRow = new QWidget(this);
    auto *scopeRow = new QHBoxLayout(m_scopeRow);
    scopeRow->setContentsMargins(0, 0, 0, 0);
    scopeRow->addWidget(new QLabel(QStringLiteral("Область поиска"), m_scopeRow));
    m_scopeMode = new QComboBox(m_scopeRow);
    m_scopeMode->setAccessibleName(QStringLiteral("Область поиска"));
    // refresh() selects these two entries by position: 0 is the whole catalogue and 1 the chosen
    // folders. Their order must stay, or the shown mode would be the opposite of the finder's.
    m_scopeMode->addItem(QStringLiteral("Весь каталог"), false);
    m_scopeMode->addItem(QStringLiteral("Выбранные папки"), true);
    m_scopeMode->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_scopeMode, &QComboBox::activated, this,
            [this](int index) { m_finder.setScopedMode(m_scopeMode->itemData(index).toBool()); });
    scopeRow->addWidget(m_scopeMode);
    m_folders = new QPushButton(m_scopeRow);
    m_folders->setAutoDefault(false);
    connect(m_folders, &QPushButton::clicked, this, &DuplicateBrowserView::openFolderPicker);
    scopeRow->addWidget(m_folders);
    scopeRow->addStretch(1);
    column.addWidget(m_scopeRow);
}

// Two stacks are nested here. The outer one shows a centred text while there is no report, else
// the splitter; the inner one, right of the group list, shows the member cards or a note that
// there are no groups. refresh() picks the page of each.
void DuplicateBrowserView::addBody(QVBoxLayout &column)
{
    m_body = new QStackedWidget(this);
    m_emptyText = DuplicateWidgets::secondaryLabel(QString(), 17, m_body);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_emptyText);
    m_split = new QSplitter(Qt::Horizontal, m_body);
    m_split->setChildrenCollapsible(false);
    m_groupList = new GroupListView(m_split);
    m_groupList->setMinimumWidth(210);
    m_groupList->setMaximumWidth(260);
    connect(m_groupList, &GroupListView::groupClicked, this,
            [this](const QString &id) { m_finder.selectGroup(id); });
    m_right = new QStackedWidget(m_split);
    // The cards change nothing themselves: their actions go to the finder, and a changed mark
    // comes back through refresh() and setMarked().
    m_strip = new MemberStrip(
        *m_services.images,
        MemberCardActions{
            .reveal = [this](const DuplicateMember &member) { m_finder.reveal(member); },
            .openLarge = [this](const DuplicateMember &member) { m_finder.openLarge(member); },
            .setMarked = [this](const QString &id, bool on) { m_finder.setMarked(id, on); },
        },
        m_right);
    m_right->addWidget(m_strip);
    m_noGroups = DuplicateWidgets::secondaryLabel(
        QStringLiteral("Групп нет. Выбери уровень и нажми «Найти дубли»."), 17, m_right);
    m_noGroups->setAlignment(Qt::AlignCenter);
    m_right->addWidget(m_noGroups);
    m_split->addWidget(m_groupList);
    m_split->addWidget(m_right);
    // Extra width goes to the cards, while the list starts at 230 and stays between 210 and 260.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({230, 800});
    m_body->addWidget(m_split);
    column.addWidget(m_body, 1);
}

void DuplicateBrowserView::addMarkActions(QVBoxLayout &column)
{
    auto *buttons = new QHBoxLayout;
    m_compare = new QPushButton(QStringLiteral("Сравнить рядом…"), this);
    m_clearMarks = new QPushButton(QStringLiteral("Снять все отметки"), this);
    m_markedCount = new QLabel(this);
    m_markedCount->setToolTip(QStringLiteral("Общее число выбранных файлов из всех групп"));
    m_trash = new QPushButton(QStringLiteral("Все отмеченные в Корзину…"), this);
    ClassicButtonStyle::setDestructive(m_trash, true);
    // Enter must not trigger any of these, above all not the trash button.
    for (QPushButton *button : {m_compare, m_clearMarks, m_trash})
        button->setAutoDefault(false);
    connect(m_compare, &QPushButton::clicked, this, [this] { m_finder.compare(); });
    connect(m_clearMarks, &QPushButton::clicked, this, [this] { m_finder.clearMarks(); });
    connect(m_trash, &QPushButton::clicked, this, [this] { m_finder.reviewTrash(); });
    buttons->addWidget(m_compare);
    buttons->addWidget(m_clearMarks);
    buttons->addStretch(1);
    buttons->addWidget(m_markedCount);
    buttons->addWidget(m_trash);
    column.addLayout(buttons);

    column.addWidget(DuplicateWidgets::secondaryLabel(
        QStringLiteral("Отметки сохраняются при переходах между группами. В каждой группе "
                       "оставь хотя бы один снимок. Восстановление файла — через Корзину, "
                       "затем «Проверить сейчас». Без подключённого диска удаление "
                       "недоступно."),
        13, this));
    m_status = DuplicateWidgets::secondaryLabel(QString(), 14, this);
    column.addWidget(m_status);
}

// m_picker is a QPointer, so the delete does nothing if the picker is already gone.
DuplicateBrowserView::~DuplicateBrowserView()
{
    // The picker goes first, and the sheets with `m_sheets` before the finder: their callbacks reach it.
    delete m_picker;
}

void DuplicateBrowserView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the view again after it was hidden does not start the finder a second time.
    if (!m_appeared) {
        m_appeared = true;
        m_finder.appear();
    }
}

void DuplicateBrowserView::refresh()
{
    // A `changed` signal that arrives while a refresh runs is dropped, which stops the calls below
    // from starting it again inside itself.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const bool occupied = m_finder.storeOccupied();
    const QList<DuplicateGroup> groups = m_finder.groups();
    const std::optional<DuplicateReport> report = m_finder.visibleReport();
    const std::optional<DuplicateSearchScope> activeScope = m_finder.activeScope();

    // findData() gives -1 for a level the picker does not list; the default level is shown then,
    // and the finder's own value is left as it is.
    m_level->setCurrentIndex(std::max(0, m_level->findData(m_finder.level())));
    if (m_level->findData(m_finder.level()) < 0)
        m_level->setCurrentIndex(m_level->findData(DuplicateLevels::defaultLevel()));
    m_level->setEnabled(!occupied);
    m_search->setEnabled(m_finder.canSearch());
    m_busy->setVisible(m_store.busy());
    m_scopeRow->setEnabled(!occupied);
    const bool scoped = m_finder.scopedModeShown();
    m_scopeMode->setCurrentIndex(scoped ? 1 : 0);
    m_folders->setVisible(scoped);
    m_folders->setText(DuplicateTexts::folderButtonTitle(m_finder.folderScope().folders.size()));

    m_reportLine->setVisible(report.has_value());
    std::optional<DuplicateGroup> current;
    if (report) {
        m_reportLine->setText(DuplicateTexts::reportLine(*report, groups.size()));
        m_body->setCurrentWidget(m_split);
        // `current` stays empty without a report, which also turns off the compare button below.
        current = m_finder.current();
        m_groupList->setGroups(groups, m_finder.marked(), current ? current->id : QString());
        if (current) {
            // The cards are rebuilt only when the group or its number of members changes. Other
            // refreshes, such as after a mark, keep the existing cards and update just their
            // marks.
            if (m_strip->groupId() != current->id || m_strip->memberCount() != current->members.size())
                m_strip->setGroup(*current, [this](const DuplicateMember &member) {
                    return m_finder.memberOnline(member);
                });
            m_strip->setMarked(m_finder.marked());
            m_right->setCurrentWidget(m_strip);
        } else {
            m_right->setCurrentWidget(m_noGroups);
        }
    } else {
        m_emptyText->setText(DuplicateTexts::noReportText(activeScope));
        m_body->setCurrentWidget(m_emptyText);
        // The list is hidden now, but emptying it keeps groups of an earlier report from lingering
        // there.
        m_groupList->setGroups({}, {}, {});
    }
    const QString selection = m_finder.selectedGroup().value_or(QString());
    // Scrolling only on a new selection leaves the user's scroll position alone on other
    // refreshes. An empty selection is remembered too, so choosing the same group again afterwards
    // scrolls to it.
    if (selection != m_shownSelection) {
        m_shownSelection = selection;
        if (!selection.isEmpty())
            m_groupList->scrollToGroup(selection);
    }

    m_compare->setEnabled(current.has_value());
    m_clearMarks->setEnabled(m_finder.canClearMarks());
    m_markedCount->setText(DuplicateTexts::markedCount(m_finder.chosen().size()));
    m_trash->setEnabled(m_finder.canTrashNow());
    m_status->setVisible(occupied);
    m_status->setText(m_store.status());

    PhotoKeyboardConfiguration keys;
    // The arrow keys move between groups only while no sheet and no folder picker is open.
    keys.enabled = !m_finder.comparison() && !m_finder.preview() && !m_finder.confirmTrash() &&
                   !m_finder.choosingFolders();
    keys.keys = {Qt::Key_Down, Qt::Key_Up};
    keys.onlyWhenFocused = true;
    keys.move = [this](int key) {
        // Down and Up are the only keys asked for above, so whatever is not Down is Up.
        m_finder.moveGroup(key == Qt::Key_Down ? DuplicateFinder::downArrow : DuplicateFinder::upArrow);
    };
    m_keyboard->update(std::move(keys), m_finder.groupFocusToken());

    // Still inside the guard, so changes made while the sheets are brought in line do not start a
    // nested refresh.
    m_sheets.sync();
    m_refreshing = false;
}

// The finder is told first that folders are being chosen, and again when the picker closes. The
// picker gets a function for the scope, not a copy, so it can read the finder's present scope
// whenever it needs it.
void DuplicateBrowserView::openFolderPicker()
{
    m_finder.openFolderPicker();
    auto *picker = new DuplicateFolderPicker(
        m_finder.folderOptions(), [this] { return m_finder.folderScope(); },
        [this](const DuplicateSearchScope &scope) { m_finder.setScope(scope); }, this);
    connect(picker, &DuplicateFolderPicker::closed, this, [this] { m_finder.closeFolderPicker(); });
    m_picker = picker;
    picker->adjustSize();
    // The picker's corner goes 4 pixels under the folder button, in screen coordinates.
    picker->move(m_folders->mapToGlobal(QPoint(0, m_folders->height() + 4)));
    picker->show();
    picker->searchField()->setFocus();
}
