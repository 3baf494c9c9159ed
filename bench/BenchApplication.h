#pragma once

#include <QApplication>

// The one QApplication of a widget benchmark, on the offscreen platform unless told otherwise.
inline QApplication &benchApplication()
{
    static int argc = 1;
    static char name[] = "kestrela-bench";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}
