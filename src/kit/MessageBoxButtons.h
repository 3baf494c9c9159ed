#pragma once

#include <QString>

class QAbstractButton;
class QMessageBox;
class QPushButton;

// Buttons of an alert left to right in the order they are added. Qt's button box would place them by
// role after the desktop's custom (a destructive choice may then land where a user expects "stop"), so
// every button is added with one role and what it means is kept on the button itself.
class MessageBoxButtons
{
public:
    enum class Kind
    {
        plain,
        // Answers Escape; choosing it confirms nothing.
        cancel,
        destructive,
    };

    static QPushButton *add(QMessageBox &box, const QString &title, Kind kind);
    static Kind kind(const QAbstractButton *button);
};
