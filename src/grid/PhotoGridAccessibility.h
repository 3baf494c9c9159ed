#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// What assistive technologies see of the photo grid: its viewport lists the cards laid out in view,
// each a selectable item named "Фотография " and the file name (selected while checked) whose default
// action opens the photo, with its check box "Отметить " and the file name inside.
class PhotoGridAccessibility
{
public:
    // Installs the factory once; safe to call again.
    static void install();
    static QAccessibleInterface *factory(const QString &className, QObject *object);
};
