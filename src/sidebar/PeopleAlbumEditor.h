#pragma once

#include "sidebar/PeopleAlbumEditorModel.h"

#include <QWidget>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class Store;

// The sheet that creates a people album, adds people to one or changes one's name and members.
class PeopleAlbumEditor : public QWidget
{
    Q_OBJECT
public:
    PeopleAlbumEditor(PeopleAlbumDraft draft, Store &store, QDialog &sheet);

    const PeopleAlbumEditorModel &model() const { return m_model; }
    QComboBox *picker() const { return m_picker; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *searchField() const { return m_search; }
    QListWidget *peopleList() const { return m_people; }
    QPushButton *saveButton() const { return m_save; }

private:
    void catalogChanged();
    void fillPeople();
    void update();

    PeopleAlbumEditorModel m_model;
    Store &m_store;
    QDialog &m_sheet;
    QComboBox *m_picker = nullptr;
    QLineEdit *m_name;
    QLineEdit *m_search;
    QListWidget *m_people;
    QLabel *m_count;
    QPushButton *m_save;
};
