#pragma once

#include <QWidget>

class ContentView;
class ElidedLineLabel;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class Store;
struct WindowServices;

// The bottom strip of the main window: the running command's progress with the stop control, the
// store's status text and the thumbnail size slider. Each part is updated from the store signal or
// the state field that concerns it, never by rebuilding the strip.
class StatusBar : public QWidget
{
    Q_OBJECT
public:
    StatusBar(ContentView &view, Store &store, const WindowServices &services, QWidget *parent = nullptr);

    QProgressBar *progressBar() const { return m_progress; }
    QProgressBar *spinner() const { return m_spinner; }
    QLabel *percentLabel() const { return m_percent; }
    QPushButton *stopButton() const { return m_stop; }
    // Two lines whatever the text, so the strip and with it the window keep their height.
    ElidedLineLabel *statusLabel() const { return m_status; }
    QSlider *sizeSlider() const { return m_slider; }
    QLabel *sizeLabel() const { return m_sizeLabel; }

    static constexpr int progressWidth = 110;
    static constexpr int sliderWidth = 100;
    // Slider steps per point of card size.
    static constexpr int sliderScale = 100;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void styleStop();
    void updateWork();
    void updateStatus();
    void updateSize();

    ContentView &m_view;
    Store &m_store;
    QProgressBar *m_progress;
    QProgressBar *m_spinner;
    QLabel *m_percent;
    QPushButton *m_stop;
    ElidedLineLabel *m_status;
    QLabel *m_sizeLabel;
    QSlider *m_slider;
};
