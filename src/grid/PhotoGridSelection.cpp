/*
 * Applies one user action at a time to a state owned by the caller, which must outlive this
 * object. Clicks, checks, key moves and finished bands set the checks and the anchor themselves
 * and go through selectPhoto for the focused photo. A band runs from beginOrUpdatePhotoRectangle
 * through any number of updates to endPhotoRectangle, with the drag fields of the state holding it
 * together in between.
 */
#include "grid/PhotoGridSelection.h"

#include "kit/PhotoKeyboard.h"
#include "model/PhotoSelectionRules.h"
#include "store/PerformanceTrace.h"

#include <algorithm>
#include <cmath>

int PhotoGridSelection::keyColumns(double gridWidth, double cardSize)
{
    // The layout's formula with its padding and spacing written out: width 800 and size 160 give
    // 4. Unlike the layout, too narrow a grid yields 0 or -1 here, which movePhoto handles
    // separately.
    const double n = std::floor((gridWidth - 32 + 18) / (cardSize + 18));
    if (!std::isfinite(n))
        return 0;
    return int(std::clamp(n, -1.0, 100000.0));
}

void PhotoGridSelection::trace()
{
    PerformanceTrace::record(QStringLiteral("select-photo"));
}

void PhotoGridSelection::selectPhoto(const QString &id)
{
    trace();
    bumpFocus();
    m_state.selectedPhotoID = id;
}

void PhotoGridSelection::clickPhoto(const QStringList &shown, const QString &id,
                                    Qt::KeyboardModifiers modifiers)
{
    const bool extend = modifiers.testFlag(PhotoKeys::shift);
    const bool toggle = modifiers.testFlag(PhotoKeys::command);
    // Without an anchor, a range starts from the focused photo.
    const std::optional<QString> anchor =
        m_state.selectionAnchor ? m_state.selectionAnchor : m_state.selectedPhotoID;
    m_state.checkedPhotos =
        PhotoSelectionRules::click(shown, m_state.checkedPhotos, anchor, id, extend, toggle);
    // A Shift click keeps an existing anchor, so several in a row are measured from the same
    // photo. Other clicks, and a Shift click that found no anchor, move it to the clicked photo.
    if (!(extend && m_state.selectionAnchor))
        m_state.selectionAnchor = id;
    selectPhoto(id);
}

void PhotoGridSelection::checkPhoto(const QString &id, bool checked)
{
    if (checked)
        m_state.checkedPhotos.insert(id);
    else
        m_state.checkedPhotos.remove(id);
    // Unchecking a photo also focuses it and makes it the anchor.
    m_state.selectionAnchor = id;
    selectPhoto(id);
}

void PhotoGridSelection::clearPhotoSelection()
{
    m_state.checkedPhotos.clear();
    m_state.selectedPhotoID.reset();
    m_state.selectionAnchor.reset();
    bumpFocus();
}

void PhotoGridSelection::selectAllPhotos(const QStringList &shown)
{
    m_state.checkedPhotos = QSet<QString>(shown.cbegin(), shown.cend());
    bumpFocus();
    // An existing focus and anchor are kept, so selecting everything does not move the user's
    // place; only missing ones are filled in.
    if (!m_state.selectedPhotoID && !shown.isEmpty())
        m_state.selectedPhotoID = shown.first();
    if (!m_state.selectionAnchor)
        m_state.selectionAnchor = m_state.selectedPhotoID;
}

bool PhotoGridSelection::handleGridKey(const QStringList &shown, int key, Qt::KeyboardModifiers modifiers,
                                       double gridWidth, double cardSize)
{
    // Comes first, so that arrows and Escape with these modifiers go on to the menus. Command is
    // sorted out before the switch for the same reason: Command with an arrow is not a move.
    if (modifiers & (PhotoKeys::control | PhotoKeys::option))
        return false;
    if (modifiers.testFlag(PhotoKeys::command)) {
        if (key != Qt::Key_A)
            return false;
        selectAllPhotos(shown);
        return true;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        movePhoto(shown, key, modifiers.testFlag(PhotoKeys::shift), gridWidth, cardSize);
        return true;
    case Qt::Key_Escape:
        clearPhotoSelection();
        return true;
    default:
        return false;
    }
}

void PhotoGridSelection::movePhoto(const QStringList &shown, int key, bool extending, double gridWidth,
                                   double cardSize)
{
    if (shown.isEmpty())
        return;
    const int columns = keyColumns(gridWidth, cardSize);
    qsizetype step = 0;
    // With no usable column count, Up acts like Left and Down like Right.
    if (columns < 1) {
        step = (key == Qt::Key_Left || key == Qt::Key_Up) ? -1 : 1;
    } else {
        switch (key) {
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Down:
            step = columns;
            break;
        case Qt::Key_Up:
            step = -columns;
            break;
        default:
            break;
        }
    }
    const qsizetype current = m_state.selectedPhotoID ? shown.indexOf(*m_state.selectedPhotoID) : -1;
    // With no focused photo, or one no longer in the list, the move lands on the first photo
    // whatever the key. Otherwise it stops at the ends: in 4 columns with 10 photos, Down from
    // index 7 aims at 11 and lands on 9.
    const qsizetype target = current < 0 ? 0 : std::clamp<qsizetype>(current + step, 0, shown.size() - 1);
    const QString &targetID = shown[target];
    if (extending) {
        // Read before selectPhoto replaces the focused photo, so the range starts where the user
        // was.
        if (!m_state.selectionAnchor)
            m_state.selectionAnchor = m_state.selectedPhotoID ? m_state.selectedPhotoID : targetID;
        m_state.checkedPhotos = PhotoSelectionRules::range(shown, m_state.selectionAnchor, targetID);
    } else {
        m_state.checkedPhotos = {targetID};
        m_state.selectionAnchor = targetID;
    }
    selectPhoto(targetID);
}

std::optional<ViewRect> PhotoGridSelection::selectionRectangle() const
{
    if (!m_state.dragStart || !m_state.dragEnd)
        return std::nullopt;
    const ViewPoint a = *m_state.dragStart;
    const ViewPoint b = *m_state.dragEnd;
    // The drag may run in any direction: from (50, 80) to (20, 30) gives origin (20, 30), width 30
    // and height 50.
    return ViewRect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool PhotoGridSelection::beginOrUpdatePhotoRectangle(ViewPoint start, ViewPoint current,
                                                     const PhotoCardFrames &frames,
                                                     Qt::KeyboardModifiers modifiers)
{
    // Only the call that opens the band fixes its start and modifiers; letting go of Shift halfway
    // changes nothing.
    if (!m_state.dragStart) {
        if (frames.anyContains(start))
            return false;
        m_state.dragStart = start;
        // Each update works from this copy of the checks and not from the previous update's
        // result.
        m_state.dragBase = m_state.checkedPhotos;
        m_state.dragExtend = modifiers.testFlag(PhotoKeys::shift);
        m_state.dragToggle = modifiers.testFlag(PhotoKeys::command);
    }
    updatePhotoRectangle(current, frames);
    return true;
}

void PhotoGridSelection::updatePhotoRectangle(ViewPoint point, const PhotoCardFrames &frames)
{
    m_state.dragEnd = point;
    const std::optional<ViewRect> band = selectionRectangle();
    // Without a start there is no band, and the checks stay as they are.
    if (!band)
        return;
    m_state.checkedPhotos = PhotoSelectionRules::rectangle(*band, frames.meeting(*band), m_state.dragBase,
                                                           m_state.dragExtend, m_state.dragToggle);
}

void PhotoGridSelection::endPhotoRectangle(const QStringList &shown, const PhotoCardFrames &frames)
{
    if (!m_state.dragStart)
        return;
    // Searched from the end, so the last checked photo that has a frame gets the focus, while the
    // loop below anchors at the first checked one. With photos 2, 3 and 6 checked, focus goes to 6
    // and the anchor to 2, and Shift with Right then ranges from 2 to 7.
    for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
        if (m_state.checkedPhotos.contains(*it) && frames.contains(*it)) {
            selectPhoto(*it);
            break;
        }
    }
    for (const QString &id : shown) {
        if (m_state.checkedPhotos.contains(id)) {
            m_state.selectionAnchor = id;
            break;
        }
    }
    m_state.dragStart.reset();
    m_state.dragEnd.reset();
    m_state.dragBase.clear();
    // Needed for a band that checked nothing, where selectPhoto was not called.
    bumpFocus();
}
