#pragma once

#include "grid/PhotoCardFrames.h"
#include "model/ViewRect.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <Qt>
#include <optional>

// The photos section's selection as the grid changes it: the checked photos, the selected (focused)
// photo, the anchor of range selections, the focus token that gives the grid's keys the focus again,
// and the rubber band in progress. A plain value: the grid's controller copies it out of the window's
// state, applies one user action and writes the fields back as one change.
struct PhotoGridSelectionState
{
    QSet<QString> checkedPhotos = {};
    std::optional<QString> selectedPhotoID = {};
    std::optional<QString> selectionAnchor = {};
    qint64 gridFocusToken = 0;
    std::optional<ViewPoint> dragStart = {};
    std::optional<ViewPoint> dragEnd = {};
    QSet<QString> dragBase = {};
    bool dragExtend = false;
    bool dragToggle = false;

    friend bool operator==(const PhotoGridSelectionState &, const PhotoGridSelectionState &) = default;
};

// The selecting actions of the grid. `shown` is always the shown photo ids in display order; the
// modifiers are Qt's, with Ctrl standing for the design's Command and Meta for its Control.
// Every selecting action records "select-photo" in the performance trace.
class PhotoGridSelection
{
public:
    explicit PhotoGridSelection(PhotoGridSelectionState &state) : m_state(state) {}

    // The grid's column count for key movement (the same number the layout computes).
    static int keyColumns(double gridWidth, double cardSize);

    void selectPhoto(const QString &id);
    void clickPhoto(const QStringList &shown, const QString &id, Qt::KeyboardModifiers modifiers);
    void checkPhoto(const QString &id, bool checked);
    void clearPhotoSelection();
    void selectAllPhotos(const QStringList &shown);
    // One key of the grid (Qt key code); true when handled, false to let it go on to the menus.
    bool handleGridKey(const QStringList &shown, int key, Qt::KeyboardModifiers modifiers, double gridWidth,
                       double cardSize);
    void movePhoto(const QStringList &shown, int key, bool extending, double gridWidth, double cardSize);

    std::optional<ViewRect> selectionRectangle() const;
    // A drag's change; false when the drag started on a card and so never becomes a band (then
    // nothing must scroll for it either).
    bool beginOrUpdatePhotoRectangle(ViewPoint start, ViewPoint current, const PhotoCardFrames &frames,
                                     Qt::KeyboardModifiers modifiers);
    void updatePhotoRectangle(ViewPoint point, const PhotoCardFrames &frames);
    void endPhotoRectangle(const QStringList &shown, const PhotoCardFrames &frames);

private:
    void bumpFocus() { ++m_state.gridFocusToken; }
    void trace();

    PhotoGridSelectionState &m_state;
};
