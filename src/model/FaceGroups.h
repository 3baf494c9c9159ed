#pragma once

#include "model/Face.h"
#include "model/FaceGroup.h"
#include "model/IdMap.h"

#include <QList>
#include <QString>

// The faces of one face list gathered by a key (a photo, an owner), each group kept as the places of
// its faces in the list rather than as copies: a face is one list entry however many groups read it,
// and a copy of the groups is two reference counts.
class FaceGroups
{
public:
    FaceGroups() = default;
    // `places` maps each key to the places of its faces in `faces`, in the group's order.
    FaceGroups(QList<Face> faces, IdMap<QList<qsizetype>> places)
        : m_faces(std::move(faces)), m_places(std::move(places))
    {
    }

    bool contains(const QString &key) const { return m_places.contains(key); }
    // The number of groups.
    qsizetype size() const { return m_places.size(); }
    bool isEmpty() const { return m_places.isEmpty(); }

    // The faces of a group in its order, read where they lie in the list; none for a key without faces.
    FaceGroup value(const QString &key) const
    {
        const QList<qsizetype> *places = m_places.find(key);
        return places ? FaceGroup(m_faces, *places) : FaceGroup();
    }
    qsizetype count(const QString &key) const
    {
        const QList<qsizetype> *places = m_places.find(key);
        return places ? places->size() : 0;
    }
    // The first face of a group, or null; valid while these groups or a copy of them live.
    const Face *first(const QString &key) const
    {
        const QList<qsizetype> *places = m_places.find(key);
        return places && !places->isEmpty() ? &m_faces.at(places->constFirst()) : nullptr;
    }

    // The places of a group's faces in `faces()`, or null.
    const QList<qsizetype> *placesOf(const QString &key) const { return m_places.find(key); }
    const IdMap<QList<qsizetype>> &places() const { return m_places; }
    const QList<Face> &faces() const { return m_faces; }

private:
    QList<Face> m_faces;
    IdMap<QList<qsizetype>> m_places;
};
