#include "app/MainWindow.h"

#include "kit/WindowPlacement.h"
#include "platform/SettingsSuite.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>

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
    const QRect client = geometry();
    const QRect frame = frameGeometry();
    QMargins decorations(client.left() - frame.left(), client.top() - frame.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom());
    // Until the window manager frames the window, its title bar is taken to be as high as the style
    // draws one; the fit is made again once the true one is known.
    if (decorations.isNull())
        decorations.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const QSize minimum = minimumSizeHint().expandedTo(minimumSize()).grownBy(decorations);
    const QRect fitted = WindowPlacement::fitted(QRect(frame.topLeft(), client.size().grownBy(decorations)),
                                                 minimum, screen->availableGeometry());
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
