#pragma once

#include <QList>
#include <QString>
#include <optional>

// Where in the list of unnamed groups the user opened one, so that on return the list scrolls back to
// that place, or to the nearest entry still there.
struct PeopleListReturnPosition
{
    QList<QString> orderedIDs;
    qsizetype index = 0;

    // None when the list does not hold the opened id.
    static std::optional<PeopleListReturnPosition> make(const QString &openedID,
                                                        const QList<QString> &orderedIDs);

    // The opened id or the first later one still shown, else the nearest earlier one, else the first.
    std::optional<QString> target(const QList<QString> &ids) const;
};
