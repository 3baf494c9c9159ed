/*
 * Serves the ignored faces as tiles from m_faces, which changes only when reload() reads the index
 * again.
 */
#include "people/IgnoredFacesSource.h"

#include "people/IgnoredFaceRules.h"
#include "store/Store.h"
#include "window/MainWindowController.h"

IgnoredFacesSource::IgnoredFacesSource(MainWindowController &window, PeopleDecisions &decisions)
    : m_window(window), m_decisions(decisions)
{
}

void IgnoredFacesSource::reload()
{
    m_faces = m_window.store().index().faceTables().ignoredFaces();
}

CardContent IgnoredFacesSource::content(qsizetype index, double width) const
{
    return IgnoredFaceRules::content(m_faces[index], m_window.store().busy(), width, m_window.view().size());
}

void IgnoredFacesSource::activate(qsizetype index, CardAction action, const QString &fieldText)
{
    // An index outside the list does nothing: with 3 faces, -1 and 3 are dropped. The decision
    // goes out with an empty Person.
    if (index >= 0 && index < m_faces.size())
        m_decisions.perform(action, Person{}, m_faces[index], fieldText);
}
