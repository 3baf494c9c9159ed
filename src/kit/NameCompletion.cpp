/*
 * Derives the list from the names, the text and a few flags on each call, so matches(),
 * showsList() and listHeight() can't disagree. Key presses act on the list only while showsList()
 * holds.
 */
#include "kit/NameCompletion.h"

#include "model/NameMatching.h"

#include <algorithm>

void NameCompletion::setNames(const QList<QString> &names, bool prepared)
{
    m_names = prepared ? names : NameMatching::allNames(names);
    // Lower-cased once per list, so a keystroke is one pass of substring tests.
    m_lowered.clear();
    // m_lowered must stay parallel to m_names: matches() tests one and returns the other by the
    // same index.
    m_lowered.reserve(m_names.size());
    for (const QString &name : std::as_const(m_names))
        m_lowered.append(name.toLower());
}

void NameCompletion::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_highlighted = 0;
    m_showAll = false;
}

QList<QString> NameCompletion::matches() const
{
    if (m_showAll)
        return m_names;
    const QString query = m_text.trimmed().normalized(QString::NormalizationForm_C).toLower();
    if (query.isEmpty())
        return {};
    QList<QString> rows;
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (m_lowered[i].contains(query))
            rows.append(m_names[i]);
    return rows;
}

bool NameCompletion::showsList() const
{
    if (!m_focused)
        return false;
    // Typing back to exactly the chosen text hides the list again; the chevron's whole list
    // ignores this.
    if (!m_showAll && m_chosen && *m_chosen == m_text)
        return false;
    return !matches().isEmpty();
}

int NameCompletion::listHeight() const
{
    return int(std::min<qsizetype>(matches().size(), visibleRows)) * rowHeight;
}

void NameCompletion::toggleAll()
{
    if (!chevronEnabled())
        return;
    m_showAll = !m_showAll;
    m_highlighted = 0;
    m_chosen.reset();
    m_focused = true;
}

void NameCompletion::choose(const QString &name)
{
    setText(name);
    m_chosen = name;
    // Needed although setText() clears it too, since setText() returns early when the text is
    // unchanged.
    m_showAll = false;
    m_focused = true;
}

void NameCompletion::close()
{
    m_showAll = false;
    m_chosen = m_text;
}

NameCompletion::KeyResult NameCompletion::key(Key key)
{
    if (!showsList())
        return key == Key::returnKey ? KeyResult::submit : KeyResult::notHandled;
    const QList<QString> rows = matches();
    const int last = int(rows.size()) - 1;
    switch (key) {
    case Key::returnKey:
        // setNames() can shorten the rows without moving the highlight: with row 4 highlighted and
        // two rows left, index 1 is picked. showsList() has ruled out an empty list.
        choose(rows[std::min(m_highlighted, last)]);
        break;
    case Key::down:
        m_highlighted = std::min(m_highlighted + 1, last);
        break;
    case Key::up:
        m_highlighted = std::max(m_highlighted - 1, 0);
        break;
    case Key::escape:
        close();
        break;
    }
    return KeyResult::consumed;
}
