#pragma once

#include "people/CardSource.h"
#include "people/PeopleDecisions.h"

#include <QList>

class MainWindowController;

// The people list's cards: the People section's shown people with their faces and proposals.
class PeopleListSource : public CardSource
{
public:
    PeopleListSource(MainWindowController &window, PeopleDecisions &decisions);

    // Takes the shown people and the store's state anew.
    void reload();
    const QList<Person> &people() const { return m_people; }
    std::optional<qsizetype> indexOf(const QString &personID) const;

    qsizetype count() const override { return m_people.size(); }
    CardContent content(qsizetype index, double width) const override;
    QString key(qsizetype index) const override;
    void activate(qsizetype index, CardAction action, const QString &fieldText) override;
    // The person menu of the card's person.
    QList<ContextMenuEntry> menu(qsizetype index) const override;

private:
    MainWindowController &m_window;
    PeopleDecisions &m_decisions;
    QList<Person> m_people;
};
