#include "viewer/PhotoPreviewModel.h"

#include "kit/PhotoKeyboard.h"
#include "model/CanonicalText.h"
#include "store/Images.h"
#include "store/PerformanceTrace.h"
#include "store/Store.h"

#include <QTimer>
#include <algorithm>

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool sameID(const std::optional<QString> &a, const QString &b)
{
    return a && CanonicalText::equal(*a, b);
}

} // namespace

PhotoPreviewModel::PhotoPreviewModel(Store &store, Images &images, PhotoPreviewInputs inputs, QObject *parent)
    : QObject(parent), m_store(store), m_images(images), m_inputs(std::move(inputs))
{
    connect(&m_store, &Store::dataChanged, this, &PhotoPreviewModel::settle);
    connect(&m_store, &Store::busyChanged, this, &PhotoPreviewModel::changed);
    connect(&m_store, &Store::pendingDecisionIDsChanged, this, &PhotoPreviewModel::changed);
}

PhotoPreviewModel::~PhotoPreviewModel()
{
    // A list built by anyone else is another list object, even with the same ids: only the viewer's
    // own is taken back.
    if (m_menuPhotosBefore && m_store.menuPhotoIDs().isSharedWith(m_menuPhotosWritten))
        m_store.setMenuPhotoIDs(*m_menuPhotosBefore);
}

// ---- derived ----

Photo PhotoPreviewModel::photo() const
{
    const QString key = m_currentPhotoID.value_or(m_inputs.originalPhoto.id);
    if (const Photo *catalogued = m_store.index().photos.find(key))
        return *catalogued;
    if (m_currentPhotoID) {
        for (const Photo &listed : m_inputs.navigationPhotos)
            if (CanonicalText::equal(listed.id, *m_currentPhotoID))
                return listed;
    }
    return m_inputs.originalPhoto;
}

bool PhotoPreviewModel::rootOnline() const
{
    const Root *root = m_store.index().roots.find(photo().root);
    return root && root->online;
}

bool PhotoPreviewModel::usableOriginal() const
{
    return rootOnline() && m_originalAvailable && !photo().needsReview.value_or(false);
}

ViewRect PhotoPreviewModel::fitRect() const
{
    const Photo shown = photo();
    return FaceLayout::imageRect(double(shown.width), double(shown.height), m_viewportSize);
}

ViewRect PhotoPreviewModel::overlayArea() const
{
    const ViewRect bounds{0, 0, m_viewportSize.width, m_viewportSize.height};
    if (!isInline())
        return bounds;
    const ViewRect visible = zoomedRect().intersected(bounds);
    return visible.isNull() ? ViewRect::zero() : visible;
}

QList<Face> PhotoPreviewModel::photoFaces() const
{
    QList<Face> shown;
    const QList<Face> *faces = m_store.index().faceTables().photoFaces().find(photo().id);
    if (!faces)
        return shown;
    for (const Face &face : *faces) {
        if (face.ignored == 0 || sameID(m_selectedFaceID, face.id) || sameID(m_editingFaceID, face.id))
            shown.append(face);
    }
    return shown;
}

int PhotoPreviewModel::unknownCount() const
{
    const QList<Face> *faces = m_store.index().faceTables().photoFaces().find(photo().id);
    if (!faces)
        return 0;
    return int(std::count_if(faces->begin(), faces->end(),
                             [](const Face &face) { return face.confirmed == 0 && face.ignored == 0; }));
}

std::optional<QString> PhotoPreviewModel::activeFaceID() const
{
    for (const auto *candidate :
         {&m_editingFaceID, &m_keyboardFaceID, &m_hoveredFaceID, &m_focusedFaceID, &m_selectedFaceID})
        if (*candidate)
            return *candidate;
    return std::nullopt;
}

QString PhotoPreviewModel::name(const Face &face) const
{
    static const QString unnamed = QStringLiteral("Указать имя");
    if (face.ignored == 1)
        return face.isNotPerson.value_or(false) ? QStringLiteral("Это не человек")
                                                : QStringLiteral("Не распознавать");
    const auto &people = m_store.index().people;
    if (face.confirmed != 0) {
        const Person *person = people.find(face.person);
        return person && !person->name.isEmpty() ? person->name : unnamed;
    }
    if (face.suggestedPerson) {
        if (const Person *person = people.find(*face.suggestedPerson))
            return QStringLiteral("Это ") + person->name + u'?';
    }
    return unnamed;
}

QString PhotoPreviewModel::imageKey() const
{
    const Photo shown = photo();
    return QStringList{shown.id, shown.path, shown.stamp, flag(rootOnline()),
                       flag(shown.needsReview.value_or(false))}
        .join(u':');
}

QString PhotoPreviewModel::detailKey() const
{
    return imageKey() + u':' + flag(m_zoom.scale > detailZoom) + u':' + flag(usableOriginal());
}

bool PhotoPreviewModel::drawingFace() const
{
    if (isInline())
        return m_inputs.inlineControls->drawingFace && m_inputs.inlineControls->drawingFace();
    return m_drawingModalFace;
}

bool PhotoPreviewModel::busy() const
{
    return m_store.busy();
}

// ---- life ----

void PhotoPreviewModel::appear()
{
    if (m_shown)
        return;
    PerformanceTrace::record(QStringLiteral("preview-visible"));
    m_shown = true;
    m_selectedFaceID = m_inputs.initialFaceID;
    m_seenPhotoID = photo().id;
    m_seenDrawing = drawingFace();
    m_seenFocused = m_focusedFaceID;
    m_seenEditing = m_editingFaceID;
    requestKeyboardFocus();
    m_store.checkUnavailablePhoto(photo());
    writeMenuPhotos();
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
            if (drawing) {
                m_editingFaceID.reset();
                m_hoveredFaceID.reset();
                m_focusedFaceID.reset();
                m_keyboardFaceID.reset();
            }
            ran = true;
        }
        if (m_focusedFaceID != m_seenFocused) {
            m_seenFocused = m_focusedFaceID;
            if (m_focusedFaceID) {
                m_hoveredFaceID.reset();
                m_keyboardFaceID.reset();
            }
            ran = true;
        }
        if (m_editingFaceID != m_seenEditing) {
            m_seenEditing = m_editingFaceID;
            if (!m_editingFaceID) {
                m_hoveredFaceID.reset();
                if (m_restoreKeyboardFocus) {
                    m_restoreKeyboardFocus = false;
                    requestKeyboardFocus();
                }
            }
            ran = true;
        }
        if (!ran)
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
    m_zoom = {};
    m_magnifyStart.reset();
    m_dragStart.reset();
    m_highDetailImage = QImage();
    m_loadedImage = m_images.cached(photo().thumb, thumbnailSize).value_or(QImage());
    m_originalAvailable = false;
    m_loadingOriginal = false;
    m_selectedFaceID.reset();
    m_hoveredFaceID.reset();
    m_editingFaceID.reset();
    m_focusedFaceID.reset();
    m_keyboardFaceID.reset();
    m_seenFocused.reset();
    m_seenEditing.reset();
    m_store.checkUnavailablePhoto(photo());
    writeMenuPhotos();
}

void PhotoPreviewModel::writeMenuPhotos()
{
    if (!m_menuPhotosBefore)
        m_menuPhotosBefore = m_store.menuPhotoIDs();
    m_menuPhotosWritten = QStringList{photo().id};
    m_store.setMenuPhotoIDs(m_menuPhotosWritten);
}

// ---- stepping and keys ----

namespace {

qsizetype positionOf(const QList<Photo> &photos, const QString &id)
{
    for (qsizetype i = 0; i < photos.size(); ++i)
        if (CanonicalText::equal(photos[i].id, id))
            return i;
    return -1;
}

} // namespace

bool PhotoPreviewModel::canMove(int step) const
{
    const qsizetype i = positionOf(m_inputs.navigationPhotos, photo().id);
    if (i < 0)
        return false;
    const qsizetype target = i + step;
    return target >= 0 && target < m_inputs.navigationPhotos.size();
}

void PhotoPreviewModel::move(int step)
{
    if (!canMove(step))
        return;
    const Photo target = m_inputs.navigationPhotos[positionOf(m_inputs.navigationPhotos, photo().id) + step];
    m_currentPhotoID = target.id;
    if (isInline() && m_inputs.inlineControls->showPhoto)
        m_inputs.inlineControls->showPhoto(target);
    notify();
}

QSet<int> PhotoPreviewModel::keys() const
{
    if (isInline())
        return {Qt::Key_Return, Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Escape};
    return {Qt::Key_Return, Qt::Key_Left, Qt::Key_Right};
}

bool PhotoPreviewModel::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (PhotoKeys::control | PhotoKeys::command))
        return false;
    if (modifiers & PhotoKeys::option) {
        if (key != Qt::Key_Left && key != Qt::Key_Right)
            return false;
        if (drawingFace() || busy())
            return false;
        const ViewRect fit = fitRect();
        QList<Face> candidates;
        for (const Face &face : photoFaces())
            if (!FaceLayout::faceRect(face.box, fit).isEmpty())
                candidates.append(face);
        if (candidates.isEmpty())
            return false;
        const std::optional<QString> current = m_keyboardFaceID  ? m_keyboardFaceID
                                               : m_focusedFaceID ? m_focusedFaceID
                                                                 : m_selectedFaceID;
        const qsizetype n = candidates.size();
        qsizetype position = -1;
        for (qsizetype i = 0; current && i < n; ++i)
            if (CanonicalText::equal(candidates[i].id, *current))
                position = i;
        const int step = key == Qt::Key_Left ? -1 : 1;
        const qsizetype chosen = position >= 0 ? (position + step + n) % n : (step < 0 ? n - 1 : 0);
        const Face &face = candidates[chosen];
        const ViewRect area{0, 0, m_viewportSize.width, m_viewportSize.height};
        if (!FaceLayout::faceRect(face.box, zoomedRect()).intersects(area))
            m_zoom = {};
        m_keyboardFaceID = face.id;
        m_selectedFaceID = face.id;
        m_hoveredFaceID.reset();
        notify();
        return true;
    }
    if (key == Qt::Key_Return) {
        if (busy() || drawingFace() || !m_keyboardFaceID)
            return false;
        const QList<Face> faces = photoFaces();
        if (std::none_of(faces.begin(), faces.end(),
                         [&](const Face &face) { return sameID(m_keyboardFaceID, face.id); }))
            return false;
        const QString id = *m_keyboardFaceID;
        m_restoreKeyboardFocus = true;
        m_selectedFaceID = id;
        m_hoveredFaceID.reset();
        m_keyboardFaceID.reset();
        m_editingFaceID = id;
        notify();
        return true;
    }
    if (key == Qt::Key_Escape && isInline()) {
        if (drawingFace()) {
            setDrawing(false);
        } else if (m_inputs.inlineControls->close) {
            m_inputs.inlineControls->close();
        }
        return true;
    }
    if (drawingFace())
        return false;
    if (const auto code = PhotoKeyboardRules::designKeyCode(key))
        PerformanceTrace::record(QStringLiteral("arrow-") + QString::number(*code));
    move(key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1);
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

// ---- zoom and pan ----

void PhotoPreviewModel::handOff()
{
    if (!m_selectedFaceID)
        m_selectedFaceID = m_hoveredFaceID;
    m_hoveredFaceID.reset();
}

void PhotoPreviewModel::changeZoom(double scale)
{
    handOff();
    const ViewPoint anchor{m_viewportSize.width * 0.5, m_viewportSize.height * 0.5};
    m_zoom = m_zoom.zoomed(scale, anchor, fitRect(), m_viewportSize);
    notify();
}

void PhotoPreviewModel::fitZoom()
{
    handOff();
    m_zoom = {};
    m_magnifyStart.reset();
    m_dragStart.reset();
    notify();
}

void PhotoPreviewModel::pinchChanged(double magnification, ViewPoint unitAnchor)
{
    if (drawingFace() || m_editingFaceID)
        return;
    if (!m_magnifyStart) {
        m_magnifyStart = m_zoom;
        handOff();
    }
    const ViewPoint anchor{unitAnchor.x * m_viewportSize.width, unitAnchor.y * m_viewportSize.height};
    m_zoom = m_magnifyStart->zoomed(magnification * m_magnifyStart->scale, anchor, fitRect(), m_viewportSize);
    notify();
}

void PhotoPreviewModel::pinchEnded()
{
    m_magnifyStart.reset();
    notify();
}

void PhotoPreviewModel::dragChanged(ViewSize translation)
{
    if (!(m_zoom.scale > 1) || drawingFace() || m_editingFaceID || m_magnifyStart)
        return;
    if (!m_dragStart) {
        m_dragStart = m_zoom;
        handOff();
    }
    m_zoom = m_dragStart->moved(translation, fitRect(), m_viewportSize);
    notify();
}

void PhotoPreviewModel::dragEnded()
{
    m_dragStart.reset();
    notify();
}

bool PhotoPreviewModel::scrollPans() const
{
    return m_zoom.scale > 1 && !drawingFace() && !m_editingFaceID;
}

void PhotoPreviewModel::scroll(ViewSize delta, bool precise)
{
    if (!scrollPans())
        return;
    const double factor = precise ? 1 : lineScrollFactor;
    handOff();
    m_zoom = m_zoom.moved({delta.width * factor, delta.height * factor}, fitRect(), m_viewportSize);
    notify();
}

void PhotoPreviewModel::setViewportSize(ViewSize size)
{
    if (size == m_viewportSize)
        return;
    m_viewportSize = size;
    m_zoom = m_zoom.clamped(fitRect(), size);
    notify();
}

// ---- faces ----

void PhotoPreviewModel::hover(const std::optional<ViewPoint> &point)
{
    if (!point) {
        if (m_hoveredFaceID) {
            m_hoveredFaceID.reset();
            notify();
        }
        return;
    }
    if (m_editingFaceID || drawingFace() || m_magnifyStart || m_dragStart)
        return;
    const ViewRect area = overlayArea();
    QList<FaceRegion> regions;
    bool suggested = false;
    for (const Face &face : photoFaces()) {
        const ViewRect rect = faceRect(face);
        regions.append({face.id, {rect.x - area.x, rect.y - area.y, rect.width, rect.height}});
        if (sameID(m_hoveredFaceID, face.id) && !suggested)
            suggested = face.suggestedPerson.has_value();
    }
    const auto target = FaceLayout::hoverTarget({point->x - area.x, point->y - area.y}, regions,
                                                m_hoveredFaceID, {area.width, area.height}, suggested);
    if (target == m_hoveredFaceID)
        return;
    m_hoveredFaceID = target;
    notify();
}

void PhotoPreviewModel::focusFace(const std::optional<QString> &faceID)
{
    if (faceID == m_focusedFaceID)
        return;
    m_focusedFaceID = faceID;
    notify();
}

void PhotoPreviewModel::openNaming(const QString &faceID)
{
    m_selectedFaceID = faceID;
    m_hoveredFaceID.reset();
    m_keyboardFaceID.reset();
    m_editingFaceID = faceID;
    notify();
}

void PhotoPreviewModel::namingClosed()
{
    if (!m_editingFaceID)
        return;
    m_editingFaceID.reset();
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
    m_store.run({accept ? QStringLiteral("accept-suggestion") : QStringLiteral("reject-suggestion"), face.id,
                 *face.suggestedPerson});
}

void PhotoPreviewModel::ignoreUnknownFaces()
{
    if (busy() || drawingFace() || unknownCount() == 0)
        return;
    m_selectedFaceID.reset();
    m_hoveredFaceID.reset();
    m_editingFaceID.reset();
    m_store.run({QStringLiteral("ignore-unknown-photo"), photo().id});
    notify();
}

void PhotoPreviewModel::setDrawing(bool drawing)
{
    if (isInline()) {
        if (m_inputs.inlineControls->setDrawingFace)
            m_inputs.inlineControls->setDrawingFace(drawing);
    } else {
        m_drawingModalFace = drawing;
    }
    notify();
}

void PhotoPreviewModel::toggleDrawing()
{
    if (photo().needsReview.value_or(false) || m_loadedImage.isNull() || busy())
        return;
    m_editingFaceID.reset();
    m_hoveredFaceID.reset();
    setDrawing(!drawingFace());
}

void PhotoPreviewModel::drawnBox(const QList<double> &box)
{
    if (!drawingFace())
        return;
    setDrawing(false);
    m_manualSelection = box;
    notify();
}

void PhotoPreviewModel::manualFaceSaved(const QString &faceID)
{
    m_selectedFaceID = faceID;
    m_hoveredFaceID.reset();
    notify();
}

void PhotoPreviewModel::manualSelectionClosed()
{
    m_manualSelection.reset();
    notify();
}

void PhotoPreviewModel::openMetadata()
{
    if (!rootOnline() || !m_originalAvailable || busy())
        return;
    m_store.setMetadata(std::nullopt);
    m_showMetadata = true;
    m_store.run({QStringLiteral("metadata"), photo().id});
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

// ---- loader ----

void PhotoPreviewModel::setLoadedImage(const QImage &image)
{
    m_loadedImage = image;
    Q_EMIT changed();
}

void PhotoPreviewModel::setHighDetailImage(const QImage &image)
{
    m_highDetailImage = image;
    Q_EMIT changed();
}

void PhotoPreviewModel::setOriginalAvailable(bool available)
{
    m_originalAvailable = available;
    // The detail load and the controls read it.
    Q_EMIT changed();
}

void PhotoPreviewModel::setLoadingOriginal(bool loading)
{
    m_loadingOriginal = loading;
    Q_EMIT changed();
}
