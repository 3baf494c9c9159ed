#include "mainwindow/StatusBar.h"

#include "kit/ClassicPalette.h"
#include "kit/DesignFont.h"
#include "kit/ElidedLineLabel.h"
#include "store/Store.h"
#include "window/ContentView.h"
#include "window/StatusBarRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cmath>

StatusBar::StatusBar(ContentView &view, Store &store, const WindowServices &services, QWidget *parent)
    : QWidget(parent), m_view(view), m_store(store), m_progress(new QProgressBar(this)),
      m_spinner(new QProgressBar(this)), m_percent(new QLabel(this)),
      m_stop(new QPushButton(QStringLiteral("Остановить"), this)), m_status(new ElidedLineLabel(this)),
      m_sizeLabel(new QLabel(QStringLiteral("Размер"), this)), m_slider(new QSlider(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("statusBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);

    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(progressWidth);
    m_progress->setAccessibleName(QStringLiteral("Прогресс текущего этапа"));
    m_spinner->setRange(0, 0); // busy indicator
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(36, 10);
    QFont digits = DesignFont::points(font(), 14);
    digits.setStyleHint(QFont::Monospace);
    digits.setFamily(QStringLiteral("monospace"));
    m_percent->setFont(digits);
    m_stop->setFlat(true);
    m_stop->setCursor(Qt::PointingHandCursor);
    styleStop();
    m_status->setFont(DesignFont::points(font(), 15));
    m_status->setKeepsQuotedFileNames(true);
    // Two lines hold a result's counts at the smallest window; the names it ends with may be cut.
    m_status->setLineCount(2);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_sizeLabel->setFont(DesignFont::points(font(), 15));
    // Hundredths of a point, so a drag changes the size smoothly rather than in whole points.
    m_slider->setRange(int(StatusBarRules::minimumSize * sliderScale),
                       int(StatusBarRules::maximumSize * sliderScale));
    m_slider->setSingleStep(sliderScale);
    m_slider->setPageStep(10 * sliderScale);
    m_slider->setFixedWidth(sliderWidth);

    row->addWidget(m_spinner);
    row->addWidget(m_progress);
    row->addWidget(m_percent);
    row->addWidget(m_stop);
    row->addWidget(m_status, 1);
    row->addStretch(0);
    row->addWidget(m_sizeLabel);
    row->addWidget(m_slider);

    connect(m_stop, &QPushButton::clicked, this,
            [this, &services] { StatusBarRules::stopCurrentWork(m_store, services); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // The slider's resolution is a hundredth of a point; a size set elsewhere between two steps is kept.
        if (int(std::lround(m_view.size() * sliderScale)) != value)
            m_view.setSize(double(value) / sliderScale);
    });
    for (auto signal : {&Store::busyChanged, &Store::syncingChanged, &Store::progressFractionChanged,
                        &Store::savingCopyChanged, &Store::restoringCopyChanged,
                        &Store::restoreCanCancelChanged, &Store::copyingPhotosChanged})
        connect(&m_store, signal, this, &StatusBar::updateWork);
    connect(&m_store, &Store::statusChanged, this, &StatusBar::updateStatus);
    connect(&m_view, &ContentView::changed, this, [this](ContentView::Field field) {
        if (field == ContentView::Field::size || field == ContentView::Field::inlinePreview)
            updateSize();
    });
    updateWork();
    updateStatus();
    updateSize();
}

void StatusBar::updateWork()
{
    using Progress = StatusBarRules::Progress;
    const bool working = StatusBarRules::showsWorkGroup(m_store);
    const Progress progress = working ? StatusBarRules::progress(m_store) : Progress::none;
    m_spinner->setVisible(progress == Progress::indeterminate);
    m_progress->setVisible(progress == Progress::determinate);
    m_percent->setVisible(progress == Progress::determinate);
    if (progress == Progress::determinate) {
        const double fraction = StatusBarRules::shownFraction(m_store);
        // The style draws no bar for the first few hundredths of its width: work begun shows at
        // least a sliver, the percentage beside it exact.
        constexpr double leastShown = 0.05;
        const double bar = fraction > 0 ? std::max(fraction, leastShown) : 0;
        m_progress->setValue(int(bar * m_progress->maximum()));
        m_percent->setText(StatusBarRules::percentText(fraction));
    }
    m_stop->setVisible(working);
    m_stop->setEnabled(StatusBarRules::stopEnabled(m_store));
}

void StatusBar::updateStatus()
{
    // A new status replaces the text and with it any selection in it.
    m_status->setFullText(m_store.status());
}

void StatusBar::updateSize()
{
    const bool shown = StatusBarRules::showsSizeControl(m_view);
    m_sizeLabel->setVisible(shown);
    m_slider->setVisible(shown);
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(int(std::lround(m_view.size() * sliderScale)));
}

void StatusBar::styleStop()
{
    // Colours named here rather than as palette(link): a style sheet keeps the colours of the palette
    // it was first polished with, and the appearance may change while the window is open.
    const ClassicPalette classic = ClassicPalette::of(*this);
    const QColor disabled = palette().color(QPalette::Disabled, QPalette::ButtonText);
    m_stop->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; padding: 0 4px; }"
                                         "QPushButton:disabled { color: %2; }")
                              .arg(classic.accent().name(), disabled.name()));
}

void StatusBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleStop();
}

void StatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ClassicPalette::of(*this).inspector());
}
