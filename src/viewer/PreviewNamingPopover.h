#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class FaceNameEditor;
class PhotoCanvas;
class PhotoKeyboard;
class PhotoPreviewModel;
class QFrame;
class QWidget;

// The viewer's naming popover, open under the face the model is naming: the name form hangs from the
// face's box, and closing it in any way (a name saved, Escape, a click outside) tells the model.
class PreviewNamingPopover : public QObject
{
    Q_OBJECT
public:
    PreviewNamingPopover(PhotoPreviewModel &model, PhotoCanvas &canvas, PhotoKeyboard &keyboard,
                         QWidget &host);
    ~PreviewNamingPopover() override;

    // Opens, moves to another face or closes the popover as the model says.
    void sync();
    FaceNameEditor *form() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void close();

    PhotoPreviewModel &m_model;
    PhotoCanvas &m_canvas;
    PhotoKeyboard &m_keyboard;
    QWidget &m_host;
    QPointer<QFrame> m_popover;
    QString m_face;
};
