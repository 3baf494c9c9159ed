#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Types any text into a widget as key presses; QTest::keyClicks accepts Latin-1 only.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
