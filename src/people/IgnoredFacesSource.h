/*
 * Keeps the list behind the ignored tiles: count, key and content read the same m_faces, so an
 * index is good only until the next reload().
 */
#pragma once

#include "model/FaceGroup.h"
#include "people/CardSource.h"
#include "people/PeopleDecisions.h"

class MainWindowController;

// The tiles of the faces excluded from recognition, in the index's order.
class IgnoredFacesSource : public CardSource
{
public:
    IgnoredFacesSource(MainWindowController &window, PeopleDecisions &decisions);

    void reload();

    qsizetype count() const override { return m_faces.size(); }
    CardContent content(qsizetype index, double width) const override;
    QString key(qsizetype index) const override { return m_faces[index].id; }
    void activate(qsizetype index, CardAction action, const QString &fieldText) override;

private:
    // Held by reference: the window and the decisions must outlive this source.
    MainWindowController &m_window;
    PeopleDecisions &m_decisions;
    FaceGroup m_faces;
};
