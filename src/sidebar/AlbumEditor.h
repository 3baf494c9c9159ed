#pragma once

#include "sidebar/AlbumEditorModel.h"

#include <QWidget>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class Store;

// The sheet that creates, renames or fills a photo album: the title of its mode, the count and the
// album picker when photos are added, the name field, "Отмена" and the save button.
class AlbumEditor : public QWidget
{
    Q_OBJECT
public:
    AlbumEditor(AlbumDraft draft, Store &store, QDialog &sheet);

    const AlbumEditorModel &model() const { return m_model; }
    QComboBox *picker() const { return m_picker; }
    QLineEdit *nameField() const { return m_name; }
    QPushButton *saveButton() const { return m_save; }

private:
    void catalogChanged();
    void update();

    AlbumEditorModel m_model;
    Store &m_store;
    QDialog &m_sheet;
    QComboBox *m_picker = nullptr;
    QLineEdit *m_name;
    QPushButton *m_save;
};
