/*
 * Checks the values shown beside a selected photo: its summary lines, dates, face rows and the
 * state of its buttons. Everything comes from InspectorContent::of, which takes a catalog index,
 * an optional metadata reading, a photo id and two flags. Tests change the public fields of
 * InspectorFixture and call content() again, because a result already returned does not follow
 * later changes.
 */
#include "details/InspectorContent.h"

#include "model/CatalogIndex.h"
#include "support/CatalogFixtures.h"

#include <gtest/gtest.h>

using namespace fixture;

namespace {

// The order of the face rows depends on the first two numbers, the horizontal and then the
// vertical position of the box.
Face boxed(Face face, QList<double> box)
{
    face.box = std::move(box);
    return face;
}

// Holds one photo on an online root and one on an offline root, with no metadata and both flags
// off, so each test sets only what it is about.
struct InspectorFixture
{
    Catalog catalog;
    std::optional<FileMetadata> metadata;
    bool busy = false;
    bool drawing = false;

    InspectorFixture()
    {
        Photo p = photo("p1", "Лето/IMG_1.jpg", "2021-07-04T10:22:33");
        p.path = text("/фото/Лето/IMG_1.jpg");
        p.width = 6000;
        p.height = 4000;
        catalog.photos = {p, photo("p2", "IMG_2.jpg", std::nullopt, "r2")};
        catalog.roots = {{.id = text("r1"), .path = text("/фото"), .online = true},
                         {.id = text("r2"), .path = text("/диск"), .online = false}};
        catalog.people = {person("anna", "Анна"), person("boris", "Борис"), person("nameless", "")};
    }

    InspectorContent content(const char *photoID = "p1") const
    {
        // The index is built anew on every call, so edits to the catalog between calls are picked
        // up.
        const CatalogIndex index(catalog);
        return InspectorContent::of({index, metadata, text(photoID), busy, drawing});
    }
};

// Flattens each row to id=name/status, with "-" for no status, so that order, names and statuses
// can be compared in one go.
QStringList names(const QList<InspectorFaceRow> &rows)
{
    QStringList out;
    for (const InspectorFaceRow &row : rows)
        out.append(row.face.id + u'=' + row.shownName + u'/' + row.status.value_or(QStringLiteral("-")));
    return out;
}

} // namespace

TEST(InspectorFileDate, ShapesOfShootingDates)
{
    // Known shapes are turned to day first, with the fraction and the offset cut off and no shift
    // of the time: "10:11:12.345+03:00" gives "10:11:12". A "T" with nothing after it is dropped.
    // Other shapes, such as a date with colons or a year alone, come back unchanged.
    const struct
    {
        std::optional<QString> in;
        QString out;
    } cases[] = {
        {QStringLiteral("2024-05-06T10:11:12.345+03:00"), QStringLiteral("06.05.2024 10:11:12")},
        {QStringLiteral("2024-05-06"), QStringLiteral("06.05.2024")},
        {QStringLiteral("2024-05-06T"), QStringLiteral("06.05.2024")},
        {QStringLiteral("2024-05-06T10:11"), QStringLiteral("06.05.2024 10:11")},
        {QStringLiteral("2024:05:06 10:11:12"), QStringLiteral("2024:05:06 10:11:12")},
        {QStringLiteral("2024"), QStringLiteral("2024")},
        {QString(), QString()},
        {std::nullopt, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(inspectorFileDate(c.in), c.out) << c.in.value_or(QStringLiteral("<absent>")).toStdString();
}

TEST(InspectorContent, FaceOrderNamesAndStatusLines)
{
    InspectorFixture f;
    // Named confirmed faces come first, from top to bottom and then left to right: "upper" at 0.1,
    // then "left" and "right", both at 0.2, by their horizontal position. "emptyName" is confirmed
    // and lies higher than these, but without a name it follows them and even the two unconfirmed
    // faces. "ignored" sits in the top left corner and still goes last.
    f.catalog.faces = {
        boxed(face("ignored", "p1", "anna", 1, 1), {0.0, 0.0, 0.1, 0.1}),
        boxed(face("suggested", "p1", "group", 0, 0, "boris"), {0.0, 0.0, 0.1, 0.1}),
        boxed(face("right", "p1", "anna", 1), {0.6, 0.2, 0.1, 0.1}),
        boxed(face("left", "p1", "boris", 1), {0.1, 0.2, 0.1, 0.1}),
        boxed(face("upper", "p1", "anna", 1), {0.9, 0.1, 0.1, 0.1}),
        boxed(face("emptyName", "p1", "nameless", 1), {0.5, 0.05, 0.1, 0.1}),
        // A short box counts its missing edges as 0 and neither crashes nor leaves the sort unordered.
        boxed(face("short", "p1", "unknown", 0), {0.3}),
    };
    const InspectorContent content = f.content();
    EXPECT_EQ(names(content.faces), (QStringList{
                                        "upper=Анна/-",
                                        "left=Борис/-",
                                        "right=Анна/-",
                                        "suggested=Борис/Имя требует подтверждения",
                                        "short=Без имени/Имя требует подтверждения",
                                        "emptyName=Без имени/-",
                                        "ignored=Анна/Не распознавать",
                                    }));
    const InspectorFaceRow &suggested = content.faces[3];
    // The row leads to the suggested person, not to the "group" the face is assigned to.
    EXPECT_EQ(suggested.personToOpen, text("boris"));
    EXPECT_EQ(suggested.thumbAccessibleName, text("Открыть страницу человека: Борис"));
    // Accessible names count rows from 1, so the row at index 3 is face 4.
    EXPECT_EQ(suggested.renameAccessibleName, text("Изменить имя лица 4: Борис"));
    const InspectorFaceRow &ignored = content.faces.last();
    // An ignored face opens the photo instead of a person's page, although it is assigned to
    // "anna".
    EXPECT_TRUE(ignored.opensPhoto);
    EXPECT_EQ(ignored.thumbToolTip, text("Открыть фотографию с рамкой этого лица"));
    EXPECT_EQ(ignored.thumbAccessibleName, text("Открыть фото с лицом 7: Анна"));

    // The catalog index keeps faces marked as not a person out of a photo's faces; given one, the
    // row says so.
    const QList<InspectorFaceRow> notPerson = InspectorFaces::rows(
        {face("n", "p1", "anna", 1, 1, std::nullopt, true)}, CatalogIndex(f.catalog).people);
    // This face is marked as ignored too, so the not-a-person status takes precedence over "Не
    // распознавать".
    EXPECT_EQ(notPerson[0].status, text("Это не человек"));
    EXPECT_TRUE(content.ignoreUnknownEnabled);
}

TEST(InspectorContent, FaceButtonsFollowBusyDrawingAndUnknownFaces)
{
    InspectorFixture f;
    // One face is confirmed and the other is unconfirmed but already ignored, so neither is left
    // for the ignore button to act on.
    f.catalog.faces = {face("a", "p1", "anna", 1), face("b", "p1", "boris", 0, 1)};
    InspectorContent content = f.content();
    EXPECT_FALSE(content.ignoreUnknownEnabled) << "only confirmed or ignored faces";
    EXPECT_TRUE(content.addFaceEnabled);
    EXPECT_EQ(content.addFaceTitle, text("Добавить лицо"));
    EXPECT_TRUE(content.renameEnabled);

    // Adds a face that would enable the ignore button, so that its being disabled below can only
    // come from the busy flag.
    f.catalog.faces.append(face("c", "p1", "group", 0));
    f.busy = true;
    f.drawing = true;
    content = f.content();
    EXPECT_EQ(content.addFaceTitle, text("Отменить выделение"));
    EXPECT_TRUE(content.addFaceEnabled) << "stopping a drawing works even while busy";
    EXPECT_FALSE(content.ignoreUnknownEnabled);
    EXPECT_FALSE(content.renameEnabled);
    EXPECT_TRUE(content.drawingHint);

    f.busy = false;
    f.drawing = false;
    // The photo's review mark blocks adding a face even when nothing is busy and no drawing is
    // under way.
    f.catalog.photos[0].needsReview = true;
    EXPECT_FALSE(f.content().addFaceEnabled);

    f.catalog.faces.clear();
    content = f.content();
    EXPECT_TRUE(content.faces.isEmpty());
    EXPECT_FALSE(content.ignoreUnknownEnabled);
}

TEST(InspectorContent, SummaryUsesOnlyThisPhotosMetadata)
{
    InspectorFixture f;
    // This reading belongs to "p2" while "p1" is shown, so its size and creation date must not
    // appear. The shooting date is still filled in, from the catalog.
    f.metadata =
        FileMetadata{.photoID = text("p2"), .fileSize = 5'200'000, .fileCreated = text("2020-01-02")};
    InspectorContent content = f.content();
    EXPECT_FALSE(content.metadata);
    EXPECT_EQ(content.fileName, text("IMG_1.jpg"));
    EXPECT_EQ(content.sizeLine, text("6000 × 4000"));
    EXPECT_EQ(content.dates,
              (QList<InspectorContent::DateRow>{{text("Создан"), text("—")},
                                                {text("Изменён"), text("—")},
                                                {text("Снято"), text("04.07.2021 10:22:33")}}));
    EXPECT_EQ(content.metadataState, InspectorContent::MetadataState::unavailable);
    EXPECT_FALSE(content.editEnabled);
    EXPECT_TRUE(content.rereadEnabled);
    EXPECT_TRUE(content.revealEnabled);

    f.metadata->photoID = text("p1");
    f.metadata->shotDate = text("2019-12-31T23:59:59");
    f.metadata->canEdit = true;
    content = f.content();
    // Megabytes are decimal: 5,200,000 bytes divided by 1,000,000 give 5.2, written with a comma.
    // Counting in units of 1,048,576 would give about 5.0.
    EXPECT_EQ(content.sizeLine, text("6000 × 4000 · 5,2 МБ"));
    EXPECT_EQ(content.dates[0].value, text("02.01.2020"));
    // Once the reading is this photo's own, its shooting date wins over the catalog's 04.07.2021.
    EXPECT_EQ(content.dates[2].value, text("31.12.2019 23:59:59"));
    EXPECT_EQ(content.metadataState, InspectorContent::MetadataState::shown);
    EXPECT_TRUE(content.editEnabled);
    EXPECT_TRUE(content.editReadsFirst) << "no revision to save against yet";
    f.metadata->revision = text("r1");
    EXPECT_FALSE(f.content().editReadsFirst);

    // The reading is editable and has a revision by now, so the busy flag alone disables both
    // buttons.
    f.busy = true;
    content = f.content();
    EXPECT_FALSE(content.editEnabled);
    EXPECT_FALSE(content.rereadEnabled);
}

TEST(InspectorContent, OfflineUnknownAndNoPhoto)
{
    InspectorFixture f;
    // "p2" lies on the offline root: rereading and revealing both need the original, so they are
    // off, and the state names the drive as the cause.
    InspectorContent content = f.content("p2");
    EXPECT_EQ(content.metadataState, InspectorContent::MetadataState::driveOffline);
    EXPECT_FALSE(content.rereadEnabled);
    EXPECT_FALSE(content.revealEnabled);
    f.busy = true;
    // With no reading present, the busy flag turns the state from unavailable to reading.
    EXPECT_EQ(f.content("p1").metadataState, InspectorContent::MetadataState::reading);

    EXPECT_FALSE(f.content("gone").photo);
    // content() takes an id as text and cannot express that nothing is selected, so this case
    // calls of() directly. An unknown id and no id both give a result without a photo.
    const CatalogIndex index(f.catalog);
    EXPECT_FALSE(InspectorContent::of({index, f.metadata, std::nullopt, false, false}).photo);
}
