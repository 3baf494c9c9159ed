#pragma once

#include "model/Photo.h"
#include "viewer/SlideshowClock.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class Images;
class PhotoKeyboard;
class QLabel;
class QStackedLayout;
class QToolButton;
class SettingsSuite;
class SlideshowCanvas;
class SlideshowControlsPanel;
class SlideshowControlsVisibility;
class SlideshowLoader;
class SlideshowPlayback;
class Store;
class TimerSource;

// What a slideshow window is made with besides its photos.
struct SlideshowEnvironment
{
    Store *store = nullptr;
    Images *images = nullptr;
    TimerSource *timers = nullptr;
    SlideshowClock clock = {};
    // Holds "slideshow.mode".
    SettingsSuite *settings = nullptr;
    // The desktop asks for less motion; asked once per slideshow. None: motion is fine.
    std::function<bool()> reduceMotion = {};
};

// The content of the slideshow window: the photos one at a time on black, the controls panel that hides
// when the user is idle, and the keys (arrows step, Space pauses, Escape closes).
class SlideshowView : public QWidget
{
    Q_OBJECT
public:
    SlideshowView(const QList<Photo> &photos, const std::optional<QString> &start,
                  std::function<void()> close, SlideshowEnvironment environment, QWidget *parent = nullptr);
    ~SlideshowView() override;

    SlideshowPlayback &playback() const { return *m_playback; }
    SlideshowLoader &loader() const { return *m_loader; }
    SlideshowCanvas *canvas() const { return m_canvas; }
    SlideshowControlsVisibility &visibility() const { return *m_visibility; }
    QWidget *panel() const;
    QString caption() const;
    QString hint() const;
    QString counter() const;
    QString modeTitle() const;
    QString intervalTitle() const;
    QToolButton *modeMenu() const;
    QToolButton *intervalMenu() const;
    // A key of the slideshow's set; false (not handled) with Control, Option or Command held.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *addPictureArea();
    void followPlayback();
    void setUpKeys();
    QString storedMode() const;
    void setMode(const QString &value);
    void refresh();
    void placePanel();
    void committed();

    std::function<void()> m_close;
    SlideshowEnvironment m_environment;
    SlideshowPlayback *m_playback;
    SlideshowLoader *m_loader;
    SlideshowControlsVisibility *m_visibility;
    SlideshowCanvas *m_canvas;
    QStackedLayout *m_picture;
    QLabel *m_unavailable;
    QWidget *m_progress;
    SlideshowControlsPanel *m_panel;
    PhotoKeyboard *m_keyboard;
    bool m_started = false;
};
