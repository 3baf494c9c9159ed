#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QSize>
#include <optional>

class SettingsSuite;

// The main window's frame: title, size rules, the menu bar and the saved frame. Its content comes
// from the main window's own code; until then the centre is an empty area in the content colour.
// Closing the window asks the application to quit; the delegate decides when that may happen.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize initialContentSize{1200, 820};
    static constexpr QSize minimumContentSize{960, 720};
    // Where the frame is kept in the application's own settings file.
    static inline const QString frameKey = QStringLiteral("KestrelaMainWindow.frame");

    explicit MainWindow(QWidget *parent = nullptr);

    // Replaces the central area with the window's real content.
    void setContent(QWidget *content);
    // Applies a saved frame; false (and the window centred on its screen) when there is none. Either
    // is fitted to the screen the window opens on, and fitted again once the window manager has
    // framed the window, when the frame's true thickness is known.
    bool restoreFrame(const SettingsSuite &settings);
    void saveFrame(SettingsSuite &settings) const;
    // The program is ending: a close is no longer a request to quit but the end of the window.
    void allowClosing() { m_closingAllowed = true; }

Q_SIGNALS:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Within the work area of its screen (`WindowPlacement::fitted`), unless maximised.
    void fitToScreen();

    bool m_closingAllowed = false;
    bool m_fitWhenFramed = false;
    // The minimum size the window was last fitted to its screen with.
    QSize m_fittedMinimum;
    // Where a saved frame put the window's content, until the window manager has framed it.
    std::optional<QPoint> m_restoredClientPosition;
};
