/*
 * Keeps five optional face ids, one per kind of mark, and the rules by which setting one clears
 * others. `react()` compares the focused and edited ids with the copies it saw last and does the
 * follow-up clearing when they differ.
 */
#include "viewer/PreviewFaceSelection.h"

#include "model/CanonicalText.h"

namespace {

bool sameID(const std::optional<QString> &a, const QString &b)
{
    return a && CanonicalText::equal(*a, b);
}

} // namespace

std::optional<QString> PreviewFaceSelection::active() const
{
    // The order is the priority: with a hovered and a selected face, the hovered one is returned.
    for (const auto *candidate : {&m_editing, &m_keyboard, &m_hovered, &m_focused, &m_selected})
        if (*candidate)
            return *candidate;
    return std::nullopt;
}

std::optional<QString> PreviewFaceSelection::walkStart() const
{
    return m_keyboard ? m_keyboard : m_focused ? m_focused : m_selected;
}

bool PreviewFaceSelection::lists(const Face &face) const
{
    return face.ignored == 0 || sameID(m_selected, face.id) || sameID(m_editing, face.id);
}

void PreviewFaceSelection::handOff()
{
    // An existing selection wins over the hover, which is dropped either way.
    if (!m_selected)
        m_selected = m_hovered;
    m_hovered.reset();
}

void PreviewFaceSelection::reach(const QString &faceID)
{
    m_keyboard = faceID;
    m_selected = faceID;
    m_hovered.reset();
}

void PreviewFaceSelection::openNaming(const QString &faceID)
{
    m_selected = faceID;
    m_hovered.reset();
    m_keyboard.reset();
    m_editing = faceID;
}

void PreviewFaceSelection::nameReachedFace()
{
    if (!m_keyboard)
        return;
    // The copy is needed because `openNaming` takes a reference and resets `m_keyboard` before its
    // last use of the id.
    const QString faceID = *m_keyboard;
    m_restoreKeyboardFocus = true;
    openNaming(faceID);
}

void PreviewFaceSelection::selectSaved(const QString &faceID)
{
    m_selected = faceID;
    m_hovered.reset();
}

void PreviewFaceSelection::clear()
{
    m_selected.reset();
    m_hovered.reset();
    m_editing.reset();
    m_focused.reset();
    m_keyboard.reset();
}

void PreviewFaceSelection::drawingStarted()
{
    m_editing.reset();
    m_hovered.reset();
    m_focused.reset();
    m_keyboard.reset();
}

void PreviewFaceSelection::unknownFacesIgnored()
{
    m_selected.reset();
    m_hovered.reset();
    m_editing.reset();
}

void PreviewFaceSelection::drawingToggled()
{
    m_editing.reset();
    m_hovered.reset();
}

void PreviewFaceSelection::startWatching()
{
    m_seenFocused = m_focused;
    m_seenEditing = m_editing;
}

PreviewFaceSelection::Reaction PreviewFaceSelection::react()
{
    Reaction reaction;
    // Comparing with the stored copy makes a second call without changes return an empty reaction.
    if (m_focused != m_seenFocused) {
        m_seenFocused = m_focused;
        if (m_focused) {
            m_hovered.reset();
            m_keyboard.reset();
        }
        reaction.ran = true;
    }
    if (m_editing != m_seenEditing) {
        m_seenEditing = m_editing;
        if (!m_editing) {
            m_hovered.reset();
            // The request is used up once the form is closed; a switch from one edited face
            // straight to another leaves it pending.
            if (m_restoreKeyboardFocus) {
                m_restoreKeyboardFocus = false;
                reaction.takeKeyboardFocus = true;
            }
        }
        reaction.ran = true;
    }
    return reaction;
}
