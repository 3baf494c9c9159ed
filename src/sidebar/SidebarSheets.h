#pragma once

#include "window/WindowSheets.h"

#include <QList>
#include <functional>
#include <utility>

class MainWindowController;
class QDialog;
class QWidget;

// The content of the sheets this pane owns: the photo-album, people-album and folder-group editors
// and the joint-people picker, each made from the window's present field when its sheet opens.
class SidebarSheets
{
public:
    using Factory = std::function<QWidget *(MainWindowController &window, QDialog &sheet)>;
    static QList<std::pair<WindowSheets::Sheet, Factory>> contents();
};
