#pragma once

class QCoreApplication;
class QTranslator;

// Loads Qt's own Russian texts (file panels, line-edit menus, Qt's error strings) from Qt's
// translations folder, whatever the desktop's language, since the rest of the program speaks Russian.
// None when they are not installed; Qt's texts then stay English. The translator belongs to the
// application; deleting it takes the texts back.
QTranslator *installQtTranslations(QCoreApplication &application);
