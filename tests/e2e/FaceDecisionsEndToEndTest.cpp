#include "EndToEndStore.h"
#include "support/ManualTimerSource.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString samples = u"/usr/lib/python3/dist-packages/skimage/data"_s;

// Photos of two people made from python3-skimage's portraits: one face each, the astronaut's five
// grouped together, the cameraman's three together.
const QStringList annaPhotos = {u"astronaut.jpg"_s, u"bright.jpg"_s, u"mirror.jpg"_s, u"small.jpg"_s,
                                u"wide.jpg"_s};
const QStringList borisPhotos = {u"camera.jpg"_s, u"camera-mirror.jpg"_s, u"camera-small.jpg"_s};

// How a copy differs from the sample portrait.
enum class Variant
{
    Same,
    Mirrored,
    Smaller,
    Brighter,
    Wider
};

QImage variant(const QImage &sample, Variant kind)
{
    switch (kind) {
    case Variant::Same:
        return sample;
    case Variant::Mirrored:
        return sample.mirrored(true, false);
    case Variant::Smaller:
        return sample.scaledToWidth(sample.width() * 7 / 10, Qt::SmoothTransformation);
    case Variant::Brighter: {
        QImage image = sample;
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb(qMin(255, qRed(line[x]) + 30), qMin(255, qGreen(line[x]) + 30),
                               qMin(255, qBlue(line[x]) + 30));
        }
        return image;
    }
    case Variant::Wider: {
        // On a wider canvas, as a photo taken further away.
        QImage image(sample.width() * 3 / 2, sample.height(), QImage::Format_RGB32);
        image.fill(qRgb(90, 110, 130));
        for (int y = 0; y < sample.height(); ++y)
            std::copy_n(reinterpret_cast<const QRgb *>(sample.constScanLine(y)), sample.width(),
                        reinterpret_cast<QRgb *>(image.scanLine(y)) + sample.width() / 4);
        return image;
    }
    }
    return sample;
}

bool writeVariants(const QString &folder, const QString &sample,
                   const QList<std::pair<QString, Variant>> &copies)
{
    const QImage source(samples + sample);
    if (source.isNull() || !QDir().mkpath(folder))
        return false;
    const QImage colour = source.convertToFormat(QImage::Format_RGB32);
    for (const auto &[name, kind] : copies) {
        if (!variant(colour, kind).save(QDir(folder).filePath(name), "JPEG", 92))
            return false;
    }
    return true;
}

// One scanned catalog for the whole suite, its faces found once: each test works on a copy.
struct SharedCatalog
{
    QTemporaryDir folder;
    QString photos() const { return QDir(folder.path()).filePath(u"Портреты"_s); }
    QString catalog() const { return QDir(folder.path()).filePath(u"catalog"_s); }
    bool ready = false;
};

// Kept until the program ends, for the suites of both fixtures.
std::unique_ptr<SharedCatalog> shared;

class FaceDecisionsEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        findFaces = true;
        timers = &manualTimers;
        EndToEndStore::SetUp();
        if (HasFatalFailure())
            return;
        if (!shared) {
            shared = std::make_unique<SharedCatalog>();
            ASSERT_NO_FATAL_FAILURE(scanSharedCatalog());
        }
        ASSERT_TRUE(shared->ready) << "the shared catalog could not be made";
        ASSERT_TRUE(QFile::copy(QDir(shared->catalog()).filePath(u"catalog.sqlite"_s),
                                QDir(catalogFolder()).filePath(u"catalog.sqlite"_s)));
        runAndWait({u"list"_s});
        ASSERT_EQ(errorText(), "");
        ASSERT_EQ(store().data().faces.size(), annaPhotos.size() + borisPhotos.size());
    }

    void scanSharedCatalog()
    {
        ASSERT_TRUE(writeVariants(shared->photos(), u"/astronaut.png"_s,
                                  {{annaPhotos[0], Variant::Same},
                                   {annaPhotos[1], Variant::Brighter},
                                   {annaPhotos[2], Variant::Mirrored},
                                   {annaPhotos[3], Variant::Smaller},
                                   {annaPhotos[4], Variant::Wider}}))
            << "python3-skimage's sample photos are missing";
        ASSERT_TRUE(writeVariants(shared->photos(), u"/camera.png"_s,
                                  {{borisPhotos[0], Variant::Same},
                                   {borisPhotos[1], Variant::Mirrored},
                                   {borisPhotos[2], Variant::Smaller}}));
        ASSERT_TRUE(QDir().mkpath(shared->catalog()));
        const std::unique_ptr<Store> scanning = storeOn(shared->catalog());
        scanning->runIDs(u"scan-folders"_s, {shared->photos()});
        // Starting the face helpers and finding faces takes long on a busy machine.
        ASSERT_TRUE(waitStoreIdle(*scanning, 600000));
        ASSERT_EQ(scanning->error(), std::nullopt);
        const Catalog &catalog = scanning->data();
        ASSERT_EQ(catalog.faces.size(), annaPhotos.size() + borisPhotos.size());
        shared->ready = true;
    }

    // The one face on the photo of that file name.
    Face faceOn(const QString &rel)
    {
        for (const Face &face : store().data().faces) {
            if (photoById(face.photo)->rel == rel)
                return face;
        }
        ADD_FAILURE() << "no face on " << rel.toStdString();
        return {};
    }
    QStringList faceIDs(const QStringList &rels)
    {
        QStringList ids;
        for (const QString &rel : rels)
            ids.append(faceOn(rel).id);
        ids.sort();
        return ids;
    }
    QString personNamed(const QString &name)
    {
        for (const Person &person : store().data().people) {
            if (person.name == name)
                return person.id;
        }
        return {};
    }
    QString nameOf(const QString &personID)
    {
        const Person *person = store().index().people.find(personID);
        return person ? person->name : u"(none)"_s;
    }
    // What the person's page lists: the photos of the confirmed faces, or of those awaiting an answer.
    QStringList listedUnder(const QString &personID, qint64 confirmed)
    {
        QStringList rels;
        for (const Face &face : store().index().faceTables().ownerFaces().value(personID)) {
            if (face.confirmed == confirmed)
                rels.append(photoById(face.photo)->rel);
        }
        rels.sort();
        return rels;
    }
    QStringList confirmedOf(const QString &personID) { return listedUnder(personID, 1); }
    QStringList awaitingOf(const QString &personID) { return listedUnder(personID, 0); }
    // Every photo whose face a refresh proposes a name for.
    QStringList proposedFor(const QString &personID)
    {
        QStringList rels;
        for (const Face &face : store().data().faces) {
            if (face.suggestedPerson == personID)
                rels.append(photoById(face.photo)->rel);
        }
        rels.sort();
        return rels;
    }
    // True when every listed photo's face is in one group without a name, awaiting nobody's answer.
    bool inOneUnnamedGroup(const QStringList &rels)
    {
        const QString group = faceOn(rels.first()).person;
        for (const QString &rel : rels) {
            const Face face = faceOn(rel);
            if (face.person != group || face.confirmed != 0 || face.suggestedPerson || face.ignored != 0)
                return false;
        }
        return !group.isEmpty() && nameOf(group).isEmpty();
    }

    void decide(const QStringList &command)
    {
        runAndWait(command);
        ASSERT_EQ(errorText(), "") << command.join(u' ').toStdString();
    }
    void decideOn(const QString &name, const QStringList &ids, const QStringList &before)
    {
        runIDs(name, ids, before);
        ASSERT_EQ(errorText(), "") << name.toStdString();
    }
    // The refresh the store schedules after a decision, run at once.
    void refresh()
    {
        runAndWait({u"refresh-suggestions"_s, u"auto"_s});
        ASSERT_EQ(errorText(), "");
    }
    static QString jsonList(const QStringList &ids)
    {
        return QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
    }

    // The review the heading's "Подтвердить отмеченные" sends for the open person.
    void review(const QString &personID, const QString &name, const QStringList &untickedRels)
    {
        QStringList listed;
        for (const Face &face : store().index().faceTables().ownerFaces().value(personID))
            listed.append(face.id);
        listed.sort();
        decideOn(u"review"_s, listed, {personID, name, jsonList(faceIDs(untickedRels))});
    }
    // "Отклонить все неподтверждённые" of the open person.
    void rejectPending(const QString &personID)
    {
        QStringList pending;
        for (const Face &face : store().index().faceTables().ownerFaces().value(personID)) {
            if (face.confirmed == 0)
                pending.append(face.id);
        }
        decideOn(u"reject-group-pending"_s, pending, {personID});
    }
    // "Нет" under "Это Анна?" on the mirrored photo: off her list at once, not proposed again, while
    // her other faces still are.
    void answerNoForTheMirrorAndExpectItHolds(const QString &anna)
    {
        const QStringList others = {u"bright.jpg"_s, u"small.jpg"_s, u"wide.jpg"_s};
        decide({u"reject-suggestion"_s, faceOn(u"mirror.jpg"_s).id, anna});
        EXPECT_EQ(awaitingOf(anna), others);
        refresh();
        EXPECT_EQ(proposedFor(anna), others);
        EXPECT_EQ(awaitingOf(anna), others);
        EXPECT_TRUE(inOneUnnamedGroup({u"mirror.jpg"_s}));
    }
    // "Отклонить все неподтверждённые", then what the next refresh shows: nothing awaits the person,
    // nothing is proposed for them.
    void rejectAllForGood(const QString &personID, int count)
    {
        rejectPending(personID);
        EXPECT_EQ(store().status(), u"Отклонено предложений: %1."_s.arg(count));
        refresh();
        EXPECT_EQ(awaitingOf(personID), QStringList());
        EXPECT_EQ(proposedFor(personID), QStringList());
    }
    // "Анна" named on the astronaut's first photo; the refresh proposes her for her other four.
    QString annaWithProposals()
    {
        decide({u"assign"_s, faceOn(annaPhotos[0]).id, u"Анна"_s});
        refresh();
        const QString anna = personNamed(u"Анна"_s);
        EXPECT_EQ(awaitingOf(anna), annaPhotos.mid(1));
        return anna;
    }

    ManualTimerSource manualTimers;
};

} // namespace

TEST_F(FaceDecisionsEndToEndTest, FacesUntickedWhileNamingAGroupLeaveThePersonAndAreNotProposedForThem)
{
    const QString group = faceOn(annaPhotos[0]).person;
    ASSERT_EQ(awaitingOf(group), annaPhotos);
    review(group, u"Анна"_s, {u"bright.jpg"_s, u"small.jpg"_s});
    refresh();

    // The group became Anna with the ticked faces; the unticked two went back to the groups without
    // a name, together, and the refresh proposes her for neither.
    EXPECT_EQ(nameOf(group), u"Анна"_s);
    EXPECT_EQ(confirmedOf(group), (QStringList{u"astronaut.jpg"_s, u"mirror.jpg"_s, u"wide.jpg"_s}));
    EXPECT_EQ(awaitingOf(group), QStringList());
    EXPECT_EQ(proposedFor(group), QStringList());
    EXPECT_TRUE(inOneUnnamedGroup({u"bright.jpg"_s, u"small.jpg"_s}));

    // And so after a restart of the program.
    const std::unique_ptr<Store> restarted = restartedStore();
    restarted->run({u"list"_s});
    ASSERT_TRUE(waitStoreIdle(*restarted, 60000));
    EXPECT_EQ(restarted->index().faceTables().ownerFaces().value(group).size(), 3);
}

TEST_F(FaceDecisionsEndToEndTest, NoToAProposalForAFaceOfAnUnnamedGroupHolds)
{
    const QString anna = annaWithProposals();
    answerNoForTheMirrorAndExpectItHolds(anna);
}

TEST_F(FaceDecisionsEndToEndTest, NoToAProposalForAFaceMergedIntoThePersonTakesItOffTheirList)
{
    // The astronaut's unnamed group merged into Anna: her faces there are hers, unconfirmed, and
    // the refresh proposes her for them.
    const QString anna = annaWithProposals();
    decide({u"merge-people"_s, jsonList({anna, faceOn(u"mirror.jpg"_s).person}), u"Анна"_s});
    refresh();
    ASSERT_EQ(faceOn(u"mirror.jpg"_s).person, anna);
    ASSERT_EQ(proposedFor(anna), annaPhotos.mid(1));
    answerNoForTheMirrorAndExpectItHolds(anna);
}

TEST_F(FaceDecisionsEndToEndTest, RejectingAllPendingAfterAReviewReturnsTheNewProposalsForGood)
{
    const QString anna = faceOn(annaPhotos[0]).person;
    review(anna, u"Анна"_s, {u"small.jpg"_s});
    // Later, more photos of her: found, grouped, and proposed as Anna.
    const QString later = scratch(u"Позже"_s);
    ASSERT_TRUE(writeVariants(later, u"/astronaut.png"_s,
                              {{u"again.jpg"_s, Variant::Same}, {u"again-mirror.jpg"_s, Variant::Mirrored}}));
    scanFolders({later});
    ASSERT_EQ(errorText(), "");
    refresh();
    const QStringList added = {u"again-mirror.jpg"_s, u"again.jpg"_s};
    ASSERT_EQ(awaitingOf(anna), added);

    rejectAllForGood(anna, 2);
    EXPECT_EQ(confirmedOf(anna),
              (QStringList{u"astronaut.jpg"_s, u"bright.jpg"_s, u"mirror.jpg"_s, u"wide.jpg"_s}));
    EXPECT_TRUE(inOneUnnamedGroup(added));
}

TEST_F(FaceDecisionsEndToEndTest, RejectingAllPendingAfterAMergeReturnsProposedAndMergedFaces)
{
    const QString anna = annaWithProposals();
    const QString borisGroup = faceOn(borisPhotos[0]).person;
    decide({u"merge-people"_s, jsonList({anna, borisGroup}), u"Анна"_s});
    QStringList pending = annaPhotos.mid(1) + borisPhotos;
    pending.sort();
    ASSERT_EQ(awaitingOf(anna), pending);

    rejectAllForGood(anna, 7);
    EXPECT_EQ(confirmedOf(anna), QStringList{annaPhotos[0]});
    EXPECT_TRUE(inOneUnnamedGroup(annaPhotos.mid(1)));
    EXPECT_TRUE(inOneUnnamedGroup(borisPhotos));
}

// "Добавить лицо": a box drawn over a person's face and named is kept with its box, name and picture,
// but a drawn box is often part of a face and never a sample: the refresh after it proposes that name
// for no other face, and the faces found stay grouped as they were.
TEST_F(FaceDecisionsEndToEndTest, AFaceDrawnAndNamedByHandIsProposedForNoOtherFace)
{
    const Face found = faceOn(annaPhotos[0]);
    ASSERT_EQ(found.box.size(), 4);
    // Inside the found face, as a user draws it; compact JSON, as the face editor sends it.
    const QList<double> box = {found.box[0] + found.box[2] * 0.1, found.box[1] + found.box[3] * 0.1,
                               found.box[2] * 0.8, found.box[3] * 0.8};
    QJsonArray numbers;
    for (double value : box)
        numbers.append(value);
    decide({u"add-face"_s, found.photo, QString::fromUtf8(QJsonDocument(numbers).toJson(QJsonDocument::Compact)),
            u"Незнакомец "_s});
    ASSERT_TRUE(store().savedManualFaceID());
    refresh();

    const QString stranger = personNamed(u"Незнакомец"_s);
    ASSERT_FALSE(stranger.isEmpty());
    EXPECT_EQ(confirmedOf(stranger), QStringList{annaPhotos[0]});
    EXPECT_EQ(proposedFor(stranger), QStringList());
    EXPECT_EQ(awaitingOf(stranger), QStringList());
    EXPECT_TRUE(inOneUnnamedGroup(annaPhotos));
    const Face *drawn = nullptr;
    for (const Face &face : store().data().faces)
        if (face.id == *store().savedManualFaceID())
            drawn = &face;
    ASSERT_TRUE(drawn);
    for (qsizetype i = 0; i < 4; ++i)
        EXPECT_NEAR(drawn->box[i], box[i], 1e-9);
    EXPECT_TRUE(QFile::exists(drawn->thumb));
}

TEST_F(FaceDecisionsEndToEndTest, AMergeWithAutomaticBackupsOnCopiesTheCatalogFirst)
{
    decide({u"assign"_s, faceOn(annaPhotos[0]).id, u"Анна"_s});
    decide({u"assign"_s, faceOn(borisPhotos[0]).id, u"Борис"_s});
    const QString anna = personNamed(u"Анна"_s);
    const QDir backups(QDir(catalogFolder()).filePath(u"backups"_s));
    const QStringList before = backups.entryList({u"catalog-*.sqlite"_s}, QDir::Files);

    store().run({u"backup-policy"_s});
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(store().backupPolicy() && store().backupPolicy()->enabled);
    decide({u"merge-people"_s, jsonList({anna, personNamed(u"Борис"_s)}), u"Анна"_s});
    refresh();
    EXPECT_EQ(confirmedOf(anna), (QStringList{annaPhotos[0], borisPhotos[0]}));
    EXPECT_EQ(personNamed(u"Борис"_s), QString());

    QStringList made = backups.entryList({u"catalog-*.sqlite"_s}, QDir::Files);
    for (const QString &name : before)
        made.removeAll(name);
    ASSERT_EQ(made.size(), 1) << made.join(u", "_s).toStdString();
    // The copy is the catalog as it was before the merge: both people, as a restore would bring back.
    const QString restored = scratch(u"restored"_s);
    ASSERT_TRUE(QDir().mkpath(restored));
    ASSERT_TRUE(QFile::copy(backups.filePath(made.first()), QDir(restored).filePath(u"catalog.sqlite"_s)));
    const std::unique_ptr<Store> copy = storeOn(restored);
    copy->run({u"list"_s});
    ASSERT_TRUE(waitStoreIdle(*copy, 60000));
    QStringList names;
    for (const Person &person : copy->data().people) {
        if (!person.name.isEmpty())
            names.append(person.name);
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Анна"_s, u"Борис"_s}));
}

namespace {

// One user action after another on one catalog: the command built from what the catalog shows
// now, then what the user sees after the refresh that follows it (or at once, before any refresh).
struct Step
{
    const char *what;
    std::function<QStringList()> command;
    std::function<void()> seen;
    bool refreshFirst = true;
};

} // namespace

class FaceStepsEndToEndTest : public FaceDecisionsEndToEndTest
{
protected:
    void play(const std::vector<Step> &steps)
    {
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            const QStringList command = step.command();
            ASSERT_NO_FATAL_FAILURE(decide(command));
            if (step.refreshFirst) {
                ASSERT_NO_FATAL_FAILURE(refresh());
            }
            step.seen();
        }
    }
    // The list of faces kept out of recognition, by photo.
    QStringList ignoredPhotos()
    {
        QStringList rels;
        for (const Face &face : store().index().faceTables().ignoredFaces())
            rels.append(photoById(face.photo)->rel);
        rels.sort();
        return rels;
    }
    std::optional<PeopleAlbum> album()
    {
        const auto &albums = store().data().peopleAlbums;
        return albums && !albums->isEmpty() ? std::optional(albums->first()) : std::nullopt;
    }
    QStringList albumMembers()
    {
        QStringList names;
        const std::optional<PeopleAlbum> shown = album();
        for (const QString &id : shown->people)
            names.append(nameOf(id));
        return names;
    }
};

TEST_F(FaceStepsEndToEndTest, NamingSingleFacesAnsweringAProposalAndRenaming)
{
    QString vera;
    play({
        {"assign",
         [&] {
             return QStringList{u"assign"_s, faceOn(u"mirror.jpg"_s).id, u"Вера"_s};
         },
         [&] {
             vera = personNamed(u"Вера"_s);
             EXPECT_EQ(confirmedOf(vera), QStringList{u"mirror.jpg"_s});
             EXPECT_EQ(awaitingOf(vera),
                       (QStringList{u"astronaut.jpg"_s, u"bright.jpg"_s, u"small.jpg"_s, u"wide.jpg"_s}));
         }},
        {"accept-suggestion",
         [&] {
             return QStringList{u"accept-suggestion"_s, faceOn(u"astronaut.jpg"_s).id, vera};
         },
         [&] {
             EXPECT_EQ(confirmedOf(vera), (QStringList{u"astronaut.jpg"_s, u"mirror.jpg"_s}));
         }},
        {"set-portrait",
         [&] {
             return QStringList{u"set-portrait"_s, vera, faceOn(u"astronaut.jpg"_s).id};
         },
         [&] { EXPECT_EQ(store().index().people.value(vera).portraitFace, faceOn(u"astronaut.jpg"_s).id); }},
        {"rename-person",
         [&] {
             return QStringList{u"rename-person"_s, vera, u"Вера Павловна"_s};
         },
         [&] {
             EXPECT_EQ(nameOf(vera), u"Вера Павловна"_s);
             EXPECT_EQ(confirmedOf(vera), (QStringList{u"astronaut.jpg"_s, u"mirror.jpg"_s}));
         }},
        {"detach",
         [&] {
             return QStringList{u"detach"_s, faceOn(u"mirror.jpg"_s).id};
         },
         [&] {
             // Not hers any more, back without a name, and not proposed as hers again while the
             // faces around it are.
             EXPECT_EQ(confirmedOf(vera), QStringList{u"astronaut.jpg"_s});
             EXPECT_EQ(awaitingOf(vera), (QStringList{u"bright.jpg"_s, u"small.jpg"_s, u"wide.jpg"_s}));
             EXPECT_TRUE(inOneUnnamedGroup({u"mirror.jpg"_s}));
         }},
    });
}

TEST_F(FaceStepsEndToEndTest, KeepingFacesOutOfRecognitionAndBringingThemBack)
{
    const QString borisGroup = faceOn(borisPhotos[0]).person;
    QString single;
    play({
        {"ignore",
         [&] {
             return QStringList{u"ignore"_s, faceOn(u"small.jpg"_s).id};
         },
         [&] {
             EXPECT_EQ(ignoredPhotos(), QStringList{u"small.jpg"_s});
             EXPECT_EQ(awaitingOf(faceOn(annaPhotos[0]).person),
                       (QStringList{u"astronaut.jpg"_s, u"bright.jpg"_s, u"mirror.jpg"_s, u"wide.jpg"_s}));
         }},
        {"unignore",
         [&] {
             return QStringList{u"unignore"_s, faceOn(u"small.jpg"_s).id};
         },
         [&] {
             // Back at once, as a group of its own the user can name in the list.
             single = faceOn(u"small.jpg"_s).person;
             EXPECT_EQ(ignoredPhotos(), QStringList());
             EXPECT_EQ(awaitingOf(single), QStringList{u"small.jpg"_s});
         },
         false},
        {"assign-single",
         [&] {
             return QStringList{u"assign-single"_s, single, faceOn(u"small.jpg"_s).id, u"Глеб"_s};
         },
         [&] {
             // The group itself became Gleb, and he is proposed for the astronaut's other faces.
             EXPECT_EQ(personNamed(u"Глеб"_s), single);
             EXPECT_EQ(confirmedOf(single), QStringList{u"small.jpg"_s});
             EXPECT_EQ(awaitingOf(single),
                       (QStringList{u"astronaut.jpg"_s, u"bright.jpg"_s, u"mirror.jpg"_s, u"wide.jpg"_s}));
         }},
        {"not-person",
         [&] {
             return QStringList{u"not-person"_s, faceOn(u"bright.jpg"_s).id};
         },
         [&] {
             const Face bright = faceOn(u"bright.jpg"_s);
             EXPECT_EQ(bright.isNotPerson, std::optional(true));
             EXPECT_EQ(bright.person, QString());
             EXPECT_EQ(awaitingOf(single), (QStringList{u"astronaut.jpg"_s, u"mirror.jpg"_s, u"wide.jpg"_s}));
         }},
        {"ignore-group",
         [&] {
             return QStringList{u"ignore-group"_s, borisGroup};
         },
         [&] {
             QStringList boris = borisPhotos;
             boris.sort();
             EXPECT_EQ(ignoredPhotos(), boris);
             EXPECT_FALSE(store().index().people.contains(borisGroup));
         }},
    });
}

TEST_F(FaceStepsEndToEndTest, PeopleAlbumsAndRemovingAPerson)
{
    decide({u"assign"_s, faceOn(annaPhotos[0]).id, u"Анна"_s});
    decide({u"assign"_s, faceOn(borisPhotos[0]).id, u"Борис"_s});
    const QString anna = personNamed(u"Анна"_s);
    const QString boris = personNamed(u"Борис"_s);
    QString albumID;
    const auto selection = [this](const QString &name, const QStringList &people, const QStringList &before) {
        decideOn(name, people, before);
        refresh();
    };
    selection(u"save-people-album"_s, {anna, boris}, {QString(), u"Семья"_s});
    ASSERT_TRUE(album());
    albumID = album()->id;
    EXPECT_EQ(album()->name, u"Семья"_s);
    QStringList members = albumMembers();
    members.sort();
    EXPECT_EQ(members, (QStringList{u"Анна"_s, u"Борис"_s}));

    selection(u"replace-people-album"_s, {boris}, {albumID, u"Родные"_s});
    EXPECT_EQ(album()->name, u"Родные"_s);
    EXPECT_EQ(albumMembers(), QStringList{u"Борис"_s});

    selection(u"remove-people-album-members"_s, {boris}, {albumID});
    ASSERT_TRUE(album());
    EXPECT_EQ(albumMembers(), QStringList());

    play({
        {"delete-people-album",
         [&] {
             return QStringList{u"delete-people-album"_s, albumID};
         },
         [&] { EXPECT_EQ(album(), std::nullopt); }},
        {"remove-person",
         [&] {
             return QStringList{u"remove-person"_s, boris};
         },
         [&] {
             // Boris is gone; his face is back with his other faces, without a name.
             EXPECT_EQ(personNamed(u"Борис"_s), QString());
             EXPECT_TRUE(inOneUnnamedGroup(borisPhotos));
             EXPECT_EQ(confirmedOf(anna), QStringList{annaPhotos[0]});
         }},
    });
}
