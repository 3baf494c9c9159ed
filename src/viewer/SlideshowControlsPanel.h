#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
class SlideshowControlsVisibility;
class SlideshowPlayback;

// The slideshow's floating controls on their rounded black ground: the caption, previous, pause and
// next, the counter, the interval and transition menus, "Закрыть · Esc" and the key hint. The buttons
// drive the playback; the panel fades out and in with the controls' visibility.
class SlideshowControlsPanel : public QWidget
{
    Q_OBJECT
public:
    struct Texts
    {
        QString caption;
        QString counter;
        QString hint;
        QString interval;
        QString mode;
        bool playing = false;
    };

    SlideshowControlsPanel(SlideshowPlayback &playback, QWidget *parent);

    // A text in white on the slideshow's black.
    static QLabel *whiteLabel(const QString &text, double pointSize, QWidget *parent);

    void render(const Texts &texts);
    // Faded out, the panel is hidden for real: it takes no clicks and screen readers skip it.
    void fadeWith(SlideshowControlsVisibility &visibility);

    QToolButton *modeMenu() const { return m_modeMenu; }
    QToolButton *intervalMenu() const { return m_intervalMenu; }

Q_SIGNALS:
    void modeChosen(const QString &value);
    void closeClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_caption;
    QLabel *m_counter;
    QLabel *m_hint;
    QToolButton *m_playButton;
    QToolButton *m_intervalMenu;
    QToolButton *m_modeMenu;
};
