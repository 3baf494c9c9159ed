/*
 * Sets up a parentless top-level window around optional content and brings it to the front on
 * request.
 */
#include "app/SettingsWindow.h"

#include "kit/WindowPlacement.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(QWidget *content)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(QStringLiteral("Настройки Kestrela"));
    setMinimumSize(minimumContentSize);
    resize(initialContentSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the widget to the layout makes this window its parent, so it is destroyed with the
    // window.
    if (content)
        layout->addWidget(content);
    WindowPlacement::centre(*this);
}

void SettingsWindow::bringForward()
{
    // show() alone would leave a minimised window minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}
