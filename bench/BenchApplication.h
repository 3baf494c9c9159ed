#pragma once

#include <QApplication>

// The one QApplication of a widget benchmark, on the offscreen platform unless told otherwise. It is
// never destroyed: once a widget has been shown, Qt's input devices are gone before the program's own
// statics, and an application destroyed after them crashes at exit.
inline QApplication &benchApplication()
{
    static int argc = 1;
    static char name[] = "kestrela-bench";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}
