#pragma once

#include "duplicates/DuplicateBrowserView.h"

class MainWindowController;
class SheetHost;

// Plugs the duplicate finder into the window's "duplicates" sheet, with the photo viewer for its
// "Крупно" and the file manager for "Показать в файловом менеджере".
class DuplicatesHosting
{
public:
    static void install(SheetHost &sheets);
    // The services of a finder shown in `sheet`.
    static DuplicateBrowserServices services(MainWindowController &window, QDialog &sheet);
};
