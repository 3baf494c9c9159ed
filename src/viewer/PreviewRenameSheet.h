#pragma once

#include "model/Photo.h"

#include <QObject>
#include <QPointer>
#include <functional>

class PhotoPreviewModel;
class QDialog;
class QWidget;

// The rename sheet over the viewer, open while the model asks for it. It sits over the viewer, not
// the main window, so closing it gives the keyboard back to the viewer.
class PreviewRenameSheet : public QObject
{
    Q_OBJECT
public:
    using EditorFactory = std::function<QWidget *(const Photo &photo, QDialog &sheet)>;

    PreviewRenameSheet(PhotoPreviewModel &model, EditorFactory editor, QWidget &host);
    ~PreviewRenameSheet() override;

    // Opens or closes the sheet as the model says; without an editor it never opens.
    void sync();

private:
    PhotoPreviewModel &m_model;
    EditorFactory m_editor;
    QWidget &m_host;
    QPointer<QDialog> m_sheet;
};
