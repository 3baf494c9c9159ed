#pragma once

#include "model/Person.h"

#include <QWidget>

class MainWindowController;
class QDialog;
class QLineEdit;
class QPushButton;

// The small sheet that gives a person a new name: sends "rename-person" with the trimmed name and
// closes at once; the new name arrives with the backend's answer.
class RenamePersonSheet : public QWidget
{
    Q_OBJECT
public:
    RenamePersonSheet(MainWindowController &window, QDialog &sheet);

    // Saving needs a name that is not blank and an idle store.
    static bool canSave(const QString &name, bool busy);

    QLineEdit *nameField() const { return m_name; }
    QPushButton *saveButton() const { return m_save; }
    void save();

private:
    void refresh();

    MainWindowController &m_window;
    QDialog &m_sheet;
    Person m_person;
    QLineEdit *m_name;
    QPushButton *m_save;
};
