#pragma once

#include "model/Face.h"
#include "model/FaceLayout.h"
#include "model/Photo.h"
#include "model/PhotoZoom.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <optional>

class Images;
class Store;

// What the main window hands an inline viewer: its face-drawing flag and the three things it keeps for
// itself (closing, the shown photo, starting a slideshow).
struct PhotoPreviewInline
{
    std::function<bool()> drawingFace = {};
    std::function<void(bool)> setDrawingFace = {};
    std::function<void()> close = {};
    std::function<void(const Photo &)> showPhoto = {};
    std::function<void(const Photo &)> play = {};
};

// What a viewer is opened with.
struct PhotoPreviewInputs
{
    Photo originalPhoto = {};
    std::optional<QString> initialFaceID = {};
    // The list stepped through; may be empty and need not hold the photo.
    QList<Photo> navigationPhotos = {};
    // Absent for the sheet.
    std::optional<PhotoPreviewInline> inlineControls = {};
};

// One viewer's state and every rule that reads or changes it: the shown photo, its faces and their
// labels, stepping and keys, zoom and pan, hover and the face actions. No widgets: the views render it
// and forward events here. Reactions to a changed photo, drawing flag, focused or edited face run in
// `settle()`, which every mutator ends with, and only once the viewer has appeared.
class PhotoPreviewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr double zoomStep = 1.4;
    static constexpr double detailZoom = 1.25;
    static constexpr int thumbnailSize = 500;
    static constexpr int originalSize = 2200;
    static constexpr int detailMaximum = 6000;
    static constexpr double lineScrollFactor = 12;

    PhotoPreviewModel(Store &store, Images &images, PhotoPreviewInputs inputs, QObject *parent = nullptr);
    // Gives the menu's photo list back to what it was before the viewer, unless someone else set it
    // since the viewer last did.
    ~PhotoPreviewModel() override;

    Store &store() const { return m_store; }
    Images &images() const { return m_images; }
    const PhotoPreviewInputs &inputs() const { return m_inputs; }
    bool isInline() const { return m_inputs.inlineControls.has_value(); }

    // ---- derived ----
    Photo photo() const;
    bool rootOnline() const;
    bool online() const { return rootOnline() && m_originalAvailable; }
    bool usableOriginal() const;
    ViewRect fitRect() const;
    ViewRect zoomedRect() const { return m_zoom.imageRect(fitRect()); }
    // The part of the photo area the face labels keep within.
    ViewRect overlayArea() const;
    QList<Face> photoFaces() const;
    int unknownCount() const;
    std::optional<QString> activeFaceID() const;
    QString name(const Face &face) const;
    QString imageKey() const;
    QString detailKey() const;
    bool drawingFace() const;
    bool busy() const;
    // A face rectangle on the zoomed picture, in photo-area coordinates.
    ViewRect faceRect(const Face &face) const { return FaceLayout::faceRect(face.box, zoomedRect()); }

    // ---- state ----
    const std::optional<QString> &currentPhotoID() const { return m_currentPhotoID; }
    const std::optional<QString> &selectedFaceID() const { return m_selectedFaceID; }
    const std::optional<QString> &hoveredFaceID() const { return m_hoveredFaceID; }
    const std::optional<QString> &editingFaceID() const { return m_editingFaceID; }
    const std::optional<QString> &keyboardFaceID() const { return m_keyboardFaceID; }
    const std::optional<QString> &focusedFaceID() const { return m_focusedFaceID; }
    qint64 keyboardFocusToken() const { return m_keyboardFocusToken; }
    bool showMetadata() const { return m_showMetadata; }
    bool drawingModalFace() const { return m_drawingModalFace; }
    const std::optional<QList<double>> &manualSelection() const { return m_manualSelection; }
    const QImage &loadedImage() const { return m_loadedImage; }
    const QImage &highDetailImage() const { return m_highDetailImage; }
    // The picture the photo area draws.
    const QImage &shownImage() const
    {
        return m_highDetailImage.isNull() ? m_loadedImage : m_highDetailImage;
    }
    bool originalAvailable() const { return m_originalAvailable; }
    bool loadingOriginal() const { return m_loadingOriginal; }
    const PhotoZoom &zoom() const { return m_zoom; }
    bool pinching() const { return m_magnifyStart.has_value(); }
    bool dragging() const { return m_dragStart.has_value(); }
    ViewSize viewportSize() const { return m_viewportSize; }

    // ---- life ----
    void appear();
    // Store or window state changed: the photo, its folder or the drawing flag may be other now.
    void settle();

    // ---- stepping and keys ----
    void move(int step);
    bool canMove(int step) const;
    // A key of the viewer's set with its modifiers (Qt keys; Option is Alt); true when handled.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    QSet<int> keys() const;
    // The viewer's keys are live.
    bool keyboardEnabled() const { return !m_editingFaceID && !m_showMetadata; }
    void requestKeyboardFocus();

    // ---- zoom and pan ----
    void changeZoom(double scale);
    void zoomIn() { changeZoom(m_zoom.scale * zoomStep); }
    void zoomOut() { changeZoom(m_zoom.scale / zoomStep); }
    void fitZoom();
    // A pinch's magnification since it began, about a point of the photo area given in unit coordinates.
    void pinchChanged(double magnification, ViewPoint unitAnchor);
    void pinchEnded();
    void dragChanged(ViewSize translation);
    void dragEnded();
    bool scrollPans() const;
    // A wheel or touchpad step; `precise` deltas are points, others lines.
    void scroll(ViewSize delta, bool precise);
    void setViewportSize(ViewSize size);

    // ---- faces ----
    // The pointer at a point of the photo area, or gone from it.
    void hover(const std::optional<ViewPoint> &point);
    void focusFace(const std::optional<QString> &faceID);
    void openNaming(const QString &faceID);
    void namingClosed();
    void answerSuggestion(const Face &face, bool accept);
    bool canAnswer(const Face &face) const;
    void ignoreUnknownFaces();
    void toggleDrawing();
    void drawnBox(const QList<double> &box);
    void manualFaceSaved(const QString &faceID);
    void manualSelectionClosed();
    void openMetadata();
    void metadataClosed();
    void setShowRename(bool shown);
    bool showRename() const { return m_showRename; }

    // ---- written by the loader ----
    void setLoadedImage(const QImage &image);
    void setHighDetailImage(const QImage &image);
    void setOriginalAvailable(bool available);
    void setLoadingOriginal(bool loading);

Q_SIGNALS:
    // Anything shown may have changed.
    void changed();
    void keyboardFocusRequested();

private:
    void setDrawing(bool drawing);
    void photoChanged();
    void handOff();
    void writeMenuPhotos();
    void notify();

    Store &m_store;
    Images &m_images;
    PhotoPreviewInputs m_inputs;
    bool m_shown = false;

    std::optional<QString> m_currentPhotoID;
    std::optional<QString> m_selectedFaceID;
    std::optional<QString> m_hoveredFaceID;
    std::optional<QString> m_editingFaceID;
    std::optional<QString> m_keyboardFaceID;
    qint64 m_keyboardFocusToken = 0;
    bool m_restoreKeyboardFocus = false;
    std::optional<QString> m_focusedFaceID;
    bool m_showMetadata = false;
    bool m_drawingModalFace = false;
    std::optional<QList<double>> m_manualSelection;
    bool m_showRename = false;
    QImage m_loadedImage;
    bool m_originalAvailable = false;
    bool m_loadingOriginal = false;
    PhotoZoom m_zoom;
    std::optional<PhotoZoom> m_magnifyStart;
    std::optional<PhotoZoom> m_dragStart;
    QImage m_highDetailImage;
    ViewSize m_viewportSize;

    // What the reactions saw last.
    QString m_seenPhotoID;
    bool m_seenDrawing = false;
    std::optional<QString> m_seenFocused;
    std::optional<QString> m_seenEditing;
    bool m_settling = false;

    // The menu's photo list as the viewer found it, and the list it wrote.
    std::optional<QStringList> m_menuPhotosBefore;
    QStringList m_menuPhotosWritten;
};
