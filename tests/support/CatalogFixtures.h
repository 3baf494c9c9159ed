/*
 * Builds photo, face and person records from UTF-8 literals, so that a test names just the fields
 * it is about. Optional arguments left out keep the record's own default, and ids() turns a result
 * back into a plain list to compare.
 */
#pragma once

// Small records for index and list tests, written in one line each.

#include "model/Catalog.h"

#include <QList>
#include <QString>
#include <initializer_list>
#include <optional>

namespace fixture {

inline QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

inline QList<QString> texts(std::initializer_list<const char *> utf8)
{
    QList<QString> result;
    for (const char *t : utf8)
        result.append(text(t));
    return result;
}

inline Photo photo(const char *id, const char *rel, std::optional<const char *> shotDate = std::nullopt,
                   const char *root = "r1")
{
    // Stamp and thumb are the same for all photos made here, so they cannot tell two of them
    // apart. Designated initialisers have to follow the order of the members in Photo.
    Photo p{.id = text(id), .root = text(root), .rel = text(rel), .stamp = text("s"), .thumb = text("th")};
    if (shotDate)
        p.shotDate = text(*shotDate);
    return p;
}

inline Face face(const char *id, const char *photo, const char *person, qint64 confirmed, qint64 ignored = 0,
                 std::optional<const char *> suggested = std::nullopt,
                 std::optional<bool> isNotPerson = std::nullopt)
{
    Face f{.id = text(id),
           .photo = text(photo),
           .person = text(person),
           .confirmed = confirmed,
           .ignored = ignored};
    if (suggested)
        f.suggestedPerson = text(*suggested);
    // Passed on as it is, so "not set" stays distinct from false.
    f.isNotPerson = isNotPerson;
    return f;
}

inline Person person(const char *id, const char *name)
{
    return {.id = text(id), .name = text(name)};
}

// The ids of a list of records, or of any range of them.
template <typename Records> QList<QString> ids(const Records &records)
{
    // Keeps order and duplicates, so a comparison checks both.
    QList<QString> result;
    for (const auto &r : records)
        result.append(r.id);
    return result;
}

} // namespace fixture
