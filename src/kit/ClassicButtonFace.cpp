#include "kit/ClassicButtonFace.h"

#include "kit/ClassicPalette.h"

ClassicButtonFace ClassicButtonFace::of(const State &state, const QColor &primaryText)
{
    ClassicButtonFace face;
    // A disabled destructive button keeps no red: faded red on the dark face still reads as a live
    // warning.
    if (state.destructive && state.enabled)
        face.label = state.dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    else if (state.selected && state.dark)
        face.label = QColor(255, 221, 164);
    else
        face.label = primaryText;

    if (state.selected) {
        face.gradientTop = state.dark ? QColor(86, 58, 35) : ClassicPalette::fractions(1.0, 0.84, 0.52);
        face.gradientBottom = state.dark ? QColor(74, 51, 33) : ClassicPalette::fractions(0.98, 0.73, 0.34);
        face.border = state.dark ? QColor(183, 136, 83) : ClassicPalette::fractions(0.73, 0.45, 0.17);
    } else {
        face.gradientTop = state.dark ? QColor(54, 50, 45) : ClassicPalette::fractions(0.995, 0.99, 0.98);
        face.gradientBottom = state.dark ? QColor(46, 43, 39) : ClassicPalette::fractions(0.92, 0.90, 0.87);
        face.border = state.dark ? QColor(83, 78, 70) : ClassicPalette::fractions(0, 0, 0, 0.32);
    }
    face.highlight = ClassicPalette::fractions(1, 1, 1, state.dark ? 0.06 : 0.65);
    face.shadowOpacity = state.pressed ? 0.03 : 0.10;
    face.shadowOffsetY = state.pressed ? 0 : 1;
    face.faceOffsetY = state.pressed ? 0.5 : 0;
    face.opacity = state.enabled ? 1 : 0.45;
    return face;
}
