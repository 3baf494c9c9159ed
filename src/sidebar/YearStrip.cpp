/*
 * Shows a scrolling row of year buttons with photo counts and passes a click on to the window's
 * content view as its selected year. Both connected signals and each showing of the widget lead
 * into refresh(), which starts a count when the catalog revision or the filter differs from the
 * last one asked for. Counts and chosen year meet in showEntries(), so a new choice needs no new
 * count, and rebuild() runs when the resulting entries differ.
 */
#include "sidebar/YearStrip.h"

#include "kit/ClassicPalette.h"
#include "kit/DesignFont.h"
#include "store/Store.h"
#include "window/MainWindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

YearStrip::YearStrip(MainWindowController &window, QWidget *parent)
    : QWidget(parent), m_window(window), m_work(window.store())
{
    setObjectName(QStringLiteral("yearStrip"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(8);
    m_rowLayout->addStretch(1);
    // The row is created without a parent because the scroll area takes ownership of it here.
    m_scroll->setWidget(m_row);
    // The row's height is known before any button exists, so the heading makes room for it at once.
    const QPushButton probe(QStringLiteral("2000 · 0"));
    // Room for the horizontal scroll bar is kept even while it is hidden, so its appearance does
    // not cut into the buttons.
    m_scroll->setFixedHeight(probe.sizeHint().height() +
                             m_scroll->horizontalScrollBar()->sizeHint().height() + 4);
    column->addWidget(m_scroll);
    m_help = new QLabel(YearStripRules::help, this);
    m_help->setWordWrap(true);
    m_help->setFont(DesignFont::pixels(m_help->font(), 13));
    m_help->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_help);

    connect(&window.view(), &ContentView::mutated, this, &YearStrip::refresh);
    connect(&window.store(), &Store::dataChanged, this, &YearStrip::refresh);
}

void YearStrip::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void YearStrip::refresh()
{
    // Signals that arrive while the strip is hidden can be dropped, because showEvent() calls here
    // again.
    if (!isVisible())
        return;
    CountedFor wanted{m_window.store().index().revision, m_window.photos().yearFilter()};
    if (wanted != m_countedFor) {
        // Recorded before the work starts, so further signals during the count do not start the
        // same one again. The copy must also come before the filter is moved out of `wanted`
        // below.
        m_countedFor = wanted;
        m_work.run(
            [filter = std::move(wanted.filter)](const Catalog &catalog, const CatalogIndex &index) {
                return YearStripRules::counts(PhotosSection::yearSourcePhotos(catalog, index, filter));
            },
            [this](YearStripRules::Counts counts) {
                m_counts = std::move(counts);
                showEntries();
            });
    }
    // Runs even while a count is under way, laying the current choice over the counts held so far.
    showEntries();
}

void YearStrip::showEntries()
{
    if (!m_counts)
        return;
    auto entries = YearStripRules::entriesOf(*m_counts, m_window.view().selectedYear());
    // The entries include the all-years one at least, so the button list is empty only before the
    // first build.
    if (entries == m_entries && !m_buttons.isEmpty())
        return;
    m_entries = std::move(entries);
    rebuild();
}

void YearStrip::rebuild()
{
    for (QPushButton *button : std::as_const(m_buttons))
        delete button;
    m_buttons.clear();
    const ClassicPalette palette = ClassicPalette::of(*this);
    QColor secondary = this->palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.6f);
    int place = 0;
    for (const YearStripRules::Entry &entry : std::as_const(m_entries)) {
        auto *button = new QPushButton(entry.title, m_row);
        QPalette colours = button->palette();
        colours.setColor(QPalette::ButtonText, entry.chosen ? palette.accent() : secondary);
        button->setPalette(colours);
        const std::optional<QString> key = entry.key;
        connect(button, &QPushButton::clicked, this, [this, key] { m_window.view().setSelectedYear(key); });
        // Inserting at rising places keeps the stretch last, so the buttons stay packed at the
        // start of the row.
        m_rowLayout->insertWidget(place++, button);
        m_buttons.append(button);
    }
}
