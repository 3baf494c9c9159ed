#pragma once

// Face lists and the changes face decisions make to them, for the tests of the face tables and of the
// catalog index built on them.

#include "model/Catalog.h"
#include "model/FaceTables.h"
#include "model/IdMap.h"
#include "support/CatalogFixtures.h"

#include <QStringList>
#include <algorithm>
#include <random>

namespace faceFixture {

// A face of each kind the tables tell apart, on the photos "p1" and "p2"; "s" is only suggested.
inline QList<Face> oneOfEachKind()
{
    using fixture::face;
    return {
        face("notPerson", "p1", "a", 1, 0, "s", true),
        face("ignoredConfirmed", "p1", "a", 1, 1),
        face("suggested", "p2", "b", 0, 0, "s"),
        face("confirmedWithSuggestion", "p2", "a", 1, 0, "s"),
        face("unconfirmed", "p1", "b", 0),
        face("confirmedB", "p1", "b", 1),
    };
}

inline QString faceText(const Face &face)
{
    QStringList box;
    for (const double v : face.box)
        box.append(QString::number(v));
    return face.id + u'/' + face.photo + u'/' + face.person + u'/' + QString::number(face.confirmed) + u'/' +
           QString::number(face.ignored) + u'/' + face.suggestedPerson.value_or(QStringLiteral("-")) + u'/' +
           box.join(u',');
}

// The same text in new memory, as decoding a new message gives it.
inline QString anew(const QString &text)
{
    return QString(text.constData(), text.size());
}

// A catalog that shares no list and no text with `c`.
inline Catalog decodedAnew(const Catalog &c)
{
    Catalog copy = c;
    copy.photos = QList<Photo>();
    for (Photo photo : c.photos) {
        photo.id = anew(photo.id);
        photo.rel = anew(photo.rel);
        photo.thumb = anew(photo.thumb);
        copy.photos.append(photo);
    }
    copy.faces = QList<Face>();
    for (Face face : c.faces) {
        for (QString *text : {&face.id, &face.photo, &face.person, &face.thumb})
            *text = anew(*text);
        if (face.suggestedPerson)
            face.suggestedPerson = anew(*face.suggestedPerson);
        face.box = QList<double>(face.box.begin(), face.box.end());
        copy.faces.append(face);
    }
    return copy;
}

inline QString facesText(const FaceGroup &faces)
{
    QStringList parts;
    for (const Face &face : faces)
        parts.append(faceText(face));
    return parts.join(u' ');
}

template <typename T, typename Describe> QStringList tableText(const IdMap<T> &map, Describe describe)
{
    QStringList lines;
    for (auto it = map.begin(); it != map.end(); ++it)
        lines.append(it.key() + QStringLiteral(": ") + describe(it.value()));
    lines.sort();
    return lines;
}

template <typename T, typename Describe> QStringList tableText(const RecordTable<T> &table, Describe describe)
{
    QStringList lines;
    for (auto it = table.places().begin(); it != table.places().end(); ++it)
        lines.append(it.key() + QStringLiteral(": ") + describe(table.list().at(it.value())));
    lines.sort();
    return lines;
}

template <typename Describe> QStringList tableText(const FaceGroups &groups, Describe describe)
{
    QStringList lines;
    for (auto it = groups.places().begin(); it != groups.places().end(); ++it)
        lines.append(it.key() + QStringLiteral(": ") + describe(groups.value(it.key())));
    lines.sort();
    return lines;
}

// Every table as sorted lines, so that two builds compare as a whole and a difference shows.
inline QStringList tablesText(const FaceTables &tables)
{
    QStringList text;
    text += tableText(tables.faces(), faceText);
    text += tableText(tables.photoFaces(), facesText);
    text += tableText(tables.ownerFaces(), facesText);
    text += tableText(tables.confirmedPhotos(), [](const IdSet &set) {
        QStringList ids(set.begin(), set.end());
        ids.sort();
        return ids.join(u',');
    });
    text += tableText(tables.pending(), [](qint64 n) { return QString::number(n); });
    text.append(QStringLiteral("suggested ") + facesText(tables.suggestedFaces()));
    text.append(QStringLiteral("ignored ") + facesText(tables.ignoredFaces()));
    return text;
}

// Face decisions made at random, in the shapes a merge leaves the face list in (faces taken out,
// changed faces moved to the end, new ones added), in the shape of a whole new catalog (faces changed
// where they stand, every text decoded anew), plus lists that are not such a merge at all.
class RandomDecisions
{
public:
    explicit RandomDecisions(quint32 seed) : m_random(seed) {}

    int below(int n) { return int(m_random() % quint32(n)); }

    Face randomFace(int serial)
    {
        Face face{.id = QStringLiteral("f%1").arg(serial),
                  .photo = QStringLiteral("p%1").arg(below(12)),
                  .person = QStringLiteral("h%1").arg(below(10)),
                  .confirmed = below(3) == 0 ? 0 : 1,
                  .ignored = below(8) == 0 ? 1 : (below(20) == 0 ? 2 : 0)};
        if (below(3) == 0)
            face.suggestedPerson = QStringLiteral("h%1").arg(below(10));
        if (below(25) == 0)
            face.isNotPerson = true;
        if (below(2) == 0)
            face.box = {0.1 * below(5), 0.2, 0.3, 0.4};
        return face;
    }

    Catalog catalog()
    {
        Catalog c;
        for (int i = 0; i < 12; ++i)
            c.photos.append(fixture::photo("x", "x.jpg"));
        for (int i = 0; i < 12; ++i)
            c.photos[i].id = QStringLiteral("p%1").arg(i);
        for (int i = 0; i < 10; ++i)
            c.people.append({.id = QStringLiteral("h%1").arg(i),
                             .name = i < 6 ? QStringLiteral("Имя %1").arg(i % 4) : QString()});
        for (int i = 0; i < 80; ++i)
            c.faces.append(randomFace(m_serial++));
        return c;
    }

    // One decision applied to a copy of the catalog.
    Catalog decide(Catalog c)
    {
        switch (below(9)) {
        case 7: // a whole new catalog with faces changed where they stand
        case 8:
            for (int n = 0, count = 1 + below(3); n < count && !c.faces.isEmpty(); ++n)
                change(c.faces[below(int(c.faces.size()))]);
            return decodedAnew(c);
        case 0: // faces changed: taken out, appended changed
        case 1: {
            const int count = 1 + below(4);
            for (int n = 0; n < count && !c.faces.isEmpty(); ++n) {
                Face face = c.faces.takeAt(below(int(c.faces.size())));
                change(face);
                c.faces.append(face);
            }
            break;
        }
        case 2: // faces removed
            for (int n = 0, count = 1 + below(3); n < count && !c.faces.isEmpty(); ++n)
                c.faces.removeAt(below(int(c.faces.size())));
            break;
        case 3: // a face drawn
            c.faces.append(randomFace(m_serial++));
            break;
        case 4: { // all faces of one photo replaced
            const QString photo = QStringLiteral("p%1").arg(below(12));
            c.faces.removeIf([&](const Face &face) { return face.photo == photo; });
            for (int n = 0, count = below(3); n < count; ++n) {
                Face face = randomFace(m_serial++);
                face.photo = photo;
                c.faces.append(face);
            }
            break;
        }
        case 5: // not a merge: the list shuffled
            std::shuffle(c.faces.begin(), c.faces.end(), m_random);
            break;
        default: // a repeated id
            if (!c.faces.isEmpty()) {
                Face face = randomFace(m_serial++);
                face.id = c.faces[below(int(c.faces.size()))].id;
                c.faces.append(face);
            }
            break;
        }
        return c;
    }

private:
    // One property of the face changed.
    void change(Face &face)
    {
        const Face other = randomFace(0);
        switch (below(7)) {
        case 0:
            face.person = other.person;
            break;
        case 1:
            face.photo = other.photo;
            break;
        case 2:
            face.box = other.box;
            break;
        case 3:
            face.confirmed = 1 - std::min<qint64>(face.confirmed, 1);
            break;
        case 4:
            face.ignored = other.ignored;
            break;
        case 5:
            face.suggestedPerson = other.suggestedPerson;
            break;
        default:
            face.isNotPerson = other.isNotPerson;
            break;
        }
    }

    std::mt19937 m_random;
    int m_serial = 0;
};

} // namespace faceFixture
