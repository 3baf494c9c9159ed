#pragma once

#include "model/Face.h"

#include <QList>
#include <cstddef>
#include <iterator>

// Some faces of one face list in an order of their own, held as their places in the list: reading
// them copies no face, and a copy of the group is two reference counts. Its faces stay valid while the
// group or a copy of it lives.
class FaceGroup
{
public:
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Face;
        using difference_type = std::ptrdiff_t;
        using pointer = const Face *;
        using reference = const Face &;

        Iterator() = default;
        Iterator(const Face *faces, QList<qsizetype>::const_iterator place) : m_faces(faces), m_place(place)
        {
        }

        reference operator*() const { return m_faces[*m_place]; }
        pointer operator->() const { return &m_faces[*m_place]; }
        Iterator &operator++()
        {
            ++m_place;
            return *this;
        }
        Iterator operator++(int)
        {
            const Iterator before = *this;
            ++m_place;
            return before;
        }
        friend bool operator==(const Iterator &a, const Iterator &b) { return a.m_place == b.m_place; }

    private:
        const Face *m_faces = nullptr;
        QList<qsizetype>::const_iterator m_place;
    };

    FaceGroup() = default;
    // `places` are places in `faces`, in the group's order.
    FaceGroup(QList<Face> faces, QList<qsizetype> places)
        : m_faces(std::move(faces)), m_places(std::move(places))
    {
    }

    qsizetype size() const { return m_places.size(); }
    bool isEmpty() const { return m_places.isEmpty(); }
    const Face &operator[](qsizetype i) const { return m_faces.at(m_places.at(i)); }
    Iterator begin() const { return {m_faces.constData(), m_places.cbegin()}; }
    Iterator end() const { return {m_faces.constData(), m_places.cend()}; }

    // The faces as a list of their own, for a caller that keeps or reorders them.
    QList<Face> toList() const { return QList<Face>(begin(), end()); }

    const QList<qsizetype> &places() const { return m_places; }

private:
    QList<Face> m_faces;
    QList<qsizetype> m_places;
};
