#include "mainwindow/HeadingPanel.h"

#include "kit/DesignFont.h"
#include "kit/NameAutocomplete.h"
#include "kit/PaletteSymbols.h"
#include "kit/SymbolPainter.h"
#include "mainwindow/GroupedActionFlow.h"
#include "mainwindow/OverflowMenu.h"
#include "mainwindow/PhotoSortButtons.h"
#include "sidebar/YearStrip.h"
#include "store/Store.h"
#include "store/SyncPreferences.h"
#include "window/MainWindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QLabel *plainLabel(QWidget *parent, int points)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesignFont::points(label->font(), points));
    return label;
}

} // namespace

HeadingPanel::HeadingPanel(MainWindowController &window, QWidget *parent) : QWidget(parent), m_window(window)
{
    setObjectName(QStringLiteral("heading"));
    // The heading takes the height its rows need; the pane below gets the rest.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 8);
    column->setSpacing(6);

    // 1. Title, hint and the summary of folder checking.
    m_toolbar = new GroupedActionFlow;
    addTitleBlock(*column);

    // 2. One toolbar of titled groups, wrapping only where the width does not hold them.
    column->addLayout(m_toolbar);

    addPeopleGroups();
    addPhotoGroups();
    addCommonGroups();
    setUpSlideshowButtons();
    // Asked at the width the toolbar is measured or laid out at, so the heading's height for a width
    // and its rows there never disagree, in whatever order the window's size changes.
    m_toolbar->setHeightLimit([this](int toolbarWidth) { return toolbarLimit(toolbarWidth); });

    // 3. The year strip, as wide as the column.
    m_yearStrip = new YearStrip(window, this);
    column->addWidget(m_yearStrip);

    watchChanges();
    refresh();
}

void HeadingPanel::addTitleBlock(QVBoxLayout &column)
{
    WindowCommands &commands = m_window.commands();
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    // The menu of what the toolbar has no room for stands at the title's end, where it costs the
    // toolbar no line; its room is kept while it is hidden, so the title never wraps anew for it.
    auto *titleRow = new QHBoxLayout;
    m_title = plainLabel(this, 22);
    m_title->setFont(DesignFont::points(m_title->font(), 22, QFont::DemiBold));
    m_title->setWordWrap(true);
    titleRow->addWidget(m_title, 1);
    m_titleMerge = new QPushButton(QStringLiteral("Объединить группы…"), this);
    connect(m_titleMerge, &QPushButton::clicked, this, [&commands] { commands.showMergePeople(); });
    titleRow->addWidget(m_titleMerge, 0, Qt::AlignVCenter);
    m_overflow = makeOverflowMenu();
    titleRow->addWidget(m_overflow, 0, Qt::AlignVCenter);
    titles->addLayout(titleRow);
    m_hint = plainLabel(this, 13);
    m_hint->setWordWrap(true);
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(m_hint);
    // The summary of folder checking shares the hint's block; its buttons are a group of the toolbar.
    m_statusLine = new QWidget(this);
    auto *statusRow = new QHBoxLayout(m_statusLine);
    statusRow->setContentsMargins(0, 2, 0, 0);
    statusRow->setSpacing(8);
    m_spinner = new QProgressBar(m_statusLine);
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(28, 8);
    statusRow->addWidget(m_spinner);
    m_statusLabel = plainLabel(m_statusLine, 11);
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setForegroundRole(QPalette::PlaceholderText);
    statusRow->addWidget(m_statusLabel, 1);
    titles->addWidget(m_statusLine);
    column.addLayout(titles);
}

void HeadingPanel::addPeopleGroups()
{
    WindowCommands &commands = m_window.commands();
    ContentView &view = m_window.view();
    // People: the count of ticked faces comes first, so the name field's floating list, which opens
    // under the field, never covers it when the group wraps.
    m_ticked = headingToolbarLabel(this);
    m_ticked->setForegroundRole(QPalette::PlaceholderText);
    m_toolbar->addWidget(m_ticked, true);
    m_nameTitle = addGroupTitle(QStringLiteral("Имя:"), false);
    m_nameField = new NameAutocomplete(this);
    m_nameField->setFixedWidth(250);
    m_toolbar->addWidget(m_nameField, false);
    connect(m_nameField, &NameAutocomplete::textEdited, this,
            [&view](const QString &text) { view.setName(text); });
    connect(m_nameField, &NameAutocomplete::submitted, this, [&commands] { commands.confirmOpenedGroup(); });
    // The name is taken: the floating list must not stay over the rows below.
    m_confirm = addButton(QStringLiteral("Подтвердить отмеченные"), [this, &commands] {
        m_nameField->closeList();
        commands.confirmOpenedGroup();
    });
    m_namingMerge =
        addButton(QStringLiteral("Объединить группы…"), [&commands] { commands.showMergePeople(); });

    m_personSortTitle = addGroupTitle(QStringLiteral("Сортировка:"));
    m_personSort = new PhotoSortButtons(this);
    connect(m_personSort, &PhotoSortButtons::sortChosen, this, [&view](PhotoSort sort) {
        ContentView::Change change(view);
        view.setPersonByDate(sort.byDate);
        view.setPersonAscending(sort.ascending);
    });
    m_toolbar->addWidget(m_personSort, false);
    m_pendingJump = addButton(QString(), [&commands] { commands.jumpToPendingFaces(); });
    m_pendingJump->setToolTip(QStringLiteral("Перейти к неподтверждённым лицам в конце списка"));
    m_personSlideshow = addButton(slideshowText, {}, true);
}

void HeadingPanel::addPhotoGroups()
{
    WindowCommands &commands = m_window.commands();
    ContentView &view = m_window.view();
    m_photoSortTitle = addGroupTitle(QStringLiteral("Сортировка:"));
    m_photoSort = new PhotoSortButtons(this);
    connect(m_photoSort, &PhotoSortButtons::sortChosen, this, [&view](PhotoSort sort) {
        ContentView::Change change(view);
        view.setPhotosByDate(sort.byDate);
        view.setPhotosAscending(sort.ascending);
    });
    m_toolbar->addWidget(m_photoSort, false);

    // What the photos are filtered by follows their order, and stays in sight with it however low
    // the window: the view's buttons after them are what waits in "Ещё".
    m_placeFilter = new HeadingFilter(QStringLiteral("Сбросить фильтр места"), true, this);
    connect(m_placeFilter->resetButton(), &QPushButton::clicked, this,
            [&commands] { commands.resetPlace(); });
    m_toolbar->addWidget(m_placeFilter, true);
    m_jointFilter = new HeadingFilter(QStringLiteral("Сбросить людей"), false, this);
    connect(m_jointFilter->resetButton(), &QPushButton::clicked, this,
            [&commands] { commands.resetJointPeople(); });
    m_toolbar->addWidget(m_jointFilter, true);
    m_resetYear = addButton(
        QStringLiteral("Сбросить год"), [&commands] { commands.resetYear(); }, true);
    for (QWidget *staying : std::initializer_list<QWidget *>{m_photoSortTitle, m_photoSort, m_placeFilter,
                                                             m_jointFilter, m_resetYear})
        m_toolbar->setStaysInSight(staying);

    m_viewTitle = addGroupTitle(QStringLiteral("Просмотр:"));
    m_joint = addButton(QString(), [&commands] { commands.showJointPeople(); });
    m_years = addButton(QString(), [&commands] { commands.toggleYears(); });
    m_places = addButton(QStringLiteral("Место съёмки"), [&commands] { commands.showPlaces(); });
    m_duplicates = addButton(QStringLiteral("Дубли…"), [&commands] { commands.showDuplicates(); });
    m_photoSlideshow = addButton(slideshowText, {});
}

void HeadingPanel::addCommonGroups()
{
    WindowCommands &commands = m_window.commands();
    // Folder checking.
    m_checkChanges = addButton(
        QStringLiteral("Проверить изменения"), [&commands] { commands.checkChanges(); }, true);
    m_checkChanges->setToolTip(QStringLiteral("Найти новые фотографии и обновить сведения о переименованных, "
                                              "перемещённых, изменённых и удалённых файлах"));
    m_checkLinks = addButton(QString(), [&commands] { commands.showMissingFiles(); });

    // The name-proposal notice, in both sections.
    m_bannerLabel = headingToolbarLabel(this);
    QPalette orange = m_bannerLabel->palette();
    orange.setColor(QPalette::WindowText, QColor(255, 149, 0));
    m_bannerLabel->setPalette(orange);
    m_toolbar->addWidget(m_bannerLabel, true, true);
    m_showSuggestions = addButton(QStringLiteral("Посмотреть"), [&commands] { commands.showSuggestions(); });

    // Last, so the room kept for the ticked photos' actions ends a line instead of opening a gap.
    m_selectionTitle = addGroupTitle(QStringLiteral("Отмечено: 0"));
    m_selectAll = addButton(QStringLiteral("Выделить все"), [&commands] { commands.selectAll(); });
    m_clearSelection =
        addButton(QStringLiteral("Снять выделение"), [&commands] { commands.clearSelection(); });
    m_toAlbum = addButton(QStringLiteral("В альбом…"), [&commands] { commands.addCheckedToAlbum(); });
    m_removeFromAlbum =
        addButton(QStringLiteral("Убрать из альбома"), [&commands] { commands.removeCheckedFromAlbum(); });
    m_toolbar->setReserved(m_clearSelection, true);
    m_toolbar->setReserved(m_toAlbum, true);
}

QPushButton *HeadingPanel::makeOverflowMenu()
{
    // What the window is too low for waits here, in the toolbar's order.
    auto *more = new QPushButton(QStringLiteral("Ещё"), this);
    more->setObjectName(QStringLiteral("headingOverflow"));
    more->setToolTip(QStringLiteral("Остальные кнопки: окну не хватает высоты, чтобы показать их все"));
    QSizePolicy kept = more->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    more->setSizePolicy(kept);
    auto *menu = new QMenu(more);
    connect(menu, &QMenu::aboutToShow, this,
            [this, menu] { OverflowMenu::fill(*menu, m_toolbar->collapsed()); });
    more->setMenu(menu);
    m_toolbar->setOverflowControl(more);
    return more;
}

void HeadingPanel::setUpSlideshowButtons()
{
    for (QPushButton *button : {m_photoSlideshow, m_personSlideshow}) {
        button->setObjectName(QStringLiteral("slideshowButton"));
        PaletteSymbols::follow(*button, [button] {
            button->setIcon(
                SymbolPainter::playIcon(symbolSize, PaletteSymbols::ink(*button, QPalette::ButtonText)));
        });
        connect(button, &QPushButton::clicked, this,
                [this] { m_window.dispatcher().dispatch(KestrelaMenuAction::slideshow); });
        m_slideshowButtons.append(button);
    }
}

void HeadingPanel::watchChanges()
{
    ContentView &view = m_window.view();
    connect(&view, &ContentView::mutated, this, &HeadingPanel::refresh);
    Store &store = m_window.store();
    for (auto signal : {&Store::dataChanged, &Store::busyChanged, &Store::syncingChanged,
                        &Store::refreshingSuggestionsChanged})
        connect(&store, signal, this, &HeadingPanel::refresh);
    SyncPreferences &preferences = store.syncPreferences();
    for (auto signal : {&SyncPreferences::onLaunchChanged, &SyncPreferences::onMountChanged,
                        &SyncPreferences::periodicChanged})
        connect(&preferences, signal, this, &HeadingPanel::refresh);
    connect(&preferences, &SyncPreferences::intervalChanged, this, &HeadingPanel::refresh);
    // A widget with rows of its own (the year strip, the sort pairs) is relaid later, from the event
    // loop, and the heading is not told; its height is measured again once any of them has settled.
    for (QWidget *row : findChildren<QWidget *>())
        if (row->layout())
            row->installEventFilter(this);
}

QLabel *HeadingPanel::addGroupTitle(const QString &text, bool startsGroup)
{
    auto *title = headingToolbarLabel(this);
    title->setText(text);
    m_toolbar->addWidget(title, startsGroup, true);
    return title;
}

QPushButton *HeadingPanel::addButton(const QString &text, std::function<void()> action, bool startsGroup)
{
    auto *button = new QPushButton(text, this);
    if (action)
        connect(button, &QPushButton::clicked, this, std::move(action));
    m_toolbar->addWidget(button, startsGroup);
    return button;
}

QSize HeadingPanel::sizeHint() const
{
    // The minimum is the wrapped rows' height, kept by keepRowsWhole() once the rows have settled.
    const QSize natural = QWidget::sizeHint();
    return {natural.width(), std::max(natural.height(), minimumHeight())};
}

void HeadingPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        keepRowsWhole();
}

bool HeadingPanel::event(QEvent *event)
{
    // A toolbar item shown, hidden or relabelled asks the heading itself for a new layout.
    if (event->type() == QEvent::LayoutRequest)
        remeasureLater();
    return QWidget::event(event);
}

bool HeadingPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        remeasureLater();
    return QWidget::eventFilter(watched, event);
}

void HeadingPanel::remeasureLater()
{
    if (m_remeasureQueued)
        return;
    m_remeasureQueued = true;
    // Queued, so the pending relayout (which follows this event) is done before measuring.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_remeasureQueued = false;
            keepRowsWhole();
        },
        Qt::QueuedConnection);
}

void HeadingPanel::setHeightBudget(int height)
{
    if (height == m_heightBudget)
        return;
    m_heightBudget = height;
    m_toolbar->invalidate();
    keepRowsWhole();
}

int HeadingPanel::othersHeight(int width) const
{
    // What the column holds besides the toolbar at `width`: its margins, the title block, the year
    // strip and the spacing between what is shown, as the column adds them up.
    const auto *column = static_cast<const QVBoxLayout *>(layout());
    const QMargins margins = column->contentsMargins();
    const int inner = width - margins.left() - margins.right();
    int height = margins.top() + margins.bottom();
    int shown = 0;
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem *item = column->itemAt(i);
        if (item->isEmpty())
            continue;
        ++shown;
        if (item->layout() != m_toolbar)
            height += item->hasHeightForWidth() ? item->heightForWidth(inner) : item->sizeHint().height();
    }
    return height + std::max(0, shown - 1) * column->spacing();
}

int HeadingPanel::toolbarLimit(int toolbarWidth) const
{
    // The toolbar gets what the budget leaves after the title, the year strip and the margins.
    if (m_heightBudget == QWIDGETSIZE_MAX)
        return QWIDGETSIZE_MAX;
    const QMargins margins = layout()->contentsMargins();
    return m_heightBudget - othersHeight(toolbarWidth + margins.left() + margins.right());
}

int HeadingPanel::leastHeight() const
{
    if (width() <= 0)
        return minimumHeight();
    const QMargins margins = layout()->contentsMargins();
    return othersHeight(width()) + m_toolbar->firstLineHeight(width() - margins.left() - margins.right());
}

void HeadingPanel::showControl(QWidget *control, bool shown)
{
    // Through the toolbar, which may keep a control collapsed in its menu.
    m_toolbar->setShown(control, shown);
}

void HeadingPanel::keepRowsWhole()
{
    // A layout's minimum ignores wrapping: at a narrow width the rows would be squeezed below the
    // height their wrapped controls need and cut. The panel's minimum is that height instead, so the
    // window's minimum grows rather than any control being cut.
    const int needed = width() > 0 && layout() && layout()->hasHeightForWidth()
                           ? layout()->totalHeightForWidth(width())
                       : layout() ? layout()->totalMinimumSize().height()
                                  : 0;
    if (needed != minimumHeight()) {
        setMinimumHeight(needed);
        Q_EMIT neededHeightChanged();
    }
    updateGeometry();
}

QPushButton *HeadingPanel::button(const QString &text) const
{
    for (QPushButton *candidate : findChildren<QPushButton *>())
        if (candidate->text() == text && candidate->isVisibleTo(this))
            return candidate;
    return nullptr;
}

void HeadingPanel::refresh()
{
    ContentView &view = m_window.view();
    const HeadingContent c = HeadingRules::make(view, m_window.store(), m_window.photos(), m_window.people());
    m_content = c;

    m_title->setText(c.title);
    m_hint->setText(c.hint);
    m_titleMerge->setVisible(c.showsTitleMerge);
    m_titleMerge->setEnabled(c.mergeEnabled);

    for (QWidget *naming :
         std::initializer_list<QWidget *>{m_ticked, m_nameTitle, m_nameField, m_confirm, m_namingMerge})
        showControl(naming, c.showsNamingRow);
    m_nameField->setNames(m_window.store().index().nameChoices);
    if (m_nameField->text() != view.name())
        m_nameField->setText(view.name());
    m_confirm->setEnabled(c.confirmEnabled);
    m_namingMerge->setEnabled(c.mergeEnabled);
    m_ticked->setText(c.tickedText);

    for (QWidget *photos : std::initializer_list<QWidget *>{m_photoSortTitle, m_photoSort, m_viewTitle,
                                                            m_joint, m_years, m_places, m_duplicates,
                                                            m_photoSlideshow, m_selectionTitle, m_selectAll})
        showControl(photos, c.photosSection);
    m_photoSort->setSort(PhotoSort{view.photosByDate(), view.photosAscending()});
    m_joint->setText(c.jointPeopleTitle);
    m_years->setText(c.yearsTitle);
    showControl(m_placeFilter, c.photosSection && c.placeTitle.has_value());
    m_placeFilter->setText(c.placeTitle.value_or(QString()));
    showControl(m_jointFilter, c.photosSection && c.jointPeopleNames.has_value());
    m_jointFilter->setText(c.jointPeopleNames.value_or(QString()));
    m_yearStrip->setVisible(c.photosSection && c.showsYearStrip);
    showControl(m_resetYear, c.photosSection && c.showsResetYear);
    m_selectionTitle->setText(c.selectionTitle);
    m_selectAll->setEnabled(c.selectAllEnabled);
    // Ticking photos shows their actions in room the toolbar keeps for them, so the grid stays put.
    m_toolbar->setReserved(m_clearSelection, c.photosSection);
    m_toolbar->setReserved(m_toAlbum, c.photosSection);
    m_toolbar->setReserved(m_removeFromAlbum, c.photosSection && c.inAlbum);
    showControl(m_clearSelection, c.photosSection && c.showsCheckedActions);
    showControl(m_toAlbum, c.photosSection && c.showsCheckedActions);
    m_toAlbum->setEnabled(c.toAlbumEnabled);
    showControl(m_removeFromAlbum, c.photosSection && c.showsRemoveFromAlbum);
    m_removeFromAlbum->setEnabled(c.removeFromAlbumEnabled);

    for (QWidget *sort : std::initializer_list<QWidget *>{m_personSortTitle, m_personSort, m_personSlideshow})
        showControl(sort, c.showsPersonSortRow);
    m_personSort->setSort(PhotoSort{view.personByDate(), view.personAscending()});
    showControl(m_pendingJump, c.showsPersonSortRow && c.pendingJumpTitle.has_value());
    m_pendingJump->setText(c.pendingJumpTitle.value_or(QString()));
    const bool canPlay = !m_window.dispatcher().slideshowPhotos().isEmpty();
    for (QPushButton *button : std::as_const(m_slideshowButtons))
        button->setEnabled(canPlay);

    showControl(m_bannerLabel, c.suggestionsBanner.has_value());
    showControl(m_showSuggestions, c.suggestionsBanner.has_value());
    m_bannerLabel->setText(c.suggestionsBanner.value_or(QString()));

    m_statusLine->setVisible(c.showsStatusPanel);
    m_spinner->setVisible(c.showsSpinner);
    m_statusLabel->setText(c.statusText);
    showControl(m_checkChanges, c.showsStatusPanel);
    m_checkChanges->setEnabled(c.checkChangesEnabled);
    showControl(m_checkLinks, c.showsStatusPanel && c.checkLinksTitle.has_value());
    m_checkLinks->setText(c.checkLinksTitle.value_or(QString()));
    keepRowsWhole();
}
