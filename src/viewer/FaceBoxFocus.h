#pragma once

#include "viewer/FaceOverlayContent.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class PhotoPreviewModel;
class QAbstractButton;
class QWidget;

// Keyboard reach for the face boxes that the canvas draws: one invisible button per box, over the face,
// that takes Tab focus (never the mouse's), is announced with the face's name and opens its naming form
// with Space or Return. Focus and the viewer's focused face follow each other: a box taking focus
// focuses its face, and a box whose face the viewer no longer holds as focused gives the focus up.
class FaceBoxFocus : public QObject
{
    Q_OBJECT
public:
    FaceBoxFocus(PhotoPreviewModel &model, QWidget &canvas);

    // Tab goes from this widget to the first face box.
    void setAnchor(QWidget *anchor) { m_anchor = anchor; }
    void sync(const FaceOverlayContent &content);
    QAbstractButton *box(const QString &faceID) const { return m_boxes.value(faceID); }

private:
    void focusChanged(const QString &faceID, bool focused);
    // The viewer drops a focused face whose box cannot hold the focus any more; queued, since it is
    // found while the viewer is being drawn.
    void dropFocusedFace(const QString &faceID);

    PhotoPreviewModel &m_model;
    QWidget &m_canvas;
    QPointer<QWidget> m_anchor;
    QHash<QString, QAbstractButton *> m_boxes;
    bool m_syncing = false;
};
