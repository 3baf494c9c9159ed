#pragma once

#include "model/Face.h"
#include "model/FaceLayout.h"
#include "model/Photo.h"
#include "model/PhotoZoom.h"
#include "viewer/MenuPhotoListLease.h"
#include "viewer/PhotoPreviewInputs.h"
#include "viewer/PreviewDrawingInput.h"
#include "viewer/PreviewFaceSelection.h"
#include "viewer/PreviewNavigation.h"
#include "viewer/PreviewPictures.h"
#include "viewer/PreviewZoomInput.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <Qt>
#include <optional>

class Images;
class Store;

// One viewer's state as its views and loader read it, and every request they make of it. The parts
// each keep one job: `PreviewNavigation` the shown photo among the list, `PreviewFaceSelection` the
// face marks, `PreviewZoomInput` zoom and pan, `PreviewDrawingInput` face drawing, `PreviewPictures` what
// the loader put in, `MenuPhotoListLease` the menu's photo list; `PreviewKeyRules` says what a key
// does. This façade joins them to the store and runs the reactions to a changed photo, drawing flag,
// focused or edited face in `settle()`, which every mutator ends with, once the viewer has appeared.
class PhotoPreviewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr double detailZoom = 1.25;
    static constexpr int thumbnailSize = 500;
    static constexpr int originalSize = 2200;
    static constexpr int detailMaximum = 6000;

    PhotoPreviewModel(Store &store, Images &images, PhotoPreviewInputs inputs, QObject *parent = nullptr);
    // Gives the menu's photo list back to what it was before the viewer, unless someone else set it
    // since the viewer last did.
    ~PhotoPreviewModel() override;

    Store &store() const { return m_store; }
    Images &images() const { return m_images; }
    const PhotoPreviewInputs &inputs() const { return m_inputs; }
    bool isInline() const { return m_inputs.inlineControls.has_value(); }

    // Read from the store and the parts together.
    Photo photo() const;
    bool rootOnline() const;
    bool online() const { return rootOnline() && m_pictures.originalAvailable(); }
    bool usableOriginal() const;
    ViewRect fitRect() const { return m_zoomInput.zoomPan().fitRect(pictureSize()); }
    ViewRect zoomedRect() const { return m_zoomInput.zoomPan().zoomedRect(pictureSize()); }
    // The part of the photo area the face labels keep within.
    ViewRect overlayArea() const;
    QList<Face> photoFaces() const;
    int unknownCount() const;
    std::optional<QString> activeFaceID() const { return m_faces.active(); }
    QString name(const Face &face) const;
    bool drawingFace() const { return m_drawingInput.drawing().on(); }
    bool busy() const;
    // A face rectangle on the zoomed picture, in photo-area coordinates.
    ViewRect faceRect(const Face &face) const { return FaceLayout::faceRect(face.box, zoomedRect()); }

    const std::optional<QString> &currentPhotoID() const { return m_navigation.currentPhotoID(); }
    const std::optional<QString> &selectedFaceID() const { return m_faces.selected(); }
    const std::optional<QString> &hoveredFaceID() const { return m_faces.hovered(); }
    const std::optional<QString> &editingFaceID() const { return m_faces.editing(); }
    const std::optional<QString> &keyboardFaceID() const { return m_faces.keyboard(); }
    const std::optional<QString> &focusedFaceID() const { return m_faces.focused(); }
    qint64 keyboardFocusToken() const { return m_keyboardFocusToken; }
    bool showMetadata() const { return m_showMetadata; }
    bool drawingModalFace() const { return m_drawingInput.drawing().ownFlag(); }
    const std::optional<QList<double>> &manualSelection() const
    {
        return m_drawingInput.drawing().drawnBox();
    }
    const QImage &loadedImage() const { return m_pictures.loaded(); }
    const QImage &highDetailImage() const { return m_pictures.detail(); }
    // The picture the photo area draws.
    const QImage &shownImage() const { return m_pictures.shown(); }
    bool originalAvailable() const { return m_pictures.originalAvailable(); }
    bool loadingOriginal() const { return m_pictures.loadingOriginal(); }
    const PhotoZoom &zoom() const { return m_zoomInput.zoomPan().zoom(); }
    bool pinching() const { return m_zoomInput.zoomPan().pinching(); }
    bool dragging() const { return m_zoomInput.zoomPan().dragging(); }
    ViewSize viewportSize() const { return m_zoomInput.zoomPan().viewportSize(); }

    void appear();
    // Store or window state changed: the photo, its folder or the drawing flag may be other now.
    void settle();

    void move(int step);
    bool canMove(int step) const;
    // A key of the viewer's set with its modifiers (Qt keys; Option is Alt); true when handled.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    QSet<int> keys() const;
    // The viewer's keys are live.
    bool keyboardEnabled() const { return !m_faces.editing() && !m_showMetadata && !m_showRename; }
    void requestKeyboardFocus();

    // Zoom and pan, and drawing a face, as the user drives them.
    PreviewZoomInput &zoomInput() { return m_zoomInput; }
    PreviewDrawingInput &drawingInput() { return m_drawingInput; }

    // The pointer at a point of the photo area, or gone from it.
    void hover(const std::optional<ViewPoint> &point);
    void focusFace(const std::optional<QString> &faceID);
    void openNaming(const QString &faceID);
    void namingClosed();
    void answerSuggestion(const Face &face, bool accept);
    bool canAnswer(const Face &face) const;
    void ignoreUnknownFaces();
    void openMetadata();
    void metadataClosed();
    void setShowRename(bool shown);
    bool showRename() const { return m_showRename; }

    // Where the loader puts what it found.
    PreviewPictures &pictures() { return m_pictures; }

Q_SIGNALS:
    // Anything shown may have changed.
    void changed();
    void keyboardFocusRequested();

private:
    ViewSize pictureSize() const;
    bool walkFaces(int step);
    bool nameReachedFace();
    void photoChanged();
    void notify();

    Store &m_store;
    Images &m_images;
    PhotoPreviewInputs m_inputs;
    bool m_shown = false;

    PreviewNavigation m_navigation;
    PreviewFaceSelection m_faces;
    PreviewDrawingInput m_drawingInput;
    PreviewZoomInput m_zoomInput;
    PreviewPictures m_pictures;
    MenuPhotoListLease m_menuPhotos;
    qint64 m_keyboardFocusToken = 0;
    bool m_showMetadata = false;
    bool m_showRename = false;

    // What the reactions saw last.
    QString m_seenPhotoID;
    bool m_seenDrawing = false;
    bool m_settling = false;
};
