#include "app/MainWindow.h"

#include "kit/WindowPlacement.h"
#include "platform/SettingsSuite.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <utility>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("KestrelaMainWindow"));
    auto *content = new QWidget;
    content->setBackgroundRole(QPalette::Base);
    content->setAutoFillBackground(true);
    setContent(content);
    resize(initialContentSize.width(), initialContentSize.height() + menuBar()->sizeHint().height());
}

void MainWindow::setContent(QWidget *content)
{
    content->setMinimumSize(minimumContentSize);
    content->setMouseTracking(true);
    setCentralWidget(content);
}

bool MainWindow::restoreFrame(const SettingsSuite &settings)
{
    const QByteArray saved = QByteArray::fromBase64(settings.textValue(frameKey).toLatin1());
    const bool restored = !saved.isEmpty() && restoreGeometry(saved);
    if (restored)
        m_restoredClientPosition = geometry().topLeft();
    if (!restored) {
        // Sized again now that the menu bar holds its menus: made empty, it was shorter, and the
        // content would have lost the difference.
        resize(initialContentSize.width(), initialContentSize.height() + menuBar()->sizeHint().height());
        WindowPlacement::centre(*this);
    }
    fitToScreen();
    m_fitWhenFramed = true;
    return restored;
}

void MainWindow::fitToScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen || isMaximized() || isFullScreen())
        return;
    const QMargins decorations = WindowPlacement::decorations(*this);
    const QSize minimum = minimumSizeHint().expandedTo(minimumSize()).grownBy(decorations);
    const QRect frame(frameGeometry().topLeft(), size().grownBy(decorations));
    const QRect fitted = WindowPlacement::fitted(frame, minimum, screen->availableGeometry());
    if (fitted == frame)
        return;
    // A window's position is that of its frame.
    move(fitted.topLeft());
    resize(fitted.size().shrunkBy(decorations));
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    const QEvent::Type type = event->type();
    if (m_fitWhenFramed && (type == QEvent::Move || type == QEvent::Resize) &&
        frameGeometry() != geometry()) {
        m_fitWhenFramed = false;
        // A saved frame gives its content's place, but an unframed window is placed by its frame's, so
        // the frame stood where the content was and the content a border further: it goes back to
        // where it was saved, rather than creeping aside at every start.
        if (const auto saved = std::exchange(m_restoredClientPosition, std::nullopt))
            move(pos() + (*saved - geometry().topLeft()));
        fitToScreen();
    } else if (type == QEvent::LayoutRequest && minimumSize() != m_fittedMinimum && isVisible()) {
        // The content's minimum changed (a strip shown, a heading wrapped anew) and the window may have
        // grown with it: it is put back on its screen whole.
        m_fittedMinimum = minimumSize();
        fitToScreen();
    }
    return handled;
}

void MainWindow::saveFrame(SettingsSuite &settings) const
{
    settings.setValue(frameKey, QString::fromLatin1(saveGeometry().toBase64()));
    settings.sync();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closingAllowed) {
        event->accept();
        return;
    }
    event->ignore();
    Q_EMIT closeRequested();
}
