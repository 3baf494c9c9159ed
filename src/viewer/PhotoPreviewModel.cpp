/*
 * Joins the store's index with the viewer's parts and turns user requests into a change of one
 * part or a store command. The shown photo is looked up again on each call, so its size, faces and
 * online state follow the store's latest data. Most requests end in notify(), which runs settle():
 * it compares the photo, drawing flag and face marks with what was seen last, runs the reactions
 * and then emits changed(). Until appear() has run, settle() only emits the signal.
 */
#include "viewer/PhotoPreviewModel.h"

#include "kit/PhotoKeyboard.h"
#include "model/CanonicalText.h"
#include "store/BackendProtocol.h"
#include "store/Images.h"
#include "store/PerformanceTrace.h"
#include "store/Store.h"
#include "viewer/FaceLabelRules.h"
#include "viewer/PreviewFaceTargets.h"
#include "viewer/PreviewKeyRules.h"

#include <QTimer>
#include <algorithm>

namespace {

// Without inline controls there is no window flag, and the drawing part keeps its own, which
// drawingModalFace() reports.
std::optional<PreviewFaceDrawing::WindowFlag> windowDrawingFlag(const PhotoPreviewInputs &inputs)
{
    if (!inputs.inlineControls)
        return std::nullopt;
    return PreviewFaceDrawing::WindowFlag{inputs.inlineControls->drawingFace,
                                          inputs.inlineControls->setDrawingFace};
}

} // namespace

// The callbacks given to the parts reach members constructed later, such as m_pictures, so they
// may run only once construction is done. New store data goes through settle() because the shown
// photo may be another one now; a change in busy or pending answers only needs a repaint.
PhotoPreviewModel::PhotoPreviewModel(Store &store, Images &images, PhotoPreviewInputs inputs, QObject *parent)
    : QObject(parent), m_store(store), m_images(images), m_inputs(std::move(inputs)),
      m_navigation(m_inputs.originalPhoto, m_inputs.navigationPhotos),
      m_drawingInput(
          windowDrawingFlag(m_inputs), m_faces,
          [this] { return !photo().needsReview.value_or(false) && !m_pictures.loaded().isNull() && !busy(); },
          [this] { notify(); }),
      m_zoomInput(
          m_faces, m_drawingInput.drawing(), [this] { return pictureSize(); }, [this] { notify(); }),
      m_pictures([this] { Q_EMIT changed(); }), m_menuPhotos(store)
{
    connect(&m_store, &Store::dataChanged, this, &PhotoPreviewModel::settle);
    connect(&m_store, &Store::busyChanged, this, &PhotoPreviewModel::changed);
    connect(&m_store, &Store::pendingDecisionIDsChanged, this, &PhotoPreviewModel::changed);
}

PhotoPreviewModel::~PhotoPreviewModel() = default;

Photo PhotoPreviewModel::photo() const
{
    return m_navigation.photo(m_store.index().photos);
}

// Taken from the photo's record, not from the loaded picture, so the layout stays the same while
// the thumbnail gives way to the original or the detail picture.
ViewSize PhotoPreviewModel::pictureSize() const
{
    const Photo shown = photo();
    return {double(shown.width), double(shown.height)};
}

// A root that is no longer in the index counts as offline.
bool PhotoPreviewModel::rootOnline() const
{
    const Root *root = m_store.index().roots.find(photo().root);
    return root && root->online;
}

bool PhotoPreviewModel::usableOriginal() const
{
    return rootOnline() && m_pictures.originalAvailable() && !photo().needsReview.value_or(false);
}

// In a sheet this is the whole viewport. Inline it is the visible part of the picture: with a
// viewport of 800 by 600 and the picture at (100, -50) sized 600 by 700, the result is (100, 0)
// sized 600 by 600.
ViewRect PhotoPreviewModel::overlayArea() const
{
    const ViewSize viewport = viewportSize();
    const ViewRect bounds{0, 0, viewport.width, viewport.height};
    if (!isInline())
        return bounds;
    const ViewRect visible = zoomedRect().intersected(bounds);
    return visible.isNull() ? ViewRect::zero() : visible;
}

QList<Face> PhotoPreviewModel::photoFaces() const
{
    QList<Face> shown;
    for (const Face &face : m_store.index().faceTables().photoFaces().value(photo().id)) {
        if (m_faces.lists(face))
            shown.append(face);
    }
    return shown;
}

// Counts over the photo's whole face group, so faces that photoFaces() leaves out are counted too.
int PhotoPreviewModel::unknownCount() const
{
    const FaceGroup faces = m_store.index().faceTables().photoFaces().value(photo().id);
    return int(std::count_if(faces.begin(), faces.end(), &FaceLabelRules::unknown));
}

QString PhotoPreviewModel::name(const Face &face) const
{
    return FaceLabelRules::label(face, m_store.index().people);
}

bool PhotoPreviewModel::busy() const
{
    return m_store.busy();
}

void PhotoPreviewModel::appear()
{
    if (m_shown)
        return;
    PerformanceTrace::record(QStringLiteral("preview-visible"));
    // Set before notify() at the end, which would otherwise only emit changed() without running
    // the reactions.
    m_shown = true;
    m_faces.select(m_inputs.initialFaceID);
    // The first photo and drawing flag are recorded as already seen. Otherwise the first settle()
    // would take them for a change, and photoChanged() would clear the face just selected. The
    // store check and the menu list that photoChanged() sees to are therefore done here.
    m_seenPhotoID = photo().id;
    m_seenDrawing = drawingFace();
    m_faces.startWatching();
    requestKeyboardFocus();
    m_store.checkUnavailablePhoto(photo());
    m_menuPhotos.write(photo().id);
    notify();
}

// Runs the reactions until a round finds nothing new, then emits changed() once. A call from
// inside a reaction only emits the signal, so the loop is never nested. A new photo without
// further effects takes two rounds: the first runs photoChanged(), the second finds everything as
// seen and leaves.
void PhotoPreviewModel::settle()
{
    if (!m_shown || m_settling) {
        Q_EMIT changed();
        return;
    }
    m_settling = true;
    // Reactions may change what the next one watches; a few rounds always settle.
    for (int round = 0; round < 8; ++round) {
        bool ran = false;
        const QString id = photo().id;
        if (id != m_seenPhotoID) {
            m_seenPhotoID = id;
            photoChanged();
            ran = true;
        }
        const bool drawing = drawingFace();
        if (drawing != m_seenDrawing) {
            m_seenDrawing = drawing;
            // Only switching drawing on has a reaction, but switching it off also asks for another
            // round.
            if (drawing)
                m_faces.drawingStarted();
            ran = true;
        }
        const PreviewFaceSelection::Reaction faces = m_faces.react();
        if (faces.takeKeyboardFocus)
            requestKeyboardFocus();
        if (!ran && !faces.ran)
            break;
    }
    m_settling = false;
    Q_EMIT changed();
}

void PhotoPreviewModel::notify()
{
    settle();
}

// Expects m_seenPhotoID to be updated already. Zoom, pictures and face marks belong to the old
// photo and are all dropped here; the new one starts from its cached thumbnail, or from a null
// image when none is cached.
void PhotoPreviewModel::photoChanged()
{
    m_zoomInput.zoomPan().reset();
    m_pictures.startOver(m_images.cached(photo().thumb, thumbnailSize).value_or(QImage()));
    m_faces.clear();
    m_store.checkUnavailablePhoto(photo());
    m_menuPhotos.write(photo().id);
}

bool PhotoPreviewModel::canMove(int step) const
{
    return m_navigation.canMove(step, m_store.index().photos);
}

void PhotoPreviewModel::move(int step)
{
    const std::optional<Photo> target = m_navigation.move(step, m_store.index().photos);
    if (!target)
        return;
    // Inline, the window is told of the new photo before the viewer's own reactions run.
    if (isInline() && m_inputs.inlineControls->showPhoto)
        m_inputs.inlineControls->showPhoto(*target);
    notify();
}

QSet<int> PhotoPreviewModel::keys() const
{
    return PreviewKeyRules::keys(isInline());
}

// The key rules decide from the state at this moment. A step counts as handled even when there is
// no photo to move to, while the two face actions report whether they found a face.
bool PhotoPreviewModel::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const PreviewKeyAction action = PreviewKeyRules::action(
        key, modifiers, {.inlineUse = isInline(), .drawing = drawingFace(), .busy = busy()});
    switch (action.kind) {
    case PreviewKeyAction::Kind::passOn:
        return false;
    case PreviewKeyAction::Kind::walkFaces:
        return walkFaces(action.step);
    case PreviewKeyAction::Kind::nameReachedFace:
        return nameReachedFace();
    case PreviewKeyAction::Kind::stopDrawing:
        m_drawingInput.stop();
        return true;
    case PreviewKeyAction::Kind::close:
        // The inline controls are read without a test, so the key rules must yield close only for
        // inline use.
        if (m_inputs.inlineControls->close)
            m_inputs.inlineControls->close();
        return true;
    case PreviewKeyAction::Kind::step:
        if (const auto code = PhotoKeyboardRules::designKeyCode(key))
            PerformanceTrace::record(QStringLiteral("arrow-") + QString::number(*code));
        move(action.step);
        return true;
    }
    return false;
}

// The next face is chosen in the fitted rectangle, not the zoomed one, starting from where the
// selection part says the walk stands. With no face to reach, the key is reported as not handled.
bool PhotoPreviewModel::walkFaces(int step)
{
    const std::optional<Face> face =
        PreviewFaceTargets::walked(photoFaces(), fitRect(), m_faces.walkStart(), step);
    if (!face)
        return false;
    // A face magnified out of sight brings the whole photo back.
    if (!m_zoomInput.zoomPan().shows(faceRect(*face)))
        m_zoomInput.zoomPan().unzoom();
    m_faces.reach(face->id);
    notify();
    return true;
}

bool PhotoPreviewModel::nameReachedFace()
{
    const std::optional<QString> &reached = m_faces.keyboard();
    if (!reached)
        return false;
    // The reached mark is only an ID, so the face is looked up among those listed now before
    // naming opens.
    const QList<Face> faces = photoFaces();
    if (std::none_of(faces.begin(), faces.end(),
                     [&](const Face &face) { return CanonicalText::equal(*reached, face.id); }))
        return false;
    m_faces.nameReachedFace();
    notify();
    return true;
}

void PhotoPreviewModel::requestKeyboardFocus()
{
    // After the current update, so a popover closing first gives up the focus.
    QTimer::singleShot(0, this, [this] {
        // The token rises before the signals go out, because the view hands it to its keyboard
        // when changed() makes it refresh.
        ++m_keyboardFocusToken;
        Q_EMIT keyboardFocusRequested();
        Q_EMIT changed();
    });
}

void PhotoPreviewModel::hover(const std::optional<ViewPoint> &point)
{
    // Leaving the area clears the hover in any state, whereas a point inside is ignored while
    // naming, drawing, pinching or dragging.
    if (!point) {
        if (m_faces.hovered()) {
            m_faces.hover(std::nullopt);
            notify();
        }
        return;
    }
    if (m_faces.editing() || drawingFace() || pinching() || dragging())
        return;
    const std::optional<QString> target =
        PreviewFaceTargets::hovered(photoFaces(), zoomedRect(), overlayArea(), *point, m_faces.hovered());
    // Pointer moves within the same face stop here, so they cause no settling or refresh.
    if (target == m_faces.hovered())
        return;
    m_faces.hover(target);
    notify();
}

void PhotoPreviewModel::focusFace(const std::optional<QString> &faceID)
{
    if (faceID == m_faces.focused())
        return;
    m_faces.focus(faceID);
    notify();
}

void PhotoPreviewModel::openNaming(const QString &faceID)
{
    m_faces.openNaming(faceID);
    notify();
}

// May be called when no naming is open; it then does nothing.
void PhotoPreviewModel::namingClosed()
{
    if (!m_faces.editing())
        return;
    m_faces.closeNaming();
    notify();
}

bool PhotoPreviewModel::canAnswer(const Face &face) const
{
    return !busy() && !m_store.pendingDecisionIDs().contains(face.id);
}

// Nothing in the model itself changes, so there is no notify(); the viewer follows through the
// store's signals connected in the constructor.
void PhotoPreviewModel::answerSuggestion(const Face &face, bool accept)
{
    if (!face.suggestedPerson || !canAnswer(face))
        return;
    m_store.run(
        {accept ? Command::acceptSuggestion : Command::rejectSuggestion, face.id, *face.suggestedPerson});
}

void PhotoPreviewModel::ignoreUnknownFaces()
{
    if (busy() || drawingFace() || unknownCount() == 0)
        return;
    m_faces.unknownFacesIgnored();
    m_store.run({Command::ignoreUnknownPhoto, photo().id});
    notify();
}

void PhotoPreviewModel::openMetadata()
{
    if (!rootOnline() || !m_pictures.originalAvailable() || busy())
        return;
    // Cleared before the sheet opens, so it does not start with the metadata of an earlier photo;
    // the command below asks for this photo's.
    m_store.setMetadata(std::nullopt);
    m_showMetadata = true;
    m_store.run({Command::metadata, photo().id});
    notify();
}

void PhotoPreviewModel::metadataClosed()
{
    m_showMetadata = false;
    notify();
}

// While the flag is set, keyboardEnabled() is false and the viewer's keys rest.
void PhotoPreviewModel::setShowRename(bool shown)
{
    m_showRename = shown;
    notify();
}
