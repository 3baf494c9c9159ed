#include "mainwindow/HeadingPanel.h"

#include "kit/DesignFont.h"
#include "kit/ElidedLineLabel.h"
#include "kit/NameAutocomplete.h"
#include "mainwindow/GroupedActionFlow.h"
#include "mainwindow/HeadingToolbar.h"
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

HeadingPanel::HeadingPanel(MainWindowController &window, QWidget *parent) : QWidget(parent), m_window(window)
{
    setObjectName(QStringLiteral("heading"));
    // The heading takes the height its rows need; the pane below gets the rest.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 8);
    column->setSpacing(6);

    // 1. Title, hint and the summary of folder checking.
    addTitleBlock(*column);

    // 2. One toolbar of titled groups, wrapping only where the width does not hold them.
    column->addLayout(m_toolbar->flow());
    // Asked at the width the toolbar is measured or laid out at, so the heading's height for a width
    // and its rows there never disagree, in whatever order the window's size changes.
    m_toolbar->flow()->setHeightLimit([this](int toolbarWidth) { return toolbarLimit(toolbarWidth); });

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
    // One line, cut with its whole text in a tooltip: a name of any length (a person's one long word)
    // never widens the column, nor the window with it.
    m_title = new ElidedLineLabel(this);
    m_title->setFont(DesignFont::points(m_title->font(), 22, QFont::DemiBold));
    titleRow->addWidget(m_title, 1);
    m_titleMerge = new QPushButton(QStringLiteral("Объединить группы…"), this);
    connect(m_titleMerge, &QPushButton::clicked, this, [&commands] { commands.showMergePeople(); });
    titleRow->addWidget(m_titleMerge, 0, Qt::AlignVCenter);
    m_toolbar = new HeadingToolbar(m_window, *this);
    titleRow->addWidget(m_toolbar->overflowButton(), 0, Qt::AlignVCenter);
    titles->addLayout(titleRow);
    // The hint and the summary of folder checking keep one line each, cut with their whole text in a
    // tooltip where the column is narrow: wrapped, they took the room of the ticked photos' actions,
    // which stay in sight, or of the grid's second row.
    m_hint = new ElidedLineLabel(this);
    m_hint->setFont(DesignFont::points(m_hint->font(), 13));
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(m_hint);
    // The summary of folder checking shares the hint's block; its buttons are a group of the toolbar.
    m_statusLine = new QWidget(this);
    m_statusLine->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *statusRow = new QHBoxLayout(m_statusLine);
    statusRow->setContentsMargins(0, 2, 0, 0);
    statusRow->setSpacing(8);
    m_spinner = new QProgressBar(m_statusLine);
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(28, 8);
    statusRow->addWidget(m_spinner);
    m_statusLabel = new ElidedLineLabel(m_statusLine);
    m_statusLabel->setFont(DesignFont::points(m_statusLabel->font(), 11));
    m_statusLabel->setForegroundRole(QPalette::PlaceholderText);
    statusRow->addWidget(m_statusLabel, 1);
    titles->addWidget(m_statusLine);
    column.addLayout(titles);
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
    m_toolbar->flow()->invalidate();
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
        if (item->layout() != m_toolbar->flow())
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
    return othersHeight(width()) +
           m_toolbar->flow()->firstLineHeight(width() - margins.left() - margins.right());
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

NameAutocomplete *HeadingPanel::nameField() const
{
    return m_toolbar->nameField();
}

GroupedActionFlow *HeadingPanel::toolbar() const
{
    return m_toolbar->flow();
}

QPushButton *HeadingPanel::overflowButton() const
{
    return m_toolbar->overflowButton();
}

HeadingFilter *HeadingPanel::placeFilter() const
{
    return m_toolbar->placeFilter();
}

HeadingFilter *HeadingPanel::jointFilter() const
{
    return m_toolbar->jointFilter();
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

    m_title->setFullText(c.title);
    m_hint->setFullText(c.hint);
    m_titleMerge->setVisible(c.showsTitleMerge);
    m_titleMerge->setEnabled(c.mergeEnabled);

    m_yearStrip->setVisible(c.photosSection && c.showsYearStrip);
    m_toolbar->show(c);
    m_statusLine->setVisible(c.showsStatusPanel);
    m_spinner->setVisible(c.showsSpinner);
    m_statusLabel->setFullText(c.statusText);
    keepRowsWhole();
}
