#pragma once

#include "model/Photo.h"

#include <QWidget>

class QDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class Store;

// "Переименовать фотографию": sends "rename-photo" with the photo's id and the name as typed, and
// closes when the catalog shows the photo under a new path. The backend renames the file and decides
// what names it accepts; names no file can have are refused here before anything is sent.
class RenamePhotoSheet : public QWidget
{
    Q_OBJECT
public:
    // `photo` is the record as it stood when the sheet was opened; it is never refreshed.
    RenamePhotoSheet(Store &store, Photo photo, QDialog &sheet);

    QLineEdit *nameField() const { return m_name; }
    QPushButton *renameButton() const { return m_rename; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *refusal() const { return m_refusal; }
    QProgressBar *progress() const { return m_progress; }
    bool saving() const { return m_saving; }
    void save();

private:
    void refresh();
    void catalogChanged();

    Store &m_store;
    const Photo m_photo;
    QDialog &m_sheet;
    QLineEdit *m_name;
    QLabel *m_refusal;
    QPushButton *m_cancel;
    QProgressBar *m_progress;
    QPushButton *m_rename;
    bool m_saving = false;
    std::optional<QString> m_catalogPath;
};
