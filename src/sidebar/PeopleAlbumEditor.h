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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The whole name of a person of the list, whose text may be cut to the list's width.
    static constexpr int fullNameRole = Qt::UserRole + 1;

    void catalogChanged();
    void fillPeople();
    void fitNames();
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
