/*
 * Builds the slideshow's control panel and shows a given state in it. The constructor lays out the
 * widgets and wires them: the step, play and interval controls call the playback directly, while a
 * mode choice and the close button leave as signals. render() writes the texts, the play icon and
 * the check marks from the values it is given. fadeWith() ties the panel's opacity, mouse handling
 * and hiding to a visibility object, and tells that object when menus are open.
 */
#include "viewer/SlideshowControlsPanel.h"

#include "kit/DesignFont.h"
#include "viewer/OpenMenuWatcher.h"
#include "viewer/SlideshowControlsVisibility.h"
#include "viewer/SlideshowMode.h"
#include "viewer/SlideshowPlayback.h"
#include "viewer/ViewerIcons.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a button that opens its menu on a plain click. The menu starts empty and the constructor
// fills it. Qt's own menu arrow is styled away because render() appends a ⌄ to the button's text.
QToolButton *choiceMenu(const QString &title, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAccessibleName(title);
    button->setStyleSheet(QStringLiteral("QToolButton { background: white; color: black; border-radius: 5px; "
                                         "padding: 6px 10px; }"
                                         "QToolButton::menu-indicator { image: none; }"));
    button->setFont(DesignFont::points(button->font(), 12));
    button->setMenu(new QMenu(button));
    return button;
}

QToolButton *controlButton(ViewerIcons::Symbol symbol, const QString &label, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(ViewerIcons::icon(symbol, Qt::white));
    button->setIconSize(QSize(20, 20));
    // The button shows only an icon, so the label has to reach the user as the tooltip and as the
    // name screen readers use.
    button->setAccessibleName(label);
    button->setToolTip(label);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: rgba(255,255,255,0.18); border: 1px solid "
                       "rgba(255,255,255,0.35); border-radius: 5px; padding: 4px; }"));
    return button;
}

} // namespace

QLabel *SlideshowControlsPanel::whiteLabel(const QString &text, double pointSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Keeps a caption that contains markup-like characters from being shown as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesignFont::points(label->font(), pointSize));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

SlideshowControlsPanel::SlideshowControlsPanel(SlideshowPlayback &playback, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("slideshowPanel"));
    auto *panelColumn = new QVBoxLayout(this);
    panelColumn->setContentsMargins(14, 14, 14, 14);
    panelColumn->setSpacing(10);
    m_caption = whiteLabel(QString(), 13, this);
    m_caption->setAlignment(Qt::AlignCenter);
    panelColumn->addWidget(m_caption);
    auto *row = new QHBoxLayout;
    row->setSpacing(18);
    QToolButton *previous =
        controlButton(ViewerIcons::Symbol::backwardEnd, QStringLiteral("Предыдущий слайд"), this);
    // Starts out looking like a pause button; render() sets the icon and name for the actual
    // state.
    m_playButton = controlButton(ViewerIcons::Symbol::pause, QStringLiteral("Пауза"), this);
    QToolButton *next =
        controlButton(ViewerIcons::Symbol::forwardEnd, QStringLiteral("Следующий слайд"), this);
    m_counter = whiteLabel(QString(), 12, this);
    QFont digits = m_counter->font();
    // The hint guides Qt to another fixed-width font when no family matches. Digits of equal width
    // keep the row from shifting as the counter goes, say, from 11 to 12.
    digits.setStyleHint(QFont::Monospace);
    digits.setFamily(QStringLiteral("monospace"));
    m_counter->setFont(digits);
    row->addWidget(previous);
    row->addWidget(m_playButton);
    row->addWidget(next);
    row->addWidget(m_counter);
    row->addWidget(whiteLabel(QStringLiteral("Интервал"), 12, this));
    m_intervalMenu = choiceMenu(QStringLiteral("Интервал"), this);
    row->addWidget(m_intervalMenu);
    auto *closeButton = new QPushButton(QStringLiteral("Закрыть · Esc"), this);
    closeButton->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: rgba(255,255,255,0.18); "
                       "border: 1px solid rgba(255,255,255,0.35); border-radius: 5px; "
                       "padding: 5px 10px; }"));
    row->addWidget(closeButton);
    panelColumn->addLayout(row);
    auto *modeRow = new QHBoxLayout;
    modeRow->addStretch(1);
    modeRow->addWidget(whiteLabel(QStringLiteral("Переход"), 12, this));
    m_modeMenu = choiceMenu(QStringLiteral("Переход"), this);
    modeRow->addWidget(m_modeMenu);
    modeRow->addStretch(1);
    panelColumn->addLayout(modeRow);
    m_hint = whiteLabel(QString(), 10, this);
    // A widget has one style sheet of its own, so this replaces the white one from whiteLabel() as
    // a whole and must repeat the transparent background.
    m_hint->setStyleSheet(QStringLiteral("color: grey; background: transparent;"));
    m_hint->setAlignment(Qt::AlignCenter);
    panelColumn->addWidget(m_hint);
    for (const int seconds : SlideshowPlayback::intervals) {
        // A value of 5 gives the text "5 с". render() compares this text with the interval it is
        // given to place the check mark, so both must be worded alike.
        QAction *action = m_intervalMenu->menu()->addAction(QString::number(seconds) + QStringLiteral(" с"));
        action->setCheckable(true);
        // The playback is captured by reference here and in the button connections below, so it
        // must live as long as the panel can be clicked.
        connect(action, &QAction::triggered, this, [&playback, seconds] { playback.setInterval(seconds); });
    }
    for (const SlideshowMode::Choice &choice : SlideshowMode::choices()) {
        QAction *action = m_modeMenu->menu()->addAction(choice.title);
        action->setCheckable(true);
        // The value is copied into the lambda, so a later click does not depend on the list it
        // came from.
        connect(action, &QAction::triggered, this,
                [this, value = choice.value] { Q_EMIT modeChosen(value); });
    }
    connect(previous, &QToolButton::clicked, this, [&playback] { playback.move(-1); });
    connect(next, &QToolButton::clicked, this, [&playback] { playback.move(1); });
    connect(m_playButton, &QToolButton::clicked, this, [&playback] { playback.togglePlaying(); });
    connect(closeButton, &QPushButton::clicked, this, &SlideshowControlsPanel::closeClicked);
}

void SlideshowControlsPanel::render(const Texts &texts)
{
    m_caption->setText(texts.caption);
    m_counter->setText(texts.counter);
    m_hint->setText(texts.hint);
    // The button shows what a click will do: pause while playing, play while paused.
    m_playButton->setIcon(
        ViewerIcons::icon(texts.playing ? ViewerIcons::Symbol::pause : ViewerIcons::Symbol::play, Qt::white));
    m_playButton->setAccessibleName(texts.playing ? QStringLiteral("Пауза") : QStringLiteral("Продолжить"));
    m_playButton->setToolTip(m_playButton->accessibleName());
    m_intervalMenu->setText(texts.interval + QStringLiteral("  ⌄"));
    m_modeMenu->setText(texts.mode + QStringLiteral("  ⌄"));
    // A click toggles a checkable action by itself, so each mark is set anew from the current
    // title. setChecked() does not emit triggered, so this neither sets the interval nor emits
    // modeChosen again.
    const auto checkOnly = [](QMenu *menu, const QString &title) {
        for (QAction *action : menu->actions())
            action->setChecked(action->text() == title);
    };
    checkOnly(m_intervalMenu->menu(), texts.interval);
    checkOnly(m_modeMenu->menu(), texts.mode);
}

// Call it once per panel: setGraphicsEffect() deletes the effect set before, which an earlier
// connection would still point to. The visibility object is also captured by reference and read
// when a fade ends.
void SlideshowControlsPanel::fadeWith(SlideshowControlsVisibility &visibility)
{
    auto *opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(1);
    setGraphicsEffect(opacity);
    connect(&visibility, &SlideshowControlsVisibility::visibleChanged, this,
            [this, opacity, &visibility](bool visible) {
                // Shown before the fade in starts, as a hidden widget would paint none of it.
                if (visible)
                    show();
                // With no start value, the fade begins at the opacity of the moment: one turned
                // round at 0.4 runs from 0.4 back to 1 without a jump.
                auto *fade = new QPropertyAnimation(opacity, "opacity", this);
                fade->setDuration(200);
                fade->setEasingCurve(QEasingCurve::InOutQuad);
                fade->setEndValue(visible ? 1.0 : 0.0);
                connect(fade, &QPropertyAnimation::finished, this, [this, &visibility] {
                    // Asked again at the end of the fade, so controls that have become visible
                    // meanwhile are not hidden.
                    if (!visibility.visible())
                        hide();
                });
                fade->start(QAbstractAnimation::DeleteWhenStopped);
                // Takes effect as the fade starts, so a panel fading out lets clicks through
                // during those 200 ms, before it is hidden.
                setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
            });

    // Any menu of the application holds the controls, not only the panel's own two.
    connect(new OpenMenuWatcher(this), &OpenMenuWatcher::trackingChanged, &visibility,
            &SlideshowControlsVisibility::setMenuTracking);
}

void SlideshowControlsPanel::paintEvent(QPaintEvent *)
{
    // Black at 80 % with rounded corners.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The outline's 1-pixel stroke reaches half a pixel to each side of the path. In a panel 200
    // wide the path runs from 0.5 to 199.5, so the stroke covers 0 to 200 and is not cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.8));
    // Where the panel reaches past the picture onto the black band, its ground alone does not
    // show where it ends: a faint edge keeps its rows together as one panel.
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.22), 1));
    painter.drawPath(shape);
}
