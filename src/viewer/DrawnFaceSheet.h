#pragma once

#include "model/Photo.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class Store;

// The sheet that names a face box drawn by hand on a photo: it sends "add-face" with the photo, the box
// and the trimmed name, and once the store reports the saved face it hands its id on and closes.
class DrawnFaceSheet : public QDialog
{
    Q_OBJECT
public:
    DrawnFaceSheet(Store &store, const Photo &photo, const QList<double> &box, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QPushButton *saveButton() const { return m_save; }
    // The "add-face" command for a box and a name as typed.
    static QStringList command(const QString &photoID, const QList<double> &box, const QString &name);

Q_SIGNALS:
    void saved(const QString &faceID);

private:
    void save();

    Store &m_store;
    Photo m_photo;
    QList<double> m_box;
    QLineEdit *m_name;
    QPushButton *m_save;
    bool m_waiting = false;
};
