#pragma once

#include <QSet>
#include <Qt>
#include <QtGlobal>

// What a key does in a viewer, as a value. Control and Command keys go on to the window; Option-arrows
// walk the faces; Return names the face they reached; Escape, inline only, ends face drawing or
// closes the viewer; any other key of the set steps, back for Left and Up. While a face is drawn or
// the store is busy the face keys go on to the window, and while a face is drawn the steps too.
struct PreviewKeyAction
{
    enum class Kind
    {
        passOn,
        walkFaces,
        nameReachedFace,
        stopDrawing,
        close,
        step,
    };
    Kind kind = Kind::passOn;
    // For `walkFaces` and `step`: -1 back, 1 on.
    int step = 0;

    friend bool operator==(const PreviewKeyAction &, const PreviewKeyAction &) = default;
};

class PreviewKeyRules
{
public:
    struct Situation
    {
        bool inlineUse = false;
        bool drawing = false;
        bool busy = false;
    };

    // The keys a viewer takes (Qt keys).
    static QSet<int> keys(bool inlineUse);
    static PreviewKeyAction action(int key, Qt::KeyboardModifiers modifiers, Situation situation);
    // The place among `count` faces that a walk of `step` goes to from `position` (-1: none reached yet
    // there, so the walk starts at the first or, going back, the last), wrapping round.
    static qsizetype walked(qsizetype count, qsizetype position, int step);
};
