/*
 * Turns the faces of one photo into finished rows for the inspector's list. InspectorFaces::rows
 * ranks each face, sorts by rank and position, and then numbers the rows and fills in their texts.
 * The rank decides only the order; the status line and the shown name are worked out separately
 * from the same fields of the face.
 */
#include "details/InspectorFaceRows.h"

#include "model/PeopleGrouping.h"
#include "model/PlainTextOrder.h"

#include <algorithm>
#include <cmath>

namespace {

// A box the catalog sent short counts its missing edges as 0, and so does an edge that is not a
// number, which would leave the sort without an order.
double edge(const Face &face, qsizetype index)
{
    return index < face.box.size() && std::isfinite(face.box[index]) ? face.box[index] : 0;
}

// Ranks decide first, then the box from top to bottom and from left to right: with equal ranks, a
// face at top 0.1 precedes one at 0.3 wherever they stand across.
bool before(const Face &a, int rankA, const Face &b, int rankB)
{
    if (rankA != rankB)
        return rankA < rankB;
    const double topA = edge(a, 1), topB = edge(b, 1);
    if (topA != topB)
        return topA < topB;
    const double leftA = edge(a, 0), leftB = edge(b, 0);
    if (leftA != leftB)
        return leftA < leftB;
    // std::sort does not keep the order of equal items, so the id settles faces with the same box
    // and their numbers do not change between refreshes.
    return PlainTextOrder::less(a.id, b.id);
}

// Being marked as not a person only replaces a status that is already there: a confirmed face that
// is not ignored has no status line, whatever that mark says.
std::optional<QString> statusLine(const Face &face)
{
    std::optional<QString> status;
    if (face.ignored == 1)
        status = QStringLiteral("Не распознавать");
    else if (face.confirmed != 1)
        status = QStringLiteral("Имя требует подтверждения");
    if (status && face.isNotPerson.value_or(false))
        status = QStringLiteral("Это не человек");
    return status;
}

} // namespace

// Ignored outweighs confirmed. A confirmed face whose person is missing or has no name still ranks
// 1, among those waiting, although statusLine says nothing about it.
int InspectorFaces::rank(const Face &face, const IdMap<Person> &people)
{
    if (face.ignored == 1)
        return 2;
    if (face.confirmed != 1)
        return 1;
    const Person *person = people.find(face.person);
    return person && !person->name.isEmpty() ? 0 : 1;
}

// A suggestion counts only while the face is unconfirmed; after that the face's own person is
// used.
QString InspectorFaces::shownName(const Face &face, const IdMap<Person> &people)
{
    const QString &personID =
        face.confirmed != 1 && face.suggestedPerson ? *face.suggestedPerson : face.person;
    const Person *person = people.find(personID);
    return person && !person->name.isEmpty() ? person->name : QStringLiteral("Без имени");
}

QList<InspectorFaceRow> InspectorFaces::rows(QList<Face> faces, const IdMap<Person> &people)
{
    QList<std::pair<int, Face>> ranked;
    ranked.reserve(faces.size());
    // The rank is worked out once per face, before the face is moved into the pair, so the sort
    // does not look people up at each comparison.
    for (Face &face : faces)
        ranked.append({rank(face, people), std::move(face)});
    std::sort(ranked.begin(), ranked.end(),
              [](const auto &a, const auto &b) { return before(a.second, a.first, b.second, b.first); });

    QList<InspectorFaceRow> rows;
    rows.reserve(ranked.size());
    for (auto &[rank, face] : ranked) {
        InspectorFaceRow row;
        row.number = int(rows.size()) + 1;
        row.shownName = shownName(face, people);
        row.status = statusLine(face);
        row.opensPhoto = face.ignored == 1;
        const QString n = QString::number(row.number);
        if (row.opensPhoto) {
            row.thumbToolTip = QStringLiteral("Открыть фотографию с рамкой этого лица");
            row.thumbAccessibleName =
                QStringLiteral("Открыть фото с лицом ") + n + QStringLiteral(": ") + row.shownName;
        } else {
            row.personToOpen = PeopleGrouping::owner(face.person, face.confirmed, face.suggestedPerson);
            row.thumbToolTip = QStringLiteral("Открыть страницу человека");
            row.thumbAccessibleName = QStringLiteral("Открыть страницу человека: ") + row.shownName;
        }
        row.renameAccessibleName =
            QStringLiteral("Изменить имя лица ") + n + QStringLiteral(": ") + row.shownName;
        // Moved last, because the texts above are still read from the face.
        row.face = std::move(face);
        rows.append(std::move(row));
    }
    return rows;
}
