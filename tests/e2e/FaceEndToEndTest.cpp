#include "EndToEndStore.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString faceSamples = u"/usr/lib/python3/dist-packages/skimage/data"_s;

class FaceEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        findFaces = true;
        EndToEndStore::SetUp();
        if (HasFatalFailure())
            return;
        folder = scratch(u"Портреты"_s);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QImage astronaut(faceSamples + u"/astronaut.png"_s);
        // The sample portraits come from a package that scripts/setup installs; a machine without it
        // cannot run these tests, which is not a fault of the program.
        if (astronaut.isNull())
            GTEST_SKIP() << "python3-skimage's sample photos are missing";
        ASSERT_TRUE(astronaut.save(QDir(folder).filePath(u"astronaut.jpg"_s), "JPEG", 92));
        ASSERT_TRUE(astronaut.mirrored(true, false).save(QDir(folder).filePath(u"mirror.jpg"_s), "JPEG", 92));
        ASSERT_TRUE(QFile::copy(faceSamples + u"/camera.png"_s, QDir(folder).filePath(u"camera.png"_s)));
    }

    QString folder;
};

} // namespace

TEST_F(FaceEndToEndTest, AScanShowsThePhotosThenFindsTheirFacesGroupedIntoUnnamedPeople)
{
    QStringList &shown = recordStatuses();
    store().runIDs(u"scan-folders"_s, {folder});
    // Starting the face helper and finding faces takes far longer than other commands on a busy machine.
    ASSERT_TRUE(waitIdle(300000));
    ASSERT_EQ(errorText(), "");

    const Catalog &catalog = store().data();
    QHash<QString, QString> personOfPhoto;
    for (const Face &face : catalog.faces)
        personOfPhoto.insert(photoById(face.photo)->rel, face.person);
    ASSERT_EQ(catalog.faces.size(), 3);
    EXPECT_EQ(personOfPhoto.value(u"astronaut.jpg"_s), personOfPhoto.value(u"mirror.jpg"_s));
    EXPECT_NE(personOfPhoto.value(u"astronaut.jpg"_s), personOfPhoto.value(u"camera.png"_s));
    ASSERT_EQ(catalog.people.size(), 2);
    for (const Person &person : catalog.people)
        EXPECT_EQ(person.name, u""_s);
    // The photos were shown before the faces came.
    EXPECT_TRUE(shown.contains(u"Добавлено фотографий: 3."_s)) << shown.join(u" | "_s).toStdString();
    EXPECT_EQ(shown.last(), u"Добавлено фотографий: 3. Найдено лиц: 3 на фотографиях: 3."_s);
}

// A check finds the faces on the new photos it catalogues when the setting says so, and leaves them
// for later otherwise.
TEST_F(FaceEndToEndTest, ACheckFindsTheFacesOfNewPhotosOnlyWhenTheSettingSaysSo)
{
    const QString later = scratch(u"Позже"_s);
    ASSERT_TRUE(QDir().mkpath(later));
    store().runIDs(u"scan-folders"_s, {later});
    ASSERT_TRUE(waitIdle(300000));
    ASSERT_EQ(errorText(), "");

    store().syncPreferences().setRecognizeNew(false);
    ASSERT_TRUE(
        QFile::copy(QDir(folder).filePath(u"astronaut.jpg"_s), QDir(later).filePath(u"первая.jpg"_s)));
    store().run({u"sync-files"_s});
    ASSERT_TRUE(waitIdle(300000));
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(rels(), QStringList{u"первая.jpg"_s});
    EXPECT_TRUE(store().data().faces.isEmpty());

    store().syncPreferences().setRecognizeNew(true);
    ASSERT_TRUE(QFile::copy(QDir(folder).filePath(u"mirror.jpg"_s), QDir(later).filePath(u"вторая.jpg"_s)));
    store().run({u"sync-files"_s});
    ASSERT_TRUE(waitIdle(300000));
    ASSERT_EQ(errorText(), "");
    // Both new photos: the one the earlier check left is looked at now.
    QStringList withFaces;
    for (const Face &face : store().data().faces)
        withFaces.append(photoById(face.photo)->rel);
    withFaces.sort();
    EXPECT_EQ(withFaces, (QStringList{u"вторая.jpg"_s, u"первая.jpg"_s}));
}
