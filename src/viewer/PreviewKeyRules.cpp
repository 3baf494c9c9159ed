/*
 * Maps a key, its modifiers and the viewer's state to an action value, and does the wrap-around
 * arithmetic of the face walk. The checks in `action` run in order, so earlier ones take
 * precedence.
 */
#include "viewer/PreviewKeyRules.h"

#include "kit/PhotoKeyboard.h"

QSet<int> PreviewKeyRules::keys(bool inlineUse)
{
    if (inlineUse)
        return {Qt::Key_Return, Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Escape};
    return {Qt::Key_Return, Qt::Key_Left, Qt::Key_Right};
}

PreviewKeyAction PreviewKeyRules::action(int key, Qt::KeyboardModifiers modifiers, Situation situation)
{
    using Kind = PreviewKeyAction::Kind;
    const int direction = key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1;
    // Tested before Option, so Control with Option and an arrow is passed on too.
    if (modifiers & (PhotoKeys::control | PhotoKeys::command))
        return {};
    if (modifiers & PhotoKeys::option) {
        if ((key != Qt::Key_Left && key != Qt::Key_Right) || situation.drawing || situation.busy)
            return {};
        return {Kind::walkFaces, direction};
    }
    if (key == Qt::Key_Return)
        return situation.busy || situation.drawing ? PreviewKeyAction{}
                                                   : PreviewKeyAction{Kind::nameReachedFace};
    if (key == Qt::Key_Escape && situation.inlineUse)
        return {situation.drawing ? Kind::stopDrawing : Kind::close};
    if (situation.drawing)
        return {};
    return {Kind::step, direction};
}

qsizetype PreviewKeyRules::walked(qsizetype count, qsizetype position, int step)
{
    // Adding `count` keeps the dividend from going negative: of 3 faces, position 0 and step -1
    // give (0 - 1 + 3) % 3 = 2, the last.
    if (position >= 0)
        return (position + step + count) % count;
    return step < 0 ? count - 1 : 0;
}
