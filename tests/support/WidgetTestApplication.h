#pragma once

#include <QApplication>
#include <gtest/gtest.h>

// The one QApplication of a widget test program. It is made before the first test and deleted
// after the last one, before the program's exit handlers run: Qt's input devices must not outlive
// the application's own statics. The tests run on the offscreen platform (set by ctest).
class WidgetTestEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "kestrela-tests";
        static char *argv[] = {name, nullptr};
        m_application = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete m_application;
        m_application = nullptr;
    }

private:
    QApplication *m_application = nullptr;
};

inline const bool widgetTestEnvironmentRegistered =
    (testing::AddGlobalTestEnvironment(new WidgetTestEnvironment), true);

// Kept for readability at the top of widget tests; the application already exists.
inline QApplication &widgetTestApplication()
{
    return *qApp;
}
