#pragma once

#include "model/Photo.h"
#include "viewer/ManualFaceRules.h"

#include <QDialog>
#include <QList>
#include <QWidget>

class NameAutocomplete;
class QProgressBar;
class QPushButton;
class Store;

// The sheet that names a hand-drawn face box: the name field with completion, a menu of the
// catalog's names, and "Сохранить лицо", which sends "add-face" and closes once the saved face's id
// arrives (reported through `saved`).
class ManualFaceEditor : public QWidget
{
    Q_OBJECT
public:
    ManualFaceEditor(Store &store, const Photo &photo, const QList<double> &box, QDialog &sheet);
    // A sheet over parent holding a new editor. The caller opens it with `SheetWindow::open` beside
    // the box drawn on the screen, so the photo and the box stay in sight.
    static QDialog *makeSheet(Store &store, const Photo &photo, const QList<double> &box, QWidget *parent);
    static ManualFaceEditor *of(const QDialog &sheet) { return sheet.findChild<ManualFaceEditor *>(); }

    NameAutocomplete *nameField() const { return m_name; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *chooseButton() const { return m_choose; }
    // The catalog's named people in name order: the menu "Выбрать из имеющихся имён".
    QStringList menuNames() const;
    void save();

Q_SIGNALS:
    void saved(const QString &faceID);

private:
    void refresh();

    Store &m_store;
    Photo m_photo;
    QList<double> m_box;
    QDialog &m_sheet;
    ManualFaceRules m_rules;
    NameAutocomplete *m_name;
    QPushButton *m_choose;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QPushButton *m_save;
};
