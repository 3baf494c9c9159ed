#pragma once

class QCoreApplication;
class QTranslator;

// Loads Qt's own Russian texts (file panels, line-edit menus, Qt's error strings) from Qt's
// translations folder, whatever the desktop's language, since the rest of the program speaks Russian,
// adds the few that Qt's Russian file leaves out (the file panels' "Folder" and other kinds of item),
// words the file panels' folders as folders ("Папка:", not "Каталог:") and in the program's "ты", and
// makes Russian the default locale of Qt's own controls. None when Qt's texts are
// not installed; they then stay English. The translator belongs to the application; deleting it
// takes the texts back.
QTranslator *installQtTranslations(QCoreApplication &application);
