#include "viewer/PhotoPreviewModel.h"

#include "kit/PhotoKeyboard.h"
#include "model/CanonicalText.h"
#include "store/BackendProtocol.h"
#include "store/Images.h"
#include "store/PerformanceTrace.h"
#include "store/Store.h"
#include "viewer/FaceLabelRules.h"
#include "viewer/PreviewKeyRules.h"

#include <QTimer>
#include <algorithm>

namespace {

std::optional<PreviewFaceDrawing::WindowFlag> windowDrawingFlag(const PhotoPreviewInputs &inputs)
{
    if (!inputs.inlineControls)
        return std::nullopt;
    return PreviewFaceDrawing::WindowFlag{inputs.inlineControls->drawingFace,
                                          inputs.inlineControls->setDrawingFace};
}

} // namespace

PhotoPreviewModel::PhotoPreviewModel(Store &store, Images &images, PhotoPreviewInputs inputs, QObject *parent)
    : QObject(parent), m_store(store), m_images(images), m_inputs(std::move(inputs)),
      m_navigation(m_inputs.originalPhoto, m_inputs.navigationPhotos), m_drawing(windowDrawingFlag(m_inputs)),
      m_menuPhotos(store)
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

ViewSize PhotoPreviewModel::pictureSize() const
{
    const Photo shown = photo();
    return {double(shown.width), double(shown.height)};
}

bool PhotoPreviewModel::rootOnline() const
{
    const Root *root = m_store.index().roots.find(photo().root);
    return root && root->online;
}

bool PhotoPreviewModel::usableOriginal() const
{
    return rootOnline() && m_pictures.originalAvailable && !photo().needsReview.value_or(false);
}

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
    m_shown = true;
    m_faces.select(m_inputs.initialFaceID);
    m_seenPhotoID = photo().id;
    m_seenDrawing = drawingFace();
    m_faces.startWatching();
    requestKeyboardFocus();
    m_store.checkUnavailablePhoto(photo());
    m_menuPhotos.write(photo().id);
    notify();
}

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

void PhotoPreviewModel::photoChanged()
{
    m_zoomPan.reset();
    m_pictures = {.loaded = m_images.cached(photo().thumb, thumbnailSize).value_or(QImage())};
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
    if (isInline() && m_inputs.inlineControls->showPhoto)
        m_inputs.inlineControls->showPhoto(*target);
    notify();
}

QSet<int> PhotoPreviewModel::keys() const
{
    return PreviewKeyRules::keys(isInline());
}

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
        setDrawing(false);
        return true;
    case PreviewKeyAction::Kind::close:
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

bool PhotoPreviewModel::walkFaces(int step)
{
    // Only the faces the fitted photo shows are reached; one off screen brings the whole photo back.
    const ViewRect fit = fitRect();
    QList<Face> candidates;
    for (const Face &face : photoFaces())
        if (!FaceLayout::faceRect(face.box, fit).isEmpty())
            candidates.append(face);
    if (candidates.isEmpty())
        return false;
    const std::optional<QString> current = m_faces.walkStart();
    qsizetype position = -1;
    for (qsizetype i = 0; current && i < candidates.size(); ++i)
        if (CanonicalText::equal(candidates[i].id, *current))
            position = i;
    const Face &face = candidates[PreviewKeyRules::walked(candidates.size(), position, step)];
    if (!m_zoomPan.shows(faceRect(face)))
        m_zoomPan.unzoom();
    m_faces.reach(face.id);
    notify();
    return true;
}

bool PhotoPreviewModel::nameReachedFace()
{
    const std::optional<QString> &reached = m_faces.keyboard();
    if (!reached)
        return false;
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
        ++m_keyboardFocusToken;
        Q_EMIT keyboardFocusRequested();
        Q_EMIT changed();
    });
}

void PhotoPreviewModel::changeZoom(double scale)
{
    m_faces.handOff();
    m_zoomPan.zoomTo(scale, pictureSize());
    notify();
}

void PhotoPreviewModel::fitZoom()
{
    m_faces.handOff();
    m_zoomPan.reset();
    notify();
}

void PhotoPreviewModel::pinchChanged(double magnification, ViewPoint unitAnchor)
{
    if (drawingFace() || m_faces.editing())
        return;
    if (!m_zoomPan.pinching())
        m_faces.handOff();
    m_zoomPan.pinch(magnification, unitAnchor, pictureSize());
    notify();
}

void PhotoPreviewModel::pinchEnded()
{
    m_zoomPan.endPinch();
    notify();
}

void PhotoPreviewModel::dragChanged(ViewSize translation)
{
    if (!m_zoomPan.magnified() || drawingFace() || m_faces.editing() || m_zoomPan.pinching())
        return;
    if (!m_zoomPan.dragging())
        m_faces.handOff();
    m_zoomPan.drag(translation, pictureSize());
    notify();
}

void PhotoPreviewModel::dragEnded()
{
    m_zoomPan.endDrag();
    notify();
}

bool PhotoPreviewModel::scrollPans() const
{
    return m_zoomPan.magnified() && !drawingFace() && !m_faces.editing();
}

void PhotoPreviewModel::scroll(ViewSize delta, bool precise)
{
    if (!scrollPans())
        return;
    m_faces.handOff();
    m_zoomPan.scroll(delta, precise, pictureSize());
    notify();
}

void PhotoPreviewModel::setViewportSize(ViewSize size)
{
    if (m_zoomPan.setViewportSize(size, pictureSize()))
        notify();
}

void PhotoPreviewModel::hover(const std::optional<ViewPoint> &point)
{
    if (!point) {
        if (m_faces.hovered()) {
            m_faces.hover(std::nullopt);
            notify();
        }
        return;
    }
    if (m_faces.editing() || drawingFace() || m_zoomPan.pinching() || m_zoomPan.dragging())
        return;
    const ViewRect area = overlayArea();
    const std::optional<QString> &hovered = m_faces.hovered();
    QList<FaceRegion> regions;
    bool suggested = false;
    for (const Face &face : photoFaces()) {
        const ViewRect rect = faceRect(face);
        regions.append({face.id, {rect.x - area.x, rect.y - area.y, rect.width, rect.height}});
        if (hovered && CanonicalText::equal(*hovered, face.id) && !suggested)
            suggested = face.suggestedPerson.has_value();
    }
    const auto target = FaceLayout::hoverTarget({point->x - area.x, point->y - area.y}, regions, hovered,
                                                {area.width, area.height}, suggested);
    if (target == hovered)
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

void PhotoPreviewModel::setDrawing(bool drawing)
{
    m_drawing.set(drawing);
    notify();
}

void PhotoPreviewModel::toggleDrawing()
{
    if (photo().needsReview.value_or(false) || m_pictures.loaded.isNull() || busy())
        return;
    m_faces.drawingToggled();
    setDrawing(!drawingFace());
}

void PhotoPreviewModel::drawnBox(const QList<double> &box)
{
    if (!drawingFace())
        return;
    setDrawing(false);
    m_drawing.keepDrawnBox(box);
    notify();
}

void PhotoPreviewModel::manualFaceSaved(const QString &faceID)
{
    m_faces.selectSaved(faceID);
    notify();
}

void PhotoPreviewModel::manualSelectionClosed()
{
    m_drawing.dropDrawnBox();
    notify();
}

void PhotoPreviewModel::openMetadata()
{
    if (!rootOnline() || !m_pictures.originalAvailable || busy())
        return;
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

void PhotoPreviewModel::setShowRename(bool shown)
{
    m_showRename = shown;
    notify();
}

void PhotoPreviewModel::setLoadedImage(const QImage &image)
{
    m_pictures.loaded = image;
    Q_EMIT changed();
}

void PhotoPreviewModel::setHighDetailImage(const QImage &image)
{
    m_pictures.detail = image;
    Q_EMIT changed();
}

void PhotoPreviewModel::setOriginalAvailable(bool available)
{
    m_pictures.originalAvailable = available;
    // The detail load and the controls read it.
    Q_EMIT changed();
}

void PhotoPreviewModel::setLoadingOriginal(bool loading)
{
    m_pictures.loadingOriginal = loading;
    Q_EMIT changed();
}
