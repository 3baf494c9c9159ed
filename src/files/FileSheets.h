#pragma once

#include "window/WindowSheets.h"

#include <QList>
#include <functional>
#include <utility>

class MainWindowController;
class QDialog;
class QWidget;

// The contents of the main window's sheets that the file operations own, for the window's sheet host.
namespace FileSheets {

using Factory = std::function<QWidget *(MainWindowController &window, QDialog &sheet)>;
QList<std::pair<WindowSheets::Sheet, Factory>> contents();

} // namespace FileSheets
