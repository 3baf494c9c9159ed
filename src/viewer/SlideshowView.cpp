#include "viewer/SlideshowView.h"

#include "kit/PhotoKeyboard.h"
#include "model/PhotoOrdering.h"
#include "platform/SettingsSuite.h"
#include "viewer/OpenMenuWatcher.h"
#include "viewer/SlideshowCanvas.h"
#include "viewer/SlideshowControlsVisibility.h"
#include "viewer/SlideshowLoader.h"
#include "viewer/SlideshowMode.h"
#include "viewer/SlideshowPlayback.h"
#include "viewer/ViewerIcons.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *choiceMenu(const QString &title, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAccessibleName(title);
    button->setStyleSheet(QStringLiteral("QToolButton { background: white; color: black; border-radius: 5px; "
                                         "padding: 6px 10px; font-size: 12pt; }"
                                         "QToolButton::menu-indicator { image: none; }"));
    button->setMenu(new QMenu(button));
    return button;
}

// The controls' ground: black at 80 % with rounded corners.
class SlideshowPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.8));
        // Where the panel reaches past the picture onto the black band, its ground alone does not
        // show where it ends: a faint edge keeps its rows together as one panel.
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.22), 1));
        painter.drawPath(shape);
    }
};

QLabel *whiteLabel(const QString &text, double pointSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

} // namespace

SlideshowView::SlideshowView(const QList<Photo> &photos, const std::optional<QString> &start,
                             std::function<void()> close, SlideshowEnvironment environment, QWidget *parent)
    : QWidget(parent), m_close(std::move(close)), m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("slideshow"));
    setMinimumSize(800, 500);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    setMouseTracking(true);

    m_playback = new SlideshowPlayback(photos, start, *m_environment.timers, m_environment.clock, this);
    m_loader = new SlideshowLoader(*m_playback, *m_environment.store, *m_environment.images, this);
    m_visibility = new SlideshowControlsVisibility(*m_environment.timers, m_environment.clock, this);

    QWidget *pictureArea = addPictureArea();
    addPanel();
    // The picture area leaves 100 points at the bottom to the panel.
    auto *layers = new QVBoxLayout(this);
    layers->setContentsMargins(0, 0, 0, 100);
    layers->addWidget(pictureArea);
    // The panel floats over the picture, placed by resizeEvent.
    m_panel->raise();

    fadePanelWithControls();
    followPlayback();

    // A pointer move anywhere in the window counts: over the picture, the band under it, the
    // progress indicator, the unavailable text and the panel alike.
    setMouseTracking(true);
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }

    setUpKeys();
    refresh();
}

QWidget *SlideshowView::addPictureArea()
{
    auto *pictureArea = new QWidget(this);
    pictureArea->setMouseTracking(true);
    m_picture = new QStackedLayout(pictureArea);
    m_canvas = new SlideshowCanvas(*m_environment.timers, m_environment.clock, pictureArea);
    m_canvas->setReduceMotion(m_environment.reduceMotion && m_environment.reduceMotion());
    m_canvas->setMouseTracking(true);
    m_progress = new QWidget(pictureArea);
    auto *progressColumn = new QVBoxLayout(m_progress);
    auto *spinner = new QProgressBar(m_progress);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    progressColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_unavailable =
        whiteLabel(QStringLiteral("Изображение недоступно. Перейди к следующему слайду или подключи диск."),
                   15, pictureArea);
    m_unavailable->setAlignment(Qt::AlignCenter);
    m_unavailable->setWordWrap(true);
    m_picture->addWidget(m_canvas);
    m_picture->addWidget(m_progress);
    m_picture->addWidget(m_unavailable);
    m_picture->setCurrentWidget(m_progress);
    return pictureArea;
}

void SlideshowView::addPanel()
{
    m_panel = new SlideshowPanel(this);
    m_panel->setObjectName(QStringLiteral("slideshowPanel"));
    auto *panelColumn = new QVBoxLayout(m_panel);
    panelColumn->setContentsMargins(14, 14, 14, 14);
    panelColumn->setSpacing(10);
    m_caption = whiteLabel(QString(), 13, m_panel);
    m_caption->setAlignment(Qt::AlignCenter);
    panelColumn->addWidget(m_caption);
    auto *row = new QHBoxLayout;
    row->setSpacing(18);
    const auto controlButton = [this](ViewerIcons::Symbol symbol, const QString &label) {
        auto *button = new QToolButton(m_panel);
        button->setIcon(ViewerIcons::icon(symbol, Qt::white));
        button->setIconSize(QSize(20, 20));
        button->setAccessibleName(label);
        button->setToolTip(label);
        button->setStyleSheet(
            QStringLiteral("QToolButton { background: rgba(255,255,255,0.18); border: 1px solid "
                           "rgba(255,255,255,0.35); border-radius: 5px; padding: 4px; }"));
        return button;
    };
    QToolButton *previous =
        controlButton(ViewerIcons::Symbol::backwardEnd, QStringLiteral("Предыдущий слайд"));
    m_playButton = controlButton(ViewerIcons::Symbol::pause, QStringLiteral("Пауза"));
    QToolButton *next = controlButton(ViewerIcons::Symbol::forwardEnd, QStringLiteral("Следующий слайд"));
    m_counter = whiteLabel(QString(), 12, m_panel);
    QFont digits = m_counter->font();
    digits.setStyleHint(QFont::Monospace);
    digits.setFamily(QStringLiteral("monospace"));
    m_counter->setFont(digits);
    row->addWidget(previous);
    row->addWidget(m_playButton);
    row->addWidget(next);
    row->addWidget(m_counter);
    row->addWidget(whiteLabel(QStringLiteral("Интервал"), 12, m_panel));
    m_intervalMenu = choiceMenu(QStringLiteral("Интервал"), m_panel);
    row->addWidget(m_intervalMenu);
    auto *closeButton = new QPushButton(QStringLiteral("Закрыть · Esc"), m_panel);
    closeButton->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: rgba(255,255,255,0.18); "
                       "border: 1px solid rgba(255,255,255,0.35); border-radius: 5px; "
                       "padding: 5px 10px; }"));
    row->addWidget(closeButton);
    panelColumn->addLayout(row);
    auto *modeRow = new QHBoxLayout;
    modeRow->addStretch(1);
    modeRow->addWidget(whiteLabel(QStringLiteral("Переход"), 12, m_panel));
    m_modeMenu = choiceMenu(QStringLiteral("Переход"), m_panel);
    modeRow->addWidget(m_modeMenu);
    modeRow->addStretch(1);
    panelColumn->addLayout(modeRow);
    m_hint = whiteLabel(QString(), 10, m_panel);
    m_hint->setStyleSheet(QStringLiteral("color: grey; background: transparent;"));
    m_hint->setAlignment(Qt::AlignCenter);
    panelColumn->addWidget(m_hint);
    for (const int seconds : SlideshowPlayback::intervals) {
        QAction *action = m_intervalMenu->menu()->addAction(QString::number(seconds) + QStringLiteral(" с"));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, seconds] { m_playback->setInterval(seconds); });
    }
    for (const SlideshowMode::Choice &choice : SlideshowMode::choices()) {
        QAction *action = m_modeMenu->menu()->addAction(choice.title);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, value = choice.value] { setMode(value); });
    }
    connect(previous, &QToolButton::clicked, this, [this] { m_playback->move(-1); });
    connect(next, &QToolButton::clicked, this, [this] { m_playback->move(1); });
    connect(m_playButton, &QToolButton::clicked, this, [this] { m_playback->togglePlaying(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { m_close(); });
}

void SlideshowView::fadePanelWithControls()
{
    auto *opacity = new QGraphicsOpacityEffect(m_panel);
    opacity->setOpacity(1);
    m_panel->setGraphicsEffect(opacity);
    connect(m_visibility, &SlideshowControlsVisibility::visibleChanged, this, [this, opacity](bool visible) {
        // Faded out, the panel is hidden for real: it takes no clicks and screen readers skip it.
        if (visible)
            m_panel->show();
        auto *fade = new QPropertyAnimation(opacity, "opacity", m_panel);
        fade->setDuration(200);
        fade->setEasingCurve(QEasingCurve::InOutQuad);
        fade->setEndValue(visible ? 1.0 : 0.0);
        connect(fade, &QPropertyAnimation::finished, m_panel, [this] {
            if (!m_visibility->visible())
                m_panel->hide();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        m_panel->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    });

    // Any menu of the application holds the controls, not only the panel's own two.
    connect(new OpenMenuWatcher(this), &OpenMenuWatcher::trackingChanged, m_visibility,
            &SlideshowControlsVisibility::setMenuTracking);
}

void SlideshowView::followPlayback()
{
    connect(m_playback, &SlideshowPlayback::changed, this, &SlideshowView::refresh);
    connect(m_playback, &SlideshowPlayback::playingChanged, this, [this] {
        m_visibility->setPaused(!m_playback->playing());
        // The canvas follows the pause state even without a new photo.
        if (!m_loader->image().isNull())
            m_canvas->show(m_loader->image(), m_playback->readyPhotoID(), m_playback->readyPosition(),
                           storedMode(), m_playback->playing(), m_playback->interval());
    });
    connect(m_loader, &SlideshowLoader::committed, this, &SlideshowView::committed);
}

void SlideshowView::setUpKeys()
{
    m_keyboard = new PhotoKeyboard(this);
    PhotoKeyboardConfiguration keys;
    keys.keys = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Space, Qt::Key_Escape};
    keys.onlyWhenFocused = false;
    keys.action = [this](int key, Qt::KeyboardModifiers modifiers) { return handleKey(key, modifiers); };
    keys.move = [](int) {};
    m_keyboard->update(keys, 0);
}

SlideshowView::~SlideshowView()
{
    m_visibility->stop();
}

QString SlideshowView::storedMode() const
{
    if (!m_environment.settings || !m_environment.settings->contains(SlideshowMode::settingKey))
        return SlideshowMode::value(SlideshowMode::Kind::fade);
    return m_environment.settings->textValue(SlideshowMode::settingKey);
}

void SlideshowView::setMode(const QString &value)
{
    if (m_environment.settings)
        m_environment.settings->setValue(SlideshowMode::settingKey, value);
    if (!m_loader->image().isNull())
        m_canvas->show(m_loader->image(), m_playback->readyPhotoID(), m_playback->readyPosition(), value,
                       m_playback->playing(), m_playback->interval());
    refresh();
}

QString SlideshowView::caption() const
{
    const Photo &photo = m_playback->photo();
    return photo.rel.section(u'/', -1) + QStringLiteral(" · ") + PhotoOrdering::dateLabel(photo.shotDate);
}

QString SlideshowView::hint() const
{
    const QString keys = QStringLiteral("← → — сменить слайд · Пробел — пауза");
    return m_loader->original() ? keys : QStringLiteral("Сохранённая миниатюра · ") + keys;
}

QString SlideshowView::counter() const
{
    return QString::number(m_playback->index() + 1) + QStringLiteral(" / ") +
           QString::number(m_playback->photos().size());
}

QString SlideshowView::modeTitle() const
{
    return SlideshowMode::title(SlideshowMode::parse(storedMode()));
}

QString SlideshowView::intervalTitle() const
{
    return QString::number(m_playback->interval()) + QStringLiteral(" с");
}

bool SlideshowView::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (PhotoKeys::control | PhotoKeys::option | PhotoKeys::command))
        return false;
    m_visibility->activity();
    switch (key) {
    case Qt::Key_Space:
        m_playback->togglePlaying();
        break;
    case Qt::Key_Left:
        m_playback->move(-1);
        break;
    case Qt::Key_Escape:
        m_close();
        break;
    default:
        m_playback->move(1);
        break;
    }
    return true;
}

void SlideshowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_visibility->activity();
    m_loader->load();
}

void SlideshowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

void SlideshowView::placePanel()
{
    const QSize size = m_panel->sizeHint();
    m_panel->setGeometry((width() - size.width()) / 2, height() - 20 - size.height(), size.width(),
                         size.height());
}

bool SlideshowView::eventFilter(QObject *watched, QEvent *event)
{
    // The panel floats outside the layout: it takes the size its own content asks for.
    if (watched == m_panel && event->type() == QEvent::LayoutRequest)
        placePanel();
    if (watched == m_panel && event->type() == QEvent::Enter)
        m_visibility->setHovered(true);
    else if (watched == m_panel && event->type() == QEvent::Leave)
        m_visibility->setHovered(false);
    else if (event->type() == QEvent::MouseMove)
        m_visibility->activity();
    return QWidget::eventFilter(watched, event);
}

void SlideshowView::committed()
{
    const QImage &image = m_loader->image();
    if (!image.isNull())
        m_canvas->show(image, m_playback->readyPhotoID(), m_playback->readyPosition(), storedMode(),
                       m_playback->playing(), m_playback->interval());
    refresh();
}

void SlideshowView::refresh()
{
    m_caption->setText(caption());
    m_counter->setText(counter());
    m_hint->setText(hint());
    const bool playing = m_playback->playing();
    m_playButton->setIcon(
        ViewerIcons::icon(playing ? ViewerIcons::Symbol::pause : ViewerIcons::Symbol::play, Qt::white));
    m_playButton->setAccessibleName(playing ? QStringLiteral("Пауза") : QStringLiteral("Продолжить"));
    m_playButton->setToolTip(m_playButton->accessibleName());
    m_intervalMenu->setText(intervalTitle() + QStringLiteral("  ⌄"));
    m_modeMenu->setText(modeTitle() + QStringLiteral("  ⌄"));
    const auto checkOnly = [](QMenu *menu, const QString &title) {
        for (QAction *action : menu->actions())
            action->setChecked(action->text() == title);
    };
    checkOnly(m_intervalMenu->menu(), intervalTitle());
    checkOnly(m_modeMenu->menu(), modeTitle());
    // After every text is set: the menus' titles change the panel's size.
    placePanel();
    if (!m_loader->image().isNull())
        m_picture->setCurrentWidget(m_canvas);
    else if (m_loader->loading())
        m_picture->setCurrentWidget(m_progress);
    else
        m_picture->setCurrentWidget(m_unavailable);
}
