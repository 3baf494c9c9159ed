#pragma once

#include "window/DeletePhotosDraft.h"

#include <QWidget>

class MainWindowController;
class QDialog;
class QPushButton;
class QTextEdit;

// "Удалить фотографии?": lists the files of the draft and, on confirmation, asks the backend for a
// trash plan ("photo-trash-prepare" with the ids in draft order through a selection file) and closes.
// It moves nothing itself: the plan comes back to the store and its trash service.
class DeletePhotosSheet : public QWidget
{
    Q_OBJECT
public:
    DeletePhotosSheet(MainWindowController &window, QDialog &sheet);

    // One photo is asked about in the singular.
    static QString title(qsizetype count);
    static QString summary(qsizetype count);
    static bool canConfirm(bool busy, bool recycling) { return !busy && !recycling; }

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QTextEdit *pathList() const { return m_paths; }
    void confirm();

private:
    void refresh();

    MainWindowController &m_window;
    QDialog &m_sheet;
    DeletePhotosDraft m_draft;
    QTextEdit *m_paths;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};
