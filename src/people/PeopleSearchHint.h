#pragma once

#include <QString>
#include <optional>

// What the People section says when a search leaves its list empty. The search there finds people by
// name only, and with a person open it replaces the person's page: an empty page would leave the user
// with no word of either, though a file name or a caption typed here is usually meant for the photos.
namespace PeopleSearchHint {

// `openPerson`: the shown name of the person whose page the search replaced, if one is open.
QString text(const QString &search, const std::optional<QString> &openPerson);

} // namespace PeopleSearchHint
