#pragma once

#include "model/Face.h"

#include <QString>
#include <optional>

// Which of the shown photo's faces a viewer points at, and the rules between those marks: the face
// selected (opened on, chosen or named last), the one under the pointer, the one reached with
// Option-arrows, the one holding the Tab focus, and the one being named. No store, no widgets.
class PreviewFaceSelection
{
public:
    const std::optional<QString> &selected() const { return m_selected; }
    const std::optional<QString> &hovered() const { return m_hovered; }
    const std::optional<QString> &editing() const { return m_editing; }
    const std::optional<QString> &keyboard() const { return m_keyboard; }
    const std::optional<QString> &focused() const { return m_focused; }

    // The face whose outline and label stand out: the one being named first, the selected one last.
    std::optional<QString> active() const;
    // Where Option-arrows go on from.
    std::optional<QString> walkStart() const;
    // An ignored face stays listed while it is the selected or the edited one.
    bool lists(const Face &face) const;

    void select(const std::optional<QString> &faceID) { m_selected = faceID; }
    void hover(const std::optional<QString> &faceID) { m_hovered = faceID; }
    void focus(const std::optional<QString> &faceID) { m_focused = faceID; }
    // Zoom or pan begins: the hovered face becomes the selected one, so its outline stays.
    void handOff();
    // A face reached with Option-arrows is the selected one too.
    void reach(const QString &faceID);
    void openNaming(const QString &faceID);
    // Return on the reached face names it; the keys come back to the viewer when the form closes.
    void nameReachedFace();
    void closeNaming() { m_editing.reset(); }
    // A face drawn by hand and named is the selected one.
    void selectSaved(const QString &faceID);
    // Forgets every mark (a new photo). The marks that went count as changes for `react()`, so a
    // naming form that Return opened still hands the keys back as it goes.
    void clear();
    // Face drawing began: it owns the pointer and the keys.
    void drawingStarted();
    // The unnamed faces were hidden: no mark may stay on one of them.
    void unknownFacesIgnored();
    // Drawing is switched: neither the form nor the hover stay.
    void drawingToggled();

    // The current marks count as seen, so `react()` runs only for later changes.
    void startWatching();
    struct Reaction
    {
        bool ran = false;
        // The naming form that Return opened has closed: the viewer takes the keys back.
        bool takeKeyboardFocus = false;
    };
    // Once per change of the focused or the edited face: a focused face drops the hover and the reached
    // face; a closed form drops the hover.
    Reaction react();

private:
    std::optional<QString> m_selected;
    std::optional<QString> m_hovered;
    std::optional<QString> m_editing;
    std::optional<QString> m_keyboard;
    std::optional<QString> m_focused;
    bool m_restoreKeyboardFocus = false;
    std::optional<QString> m_seenFocused;
    std::optional<QString> m_seenEditing;
};
