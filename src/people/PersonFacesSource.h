#pragma once

#include "people/CardSource.h"
#include "people/PeopleDecisions.h"

#include <QList>
#include <optional>

class MainWindowController;

// An open person's face cards: the confirmed faces, then the header of the faces awaiting an answer
// (named people only) and those faces.
class PersonFacesSource : public CardSource
{
public:
    PersonFacesSource(MainWindowController &window, PeopleDecisions &decisions);

    // Names typed on the cards are kept while the same person stays open and the face unticked.
    void reload(const Person &person);
    const Person &person() const { return m_person; }
    // The place of the header in the items, when there is one.
    std::optional<qsizetype> headerIndex() const { return m_header; }
    // The face of an item; none for the header.
    std::optional<Face> faceAt(qsizetype index) const;

    qsizetype count() const override { return m_items.size(); }
    bool wide(qsizetype index) const override { return index == m_header; }
    CardContent content(qsizetype index, double width) const override;
    QString key(qsizetype index) const override;
    QString fieldOwner(qsizetype index) const override;
    void activate(qsizetype index, CardAction action, const QString &fieldText) override;
    QList<ContextMenuEntry> menu(qsizetype index) const override;

private:
    MainWindowController &m_window;
    PeopleDecisions &m_decisions;
    Person m_person;
    // Faces in display order, with an empty slot for the header.
    QList<std::optional<Face>> m_items;
    std::optional<qsizetype> m_header;
    qint64 m_pendingCount = 0;
};
