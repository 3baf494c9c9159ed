#pragma once

#include <QString>
#include <optional>

// For whom a face counts: an unconfirmed face with a proposed name counts for the proposed person,
// every other face for the person it is assigned to.
class PeopleGrouping
{
public:
    static QString owner(const QString &person, qint64 confirmed, const std::optional<QString> &suggestion)
    {
        return confirmed == 0 && suggestion ? *suggestion : person;
    }
};
