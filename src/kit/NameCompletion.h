#pragma once

#include <QList>
#include <QString>
#include <optional>

// The state of a name field with completion, without the widget: the candidate names, the text, the
// rows of the list, whether the list shows, the highlighted row and what the keys do. The field edits
// the caller's text and reports Return; it never decides what a name means.
class NameCompletion
{
public:
    enum class Key
    {
        returnKey,
        down,
        up,
        escape,
    };
    enum class KeyResult
    {
        // The field's own handling goes on (the key reaches the window or sheet).
        notHandled,
        consumed,
        // Return while no list shows: the caller's submit.
        submit,
    };

    static constexpr int rowHeight = 36;
    static constexpr int visibleRows = 6;

    // `prepared`: the names are already what NameMatching::allNames gives (blank-free, composed,
    // unique, in name order) and are taken as they are.
    void setNames(const QList<QString> &names, bool prepared = true);
    const QList<QString> &allNames() const { return m_names; }

    const QString &text() const { return m_text; }
    // Any change of the text (typing, a pick, the caller) resets the highlight and closes the whole list.
    void setText(const QString &text);
    bool focused() const { return m_focused; }
    // Losing the focus hides the list and keeps the rest of the state.
    void setFocused(bool focused) { m_focused = focused; }

    // The whole list while it is open, else the names holding the trimmed, composed, lower-cased text.
    QList<QString> matches() const;
    bool showsList() const;
    bool showsAll() const { return m_showAll; }
    int highlighted() const { return m_highlighted; }
    // Height of the list: six rows at most, then it scrolls.
    int listHeight() const;

    // The chevron: opens or closes the whole list and takes the focus.
    void toggleAll();
    bool chevronEnabled() const { return !m_names.isEmpty(); }
    // A row clicked or picked with Return: the text becomes the name and the list stays closed until the
    // text changes.
    void choose(const QString &name);
    // Closes the list until the text changes (Escape, a name taken, a text the caller set).
    void close();
    KeyResult key(Key key);

private:
    QList<QString> m_names;
    QList<QString> m_lowered;
    QString m_text;
    std::optional<QString> m_chosen;
    int m_highlighted = 0;
    bool m_showAll = false;
    bool m_focused = false;
};
