#include "app/MainWindow.h"

#include "kit/WindowPlacement.h"
#include "platform/SettingsSuite.h"

#include <QCloseEvent>
#include <QMenuBar>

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
    if (!saved.isEmpty() && restoreGeometry(saved))
        return true;
    // Sized again now that the menu bar holds its menus: made empty, it was shorter, and the content
    // would have lost the difference.
    resize(initialContentSize.width(), initialContentSize.height() + menuBar()->sizeHint().height());
    WindowPlacement::centre(*this);
    return false;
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
