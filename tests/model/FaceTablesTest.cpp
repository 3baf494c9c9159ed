/*
 * Checks that the tables derived from a face list are right, both when built from scratch and when
 * built with the previous tables as a starting point. Both ways must give equal contents, which
 * tablesText turns into sorted lines for comparison. One test spells out where each kind of face
 * goes, one runs long chains of random changes, and the last also checks whether old storage was
 * reused. The previous tables are passed by pointer, and the new ones are built from the full new
 * list.
 */
#include "model/FaceTables.h"

#include "FaceDecisions.h"
#include "support/CatalogFixtures.h"
#include "support/QtPrinters.h"

#include <functional>
#include <gtest/gtest.h>

using faceFixture::tablesText;
using fixture::face;
using fixture::ids;
using fixture::text;
using fixture::texts;

// Each face of the fixture is there for one rule, and the expectations below follow the face from
// table to table.
TEST(FaceTables, TablesOfAFaceList)
{
    const FaceTables tables(faceFixture::oneOfEachKind());

    // A face marked as not a person is left out of the tables altogether, which leaves five of the
    // six.
    EXPECT_FALSE(tables.faces().contains(text("notPerson")));
    EXPECT_EQ(tables.faces().size(), 5);
    // An ignored face stays among its photo's faces, although it counts for no person.
    EXPECT_EQ(ids(tables.photoFaces().value(text("p1"))),
              texts({"ignoredConfirmed", "unconfirmed", "confirmedB"}));
    EXPECT_EQ(ids(tables.ignoredFaces()), texts({"ignoredConfirmed"}));
    EXPECT_EQ(ids(tables.suggestedFaces()), texts({"suggested"}));

    // Person "a" has a confirmed face on "p1" too, but that one is ignored, so only "p2" counts.
    EXPECT_EQ(tables.confirmedPhotos().value(text("a")), IdSet{text("p2")});
    EXPECT_EQ(tables.confirmedPhotos().value(text("b")), IdSet{text("p1")});
    EXPECT_FALSE(tables.confirmedPhotos().contains(text("s")));

    // An unconfirmed face with a suggestion belongs to the suggested person: "suggested" names "b"
    // as its person, yet is filed under "s". Once confirmed, a face belongs to its own person and
    // the suggestion no longer matters.
    EXPECT_EQ(ids(tables.ownerFaces().value(text("s"))), texts({"suggested"}));
    EXPECT_EQ(ids(tables.ownerFaces().value(text("a"))), texts({"confirmedWithSuggestion"}));
    // Confirmed first, each group in list order.
    EXPECT_EQ(ids(tables.ownerFaces().value(text("b"))), texts({"confirmedB", "unconfirmed"}));
    // Only the open suggestion is pending. The unconfirmed face of "b" has no suggestion and adds
    // no entry.
    EXPECT_EQ(tables.pending().value(text("s")), 1);
    EXPECT_EQ(tables.pending().size(), 1);
}

// Each step builds on the tables of the step before, so a small error in one patch is carried
// along and shows up later even if its own step hid it. The fixed seeds make a failure repeatable.
TEST(FaceTables, TablesAfterRandomDecisionsEqualAFreshBuild)
{
    for (quint32 seed = 1; seed <= 20; ++seed) {
        faceFixture::RandomDecisions random(seed);
        Catalog catalog = random.catalog();
        FaceTables tables(catalog.faces);
        for (int step = 0; step < 25; ++step) {
            catalog = random.decide(catalog);
            const FaceTables next(catalog.faces, &tables);
            // The tables built without a predecessor serve as the reference. The assertion ends
            // the test at the first difference, since later steps would start from wrong tables.
            ASSERT_EQ(tablesText(next), tablesText(FaceTables(catalog.faces)))
                << "seed " << seed << " step " << step;
            tables = next;
        }
    }
}

namespace {

// Enough faces that the limit of a patch (100 and a hundredth of the list) can be passed. Faces of the
// photo "quiet" are never touched by a change below.
QList<Face> manyFaces()
{
    QList<Face> faces;
    for (int i = 0; i < 150; ++i) {
        Face f{.id = QStringLiteral("f%1").arg(i),
               .photo = QStringLiteral("p%1").arg(i % 7),
               .person = QStringLiteral("h%1").arg(i % 5),
               .confirmed = i % 3 == 0 ? 0 : 1,
               .ignored = i % 11 == 0 ? 1 : 0};
        // The suggested person is the next one after the face's own, modulo 5, so the two differ
        // and a face filed under the wrong one is noticed.
        if (i % 4 == 0)
            f.suggestedPerson = QStringLiteral("h%1").arg((i + 1) % 5);
        faces.append(f);
    }
    // The two quiet faces take places 0 and 1, which shifts the others by two: faces[3] in the
    // changes below is "f1".
    faces.insert(0, face("q1", "quiet", "loner", 1));
    faces.insert(1, face("q2", "quiet", "loner", 1));
    return faces;
}

// Copies the faces so that they share no text with the original. A patch then has to recognise
// unchanged faces by content, not by shared memory.
QList<Face> anew(const QList<Face> &faces)
{
    Catalog catalog;
    catalog.faces = faces;
    return faceFixture::decodedAnew(catalog).faces;
}

} // namespace

// A change of a few faces copies the old tables and patches what it touches, so a group it does not
// touch is still the old one (the quiet photo's faces come first, so no face before them is taken out
// and their places stand); any other change builds anew. Either way the tables are a fresh build's.
TEST(FaceTables, AChangeOfAFewFacesPatchesTheOldTables)
{
    const QList<Face> before = manyFaces();
    const FaceTables previous(before);
    struct Case
    {
        const char *what;
        std::function<QList<Face>(QList<Face>)> change;
        bool patched;
    };
    // The changes that can be patched keep the surviving faces in order and touch few of them. The
    // last three break one condition each: the order, the number of changes, or the uniqueness of
    // ids.
    const Case cases[] = {
        {"the very same list", [](QList<Face> faces) { return faces; }, true},
        {"a decision merged: the face taken out and appended changed",
         [](QList<Face> faces) {
             Face decided = faces.takeAt(10);
             decided.confirmed = 1 - decided.confirmed;
             decided.suggestedPerson.reset();
             faces.append(decided);
             return faces;
         },
         true},
        {"a whole new catalog: faces changed where they stand",
         [](QList<Face> faces) {
             faces[3].person = text("h4");
             faces[3].confirmed = 1;
             faces[120].ignored = 1;
             return anew(faces);
         },
         true},
        {"a new catalog with a face changed, one taken out and one drawn",
         [](QList<Face> faces) {
             faces[5].photo = text("p6");
             faces.removeAt(60);
             faces.append(face("drawn", "p2", "h1", 1));
             return anew(faces);
         },
         true},
        {"faces removed", [](QList<Face> faces) { return faces.mid(0, 20) + faces.mid(23); }, true},
        {"a face marked as not a person",
         [](QList<Face> faces) {
             faces[7].isNotPerson = true;
             return faces;
         },
         true},
        {"the list reordered",
         [](QList<Face> faces) {
             std::reverse(faces.begin(), faces.end());
             return faces;
         },
         false},
        {"more faces changed than a patch takes",
         [](QList<Face> faces) {
             int changed = 0;
             for (Face &f : faces) {
                 // The quiet faces are skipped before the counter moves, so exactly 120 of the
                 // other 150 faces get a box they did not have. That is over the limit for 152
                 // faces.
                 if (f.photo != text("quiet") && changed++ < 120)
                     f.box = {0.5, 0.5, 0.1, 0.1};
             }
             return faces;
         },
         false},
        {"an id taken by a second face",
         [](QList<Face> faces) {
             // "f3" is already in the list, so the id no longer identifies one face to compare
             // with its old state.
             faces.append(face("f3", "p1", "h2", 1));
             return faces;
         },
         false},
    };
    for (const Case &c : cases) {
        const QList<Face> after = c.change(before);
        const FaceTables next(after, &previous);
        EXPECT_EQ(tablesText(next), tablesText(FaceTables(after))) << c.what;
        EXPECT_EQ(next.photoFaces().count(text("quiet")), 2) << c.what;
        // Equal contents would not tell a patch from a fresh build. Shared storage does: a copied
        // table still points at the old list of places, while a fresh build allocates its own.
        EXPECT_EQ(next.photoFaces()
                      .placesOf(text("quiet"))
                      ->isSharedWith(*previous.photoFaces().placesOf(text("quiet"))),
                  c.patched)
            << c.what;
    }
}
