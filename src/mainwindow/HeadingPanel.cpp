#include "mainwindow/HeadingPanel.h"

#include "kit/ClassicPanel.h"
#include "kit/ClassicToolbarRow.h"
#include "kit/ClassicTrailingToolbarRow.h"
#include "kit/NameAutocomplete.h"
#include "kit/PhotoSortButtons.h"
#include "kit/SymbolPainter.h"
#include "mainwindow/WindowFonts.h"
#include "sidebar/YearStrip.h"
#include "store/Store.h"
#include "store/SyncPreferences.h"
#include "window/MainWindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
    label->setFont(WindowFonts::sized(label->font(), points));
    return label;
}

} // namespace

HeadingPanel::HeadingPanel(MainWindowController &window, QWidget *parent) : QWidget(parent), m_window(window)
{
    setObjectName(QStringLiteral("heading"));
    // The heading takes the height its rows need; the pane below gets the rest.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    WindowCommands &commands = m_window.commands();
    ContentView &view = m_window.view();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(5);

    // 1. Title row.
    auto *titleRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    m_title = plainLabel(this, 26);
    m_title->setFont(WindowFonts::sized(m_title->font(), 26, true));
    m_hint = plainLabel(this, 16);
    m_hint->setWordWrap(true);
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(m_title);
    titles->addWidget(m_hint);
    titleRow->addLayout(titles, 1);
    m_titleMerge = new QPushButton(QStringLiteral("Объединить группы…"), this);
    connect(m_titleMerge, &QPushButton::clicked, this, [&commands] { commands.showMergePeople(); });
    titleRow->addWidget(m_titleMerge, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    // 2. Naming row of an opened person.
    m_namingRow = new ClassicToolbarRow(QStringLiteral("Имя:"), this);
    m_nameField = new NameAutocomplete(m_namingRow);
    m_nameField->setFixedWidth(250);
    m_namingRow->addControl(m_nameField);
    connect(m_nameField, &NameAutocomplete::textEdited, this,
            [&view](const QString &text) { view.setName(text); });
    connect(m_nameField, &NameAutocomplete::submitted, this, [&commands] { commands.confirmOpenedGroup(); });
    // The name is taken: the floating list must not stay over the rows below.
    m_confirm = addButton(m_namingRow, QStringLiteral("Подтвердить отмеченные"), [this, &commands] {
        m_nameField->closeList();
        commands.confirmOpenedGroup();
    });
    m_namingMerge = addButton(m_namingRow, QStringLiteral("Объединить группы…"),
                              [&commands] { commands.showMergePeople(); });
    m_ticked = plainLabel(m_namingRow, 15);
    m_ticked->setForegroundRole(QPalette::PlaceholderText);
    m_namingRow->addControl(m_ticked);
    column->addWidget(m_namingRow);

    // 3. Photos rows.
    m_photoSort = new PhotoSortControls(this);
    connect(m_photoSort->buttons(), &PhotoSortButtons::sortChosen, this, [&view](PhotoSort sort) {
        ContentView::Change change(view);
        view.setPhotosByDate(sort.byDate);
        view.setPhotosAscending(sort.ascending);
    });
    column->addWidget(m_photoSort);

    m_viewRow = new ClassicTrailingToolbarRow(QStringLiteral("Просмотр:"), this);
    m_joint = new QPushButton(m_viewRow);
    connect(m_joint, &QPushButton::clicked, this, [&commands] { commands.showJointPeople(); });
    m_viewRow->addControl(m_joint);
    m_years = new QPushButton(m_viewRow);
    connect(m_years, &QPushButton::clicked, this, [&commands] { commands.toggleYears(); });
    m_viewRow->addControl(m_years);
    addButton(m_viewRow, QStringLiteral("Место съёмки"), [&commands] { commands.showPlaces(); });
    addButton(m_viewRow, QStringLiteral("Дубли…"), [&commands] { commands.showDuplicates(); });
    auto *slideshow = new QPushButton(slideshowText, m_viewRow);
    m_viewRow->addTrailingControl(slideshow);
    m_slideshowButtons.append(slideshow);
    column->addWidget(m_viewRow);

    m_placeRow = new QWidget(this);
    auto *placeRow = new QHBoxLayout(m_placeRow);
    placeRow->setContentsMargins(0, 0, 0, 0);
    m_placeSymbol = new QLabel(m_placeRow);
    m_placeSymbol->setObjectName(QStringLiteral("placeSymbol"));
    m_placeLabel = plainLabel(m_placeRow, 15);
    m_placeSymbol->setPixmap(
        SymbolPainter::mapPinIcon(symbolSize, m_placeLabel->palette().color(QPalette::WindowText))
            .pixmap(symbolSize, symbolSize));
    placeRow->addWidget(m_placeSymbol);
    placeRow->addWidget(m_placeLabel);
    addButton(m_placeRow, QStringLiteral("Сбросить фильтр места"), [&commands] { commands.resetPlace(); });
    placeRow->addStretch(1);
    column->addWidget(m_placeRow);

    m_jointRow = new QWidget(this);
    auto *jointRow = new QHBoxLayout(m_jointRow);
    jointRow->setContentsMargins(0, 0, 0, 0);
    m_jointLabel = plainLabel(m_jointRow, 15);
    jointRow->addWidget(m_jointLabel);
    addButton(m_jointRow, QStringLiteral("Сбросить людей"), [&commands] { commands.resetJointPeople(); });
    jointRow->addStretch(1);
    column->addWidget(m_jointRow);

    m_yearStrip = new YearStrip(window, this);
    column->addWidget(m_yearStrip);
    m_resetYear = new QPushButton(QStringLiteral("Сбросить год"), this);
    connect(m_resetYear, &QPushButton::clicked, this, [&commands] { commands.resetYear(); });
    column->addWidget(m_resetYear, 0, Qt::AlignLeft);

    m_selectionRow = new ClassicToolbarRow(QStringLiteral("Отмечено: 0"), this);
    m_selectionTitle = m_selectionRow->title();
    m_selectAll =
        addButton(m_selectionRow, QStringLiteral("Выделить все"), [&commands] { commands.selectAll(); });
    m_clearSelection = addButton(m_selectionRow, QStringLiteral("Снять выделение"),
                                 [&commands] { commands.clearSelection(); });
    m_toAlbum =
        addButton(m_selectionRow, QStringLiteral("В альбом…"), [&commands] { commands.addCheckedToAlbum(); });
    m_removeFromAlbum = addButton(m_selectionRow, QStringLiteral("Убрать из альбома"),
                                  [&commands] { commands.removeCheckedFromAlbum(); });
    column->addWidget(m_selectionRow);

    // People: the sort row of an opened, named person.
    m_personSortRow = new ClassicTrailingToolbarRow(QStringLiteral("Сортировка:"), this);
    m_personSort = new PhotoSortButtons(m_personSortRow);
    connect(m_personSort, &PhotoSortButtons::sortChosen, this, [&view](PhotoSort sort) {
        ContentView::Change change(view);
        view.setPersonByDate(sort.byDate);
        view.setPersonAscending(sort.ascending);
    });
    m_personSortRow->addControl(m_personSort);
    m_pendingJump = new QPushButton(m_personSortRow);
    m_pendingJump->setToolTip(QStringLiteral("Перейти к неподтверждённым лицам в конце списка"));
    connect(m_pendingJump, &QPushButton::clicked, this, [&commands] { commands.jumpToPendingFaces(); });
    m_personSortRow->addControl(m_pendingJump);
    auto *personSlideshow = new QPushButton(slideshowText, m_personSortRow);
    m_personSortRow->addTrailingControl(personSlideshow);
    m_slideshowButtons.append(personSlideshow);
    column->addWidget(m_personSortRow);
    for (QPushButton *button : std::as_const(m_slideshowButtons)) {
        button->setObjectName(QStringLiteral("slideshowButton"));
        button->setIcon(SymbolPainter::playIcon(symbolSize, button->palette().color(QPalette::ButtonText)));
        connect(button, &QPushButton::clicked, this,
                [this] { m_window.dispatcher().dispatch(KestrelaMenuAction::slideshow); });
    }

    // 4. Name-proposal banner.
    m_banner = new QWidget(this);
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(0, 0, 0, 0);
    m_bannerLabel = plainLabel(m_banner, 16);
    QPalette orange = m_bannerLabel->palette();
    orange.setColor(QPalette::WindowText, QColor(255, 149, 0));
    m_bannerLabel->setPalette(orange);
    bannerRow->addWidget(m_bannerLabel);
    addButton(m_banner, QStringLiteral("Посмотреть"), [&commands] { commands.showSuggestions(); });
    bannerRow->addStretch(1);
    column->addWidget(m_banner);

    // 5. Status panel of folder checking.
    m_statusPanel = new ClassicPanel(this);
    auto *statusRow = new QHBoxLayout(m_statusPanel);
    statusRow->setSpacing(10);
    m_spinner = new QProgressBar(m_statusPanel);
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(28, 8);
    statusRow->addWidget(m_spinner);
    m_statusLabel = plainLabel(m_statusPanel, 14);
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setForegroundRole(QPalette::PlaceholderText);
    statusRow->addWidget(m_statusLabel, 1);
    m_checkChanges = addButton(m_statusPanel, QStringLiteral("Проверить изменения"),
                               [&commands] { commands.checkChanges(); });
    m_checkChanges->setToolTip(QStringLiteral("Найти новые фотографии и обновить сведения о переименованных, "
                                              "перемещённых, изменённых и удалённых файлах"));
    statusRow->addStretch(0);
    m_checkLinks = new QPushButton(m_statusPanel);
    connect(m_checkLinks, &QPushButton::clicked, this, [&commands] { commands.showMissingFiles(); });
    statusRow->addWidget(m_checkLinks);
    column->addWidget(m_statusPanel);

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
    // A row whose controls were shown or hidden is relaid later, from the event loop, and the heading
    // is not told; its height is measured again once any row has settled.
    for (QWidget *row : findChildren<QWidget *>())
        if (row->layout())
            row->installEventFilter(this);
    refresh();
}

QPushButton *HeadingPanel::addButton(QWidget *row, const QString &text, std::function<void()> action)
{
    auto *button = new QPushButton(text, row);
    connect(button, &QPushButton::clicked, this, std::move(action));
    if (auto *toolbar = qobject_cast<ClassicToolbarRow *>(row))
        toolbar->addControl(button);
    else if (auto *trailing = qobject_cast<ClassicTrailingToolbarRow *>(row))
        trailing->addControl(button);
    else if (auto *box = qobject_cast<QBoxLayout *>(row->layout()))
        box->addWidget(button);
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

bool HeadingPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && !m_remeasureQueued) {
        m_remeasureQueued = true;
        // Queued, so the row's own relayout (which follows this filter) is done before measuring.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_remeasureQueued = false;
                keepRowsWhole();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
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

    m_namingRow->setVisible(c.showsNamingRow);
    m_nameField->setNames(m_window.store().index().nameChoices);
    if (m_nameField->text() != view.name())
        m_nameField->setText(view.name());
    m_confirm->setEnabled(c.confirmEnabled);
    m_namingMerge->setEnabled(c.mergeEnabled);
    m_ticked->setText(c.tickedText);

    for (QWidget *row : std::initializer_list<QWidget *>{m_photoSort, m_viewRow, m_selectionRow})
        row->setVisible(c.photosSection);
    m_photoSort->buttons()->setSort(PhotoSort{view.photosByDate(), view.photosAscending()});
    m_joint->setText(c.jointPeopleTitle);
    m_years->setText(c.yearsTitle);
    m_placeRow->setVisible(c.photosSection && c.placeTitle.has_value());
    m_placeLabel->setText(c.placeTitle.value_or(QString()));
    m_jointRow->setVisible(c.photosSection && c.jointPeopleNames.has_value());
    m_jointLabel->setText(c.jointPeopleNames.value_or(QString()));
    m_yearStrip->setVisible(c.photosSection && c.showsYearStrip);
    m_resetYear->setVisible(c.photosSection && c.showsResetYear);
    m_selectionTitle->setText(c.selectionTitle);
    m_selectAll->setEnabled(c.selectAllEnabled);
    m_clearSelection->setVisible(c.showsCheckedActions);
    m_toAlbum->setVisible(c.showsCheckedActions);
    m_toAlbum->setEnabled(c.toAlbumEnabled);
    m_removeFromAlbum->setVisible(c.showsRemoveFromAlbum);
    m_removeFromAlbum->setEnabled(c.removeFromAlbumEnabled);

    m_personSortRow->setVisible(c.showsPersonSortRow);
    m_personSort->setSort(PhotoSort{view.personByDate(), view.personAscending()});
    m_pendingJump->setVisible(c.pendingJumpTitle.has_value());
    m_pendingJump->setText(c.pendingJumpTitle.value_or(QString()));
    const bool canPlay = !m_window.dispatcher().slideshowPhotos().isEmpty();
    for (QPushButton *button : std::as_const(m_slideshowButtons))
        button->setEnabled(canPlay);

    m_banner->setVisible(c.suggestionsBanner.has_value());
    m_bannerLabel->setText(c.suggestionsBanner.value_or(QString()));

    m_statusPanel->setVisible(c.showsStatusPanel);
    m_spinner->setVisible(c.showsSpinner);
    m_statusLabel->setText(c.statusText);
    m_checkChanges->setEnabled(c.checkChangesEnabled);
    m_checkLinks->setVisible(c.checkLinksTitle.has_value());
    m_checkLinks->setText(c.checkLinksTitle.value_or(QString()));
    keepRowsWhole();
}
