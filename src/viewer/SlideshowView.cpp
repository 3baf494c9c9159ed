/*
 * Builds the slideshow's widget and joins its parts. Keys, the panel and catalog changes act on
 * the playback; its indexChanged() makes the loader fetch a picture, and the loader's committed()
 * hands that picture to the canvas. Every change of the playback also ends in refresh(), which
 * writes the panel's texts and picks the canvas, the progress indicator or the unavailable text.
 * Pointer moves and handled keys go to the visibility object as activity. The photo list must not
 * be empty, as the caption reads the current photo from the start.
 */
#include "viewer/SlideshowView.h"

#include "kit/PhotoKeyboard.h"
#include "model/DisplayedFileName.h"
#include "model/PhotoOrdering.h"
#include "platform/SettingsSuite.h"
#include "store/Store.h"
#include "viewer/SlideshowCanvas.h"
#include "viewer/SlideshowControlsPanel.h"
#include "viewer/SlideshowControlsVisibility.h"
#include "viewer/SlideshowLoader.h"
#include "viewer/SlideshowMode.h"
#include "viewer/SlideshowPlayback.h"
#include "viewer/ViewerIcons.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

SlideshowView::SlideshowView(const QList<Photo> &photos, const std::optional<QString> &start,
                             std::function<void()> close, SlideshowEnvironment environment, QWidget *parent)
    : QWidget(parent), m_close(std::move(close)), m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("slideshow"));
    setMinimumSize(800, 500);
    // Without this, a widget inside another one would not paint its Window colour.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    setMouseTracking(true);

    // The first follow() runs before any signal is connected and loses nothing: no photo counts as
    // catalogued yet, so none can leave, and the first load waits for showEvent().
    m_playback = new SlideshowPlayback(photos, start, *m_environment.timers, m_environment.clock, this);
    // Named, turned and counted as the catalog has them, also when a photo is renamed, turned or moved
    // to the Trash while the slideshow runs.
    m_playback->follow(m_environment.store->index().photos);

    // Every photo gone (moved to the Trash): nothing is left to show. Queued, as closing ends this view.
    connect(
        m_playback, &SlideshowPlayback::emptied, this, [this] { m_close(); }, Qt::QueuedConnection);
    m_loader = new SlideshowLoader(*m_playback, *m_environment.store, *m_environment.images, this);
    // The order matters: follow() settles which photo is current, and may already load it with
    // fresh revisions; catalogChanged() then loads only if that photo's files still differ.
    connect(m_environment.store, &Store::dataChanged, m_playback, [this] {
        m_playback->follow(m_environment.store->index().photos);
        m_loader->catalogChanged();
    });
    m_visibility = new SlideshowControlsVisibility(*m_environment.timers, m_environment.clock, this);

    QWidget *pictureArea = addPictureArea();
    m_panel = new SlideshowControlsPanel(*m_playback, this);
    connect(m_panel, &SlideshowControlsPanel::modeChosen, this, &SlideshowView::setMode);
    connect(m_panel, &SlideshowControlsPanel::closeClicked, this, [this] { m_close(); });
    // The picture area leaves 100 points at the bottom to the panel.
    auto *layers = new QVBoxLayout(this);
    layers->setContentsMargins(0, 0, 0, 100);
    layers->addWidget(pictureArea);
    // The panel floats over the picture, placed by resizeEvent.
    m_panel->raise();

    m_panel->fadeWith(*m_visibility);
    followPlayback();

    // A pointer move anywhere in the window counts: over the picture, the band under it, the
    // progress indicator, the unavailable text and the panel alike.
    setMouseTracking(true);
    // The view filters its own events too. The loop reaches only widgets that exist by now, so it
    // has to come after the picture area and the panel are built; without tracking, moves would
    // arrive only with a button held.
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }

    setUpKeys();
    // Comes last, as it needs the loader, the panel and the picture pages.
    refresh();
}

QWidget *SlideshowView::addPictureArea()
{
    auto *pictureArea = new QWidget(this);
    pictureArea->setMouseTracking(true);
    m_picture = new QStackedLayout(pictureArea);
    m_canvas = new SlideshowCanvas(*m_environment.timers, m_environment.clock, pictureArea);
    // Asked once, when the view is built; with no function given, motion is not reduced.
    m_canvas->setReduceMotion(m_environment.reduceMotion && m_environment.reduceMotion());
    m_canvas->setMouseTracking(true);
    m_progress = new QWidget(pictureArea);
    auto *progressColumn = new QVBoxLayout(m_progress);
    auto *spinner = new QProgressBar(m_progress);
    // An empty range makes the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    progressColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_unavailable = SlideshowControlsPanel::whiteLabel(
        QStringLiteral("Изображение недоступно. Перейди к следующему слайду или подключи диск."), 15,
        pictureArea);
    m_unavailable->setAlignment(Qt::AlignCenter);
    m_unavailable->setWordWrap(true);
    m_picture->addWidget(m_canvas);
    m_picture->addWidget(m_progress);
    m_picture->addWidget(m_unavailable);
    m_picture->setCurrentWidget(m_progress);
    return pictureArea;
}

void SlideshowView::followPlayback()
{
    connect(m_playback, &SlideshowPlayback::changed, this, &SlideshowView::refresh);
    // The id and position passed to the canvas are those of the last committed photo, because the
    // loader's image belongs to it. The playback may have stepped on already, and with the new id
    // the stage would take the old picture for a new slide.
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
    // These are the keys handleKey() tells apart; its default branch takes the right arrow, so a
    // key added here needs a case of its own.
    keys.keys = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Space, Qt::Key_Escape};
    keys.onlyWhenFocused = false;
    keys.action = [this](int key, Qt::KeyboardModifiers modifiers) { return handleKey(key, modifiers); };
    keys.move = [](int) {};
    m_keyboard->update(keys, 0);
}

SlideshowView::~SlideshowView()
{
    // Done here because the panel and the visibility object, both children, still exist while this
    // body runs; Qt deletes them afterwards.
    m_visibility->stop();
}

QWidget *SlideshowView::panel() const
{
    return m_panel;
}

QToolButton *SlideshowView::modeMenu() const
{
    return m_panel->modeMenu();
}

QToolButton *SlideshowView::intervalMenu() const
{
    return m_panel->intervalMenu();
}

QString SlideshowView::storedMode() const
{
    // Without settings or a stored value the mode is the fade. A stored text is returned as it is,
    // and modeTitle() parses it.
    if (!m_environment.settings || !m_environment.settings->contains(SlideshowMode::settingKey))
        return SlideshowMode::value(SlideshowMode::Kind::fade);
    return m_environment.settings->textValue(SlideshowMode::settingKey);
}

void SlideshowView::setMode(const QString &value)
{
    // Stored before refresh(), which reads the menu's title back from the settings. The canvas
    // gets the new value directly, so the slide on show changes over at once.
    if (m_environment.settings)
        m_environment.settings->setValue(SlideshowMode::settingKey, value);
    if (!m_loader->image().isNull())
        m_canvas->show(m_loader->image(), m_playback->readyPhotoID(), m_playback->readyPosition(), value,
                       m_playback->playing(), m_playback->interval());
    refresh();
}

QString SlideshowView::caption() const
{
    // Names the photo stepped to, which may still be loading while the previous picture is on
    // screen.
    const Photo &photo = m_playback->photo();
    return DisplayedFileName::lastComponent(photo.rel) + QStringLiteral(" · ") +
           PhotoOrdering::dateLabel(photo.shotDate);
}

QString SlideshowView::hint() const
{
    const QString keys = QStringLiteral("← → — сменить слайд · Пробел — пауза");
    // original() tells of the last commit, and is false before the first one, so the text about
    // the thumbnail also stands while the first photo loads.
    return m_loader->original() ? keys : QStringLiteral("Сохранённая миниатюра · ") + keys;
}

QString SlideshowView::counter() const
{
    // The index counts from 0: the first of 12 photos reads 1 / 12.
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
    // A key held with one of these is left unhandled and does not count as activity.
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
        // Closing may end this view, so nothing after it touches a member.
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
    // A later show, as after hiding the window, must not load the photo again and restart its
    // interval.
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
    // Centred, 20 above the lower edge: in a view of 800 by 500, a panel of 400 by 60 stands at
    // 200, 420.
    const QSize size = m_panel->sizeHint();
    m_panel->setGeometry((width() - size.width()) / 2, height() - 20 - size.height(), size.width(),
                         size.height());
}

bool SlideshowView::eventFilter(QObject *watched, QEvent *event)
{
    // The panel floats outside the layout: it takes the size its own content asks for.
    if (watched == m_panel && event->type() == QEvent::LayoutRequest)
        placePanel();
    // Moving onto a button inside the panel sends the panel no Leave event, so it stays hovered
    // over its whole area.
    if (watched == m_panel && event->type() == QEvent::Enter)
        m_visibility->setHovered(true);
    else if (watched == m_panel && event->type() == QEvent::Leave)
        m_visibility->setHovered(false);
    else if (event->type() == QEvent::MouseMove)
        m_visibility->activity();
    // The filter only watches: the base class returns false, and the event goes on to its widget.
    return QWidget::eventFilter(watched, event);
}

void SlideshowView::committed()
{
    const QImage &image = m_loader->image();
    // A null image means that neither file nor thumbnail could be had; the canvas is left alone
    // and refresh() turns to the unavailable text.
    if (!image.isNull())
        m_canvas->show(image, m_playback->readyPhotoID(), m_playback->readyPosition(), storedMode(),
                       m_playback->playing(), m_playback->interval());
    refresh();
}

void SlideshowView::refresh()
{
    m_panel->render({caption(), counter(), hint(), intervalTitle(), modeTitle(), m_playback->playing()});
    // After every text is set: the menus' titles change the panel's size.
    placePanel();
    // An image in hand comes first, even while the next one loads, so the previous picture stays
    // up. The progress indicator shows only with no picture yet, or after a photo that had none.
    if (!m_loader->image().isNull())
        m_picture->setCurrentWidget(m_canvas);
    else if (m_loader->loading())
        m_picture->setCurrentWidget(m_progress);
    else
        m_picture->setCurrentWidget(m_unavailable);
}
