#include "EndToEndStore.h"
#include "model/BackendAnswerJson.h"
#include "model/BackendJsonDecoder.h"
#include "model/CatalogJson.h"
#include "model/DuplicateJson.h"
#include "model/PhotoTrashJson.h"
#include "model/StorageJson.h"
#include "store/BackendProtocol.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

// The keys of the records the stand-in answers with are spelled in its modules, and the application's
// in its record tables (model/*Json.cpp). The stand-in's answers, made here by the commands that make
// them on a small catalog, must be records the application reads whole: each answer decoded by the
// application's table and written again by it has every key the stand-in sent, at every depth, and no
// other. A key one side spells otherwise is a key the other reads as absent.

using namespace EndToEndPhotos;
using namespace Qt::StringLiterals;

namespace {

class AnswerKeysTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(QFileInfo::exists(resources + u"/python_launcher.py"_s))
            << "the backend is not installed";
    }

    // The answer lines of one command as the application starts it, each line's object; the command's
    // error, when it answered one, fails the test.
    QList<QJsonObject> run(const QStringList &arguments)
    {
        QProcess backend;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"KESTRELA_CATALOG"_s, scratch.filePath(u"catalog"_s));
        // No face pass on an add: the faces here are the ones drawn by hand.
        environment.insert(u"KESTRELA_NODE"_s, u"/nonexistent/node"_s);
        backend.setProcessEnvironment(environment);
        backend.start(resources + u"/python/bin/python3"_s,
                      QStringList{u"-I"_s, u"-B"_s, u"-u"_s, resources + u"/python_launcher.py"_s} +
                          arguments);
        backend.closeWriteChannel();
        if (!backend.waitForFinished(120000)) {
            ADD_FAILURE() << arguments.join(u' ').toStdString() << " did not end";
            return {};
        }
        QList<QJsonObject> lines;
        for (const QByteArray &line : backend.readAllStandardOutput().split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.isEmpty())
                continue;
            EXPECT_FALSE(object.contains(AnswerKey::error))
                << arguments.join(u' ').toStdString() << ": "
                << object.value(AnswerKey::error).toString().toStdString();
            lines.append(object);
        }
        return lines;
    }

    // The last value the command answered under key.
    QJsonValue answered(const QStringList &arguments, QLatin1StringView key)
    {
        QJsonValue value;
        for (const QJsonObject &line : run(arguments))
            if (line.contains(key))
                value = line.value(key);
        EXPECT_FALSE(value.isUndefined())
            << arguments.join(u' ').toStdString() << " answered no " << key.data();
        return value;
    }

    QString selection(const QJsonArray &ids)
    {
        const QString path =
            scratch.filePath(u"vantory-selection-"_s +
                             QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".json"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(ids).toJson(QJsonDocument::Compact));
        return u"@"_s + path;
    }

    QTemporaryDir scratch;
    const QString resources = QStringLiteral(KESTRELA_APP_DIR "/share/kestrela");
};

// Where the keys of what was sent and of what the application made of it differ, each as its path
// ("catalog.roots[0].mount"); a null sent stands for no value.
void keyDifferences(const QJsonValue &sent, const QJsonValue &read, const QString &path, QStringList &out)
{
    if (sent.isObject() && read.isObject()) {
        const QJsonObject sentObject = sent.toObject();
        const QJsonObject readObject = read.toObject();
        for (auto key = sentObject.begin(); key != sentObject.end(); ++key) {
            if (key.value().isNull())
                continue;
            if (!readObject.contains(key.key()))
                out.append(path + u'.' + key.key() + u" (sent, not read)"_s);
            else
                keyDifferences(key.value(), readObject.value(key.key()), path + u'.' + key.key(), out);
        }
        for (auto key = readObject.begin(); key != readObject.end(); ++key)
            if (sentObject.value(key.key()).isNull())
                out.append(path + u'.' + key.key() + u" (read, not sent)"_s);
    } else if (sent.isArray() && read.isArray()) {
        const QJsonArray sentArray = sent.toArray();
        const QJsonArray readArray = read.toArray();
        for (qsizetype i = 0; i < std::min(sentArray.size(), readArray.size()); ++i)
            keyDifferences(sentArray[i], readArray[i], path + u'[' + QString::number(i) + u']', out);
    }
}

// The answer under key decoded as a T and written again by the application's table, against what
// was sent.
template <typename T> void expectReadWhole(const QJsonValue &sent, const char *key)
{
    SCOPED_TRACE(key);
    ASSERT_TRUE(sent.isObject()) << "no object was sent";
    BackendJsonDecoder decoder;
    const std::optional<T> record =
        decoder.decode<T>(QJsonDocument(sent.toObject()).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(record)
        << "the application's table did not read the answer: "
        << QJsonDocument(sent.toObject()).toJson(QJsonDocument::Compact).left(600).toStdString();
    QStringList differences;
    keyDifferences(sent, QJsonDocument::fromJson(encodedJson(*record)).object(), QString::fromLatin1(key),
                   differences);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u"\n"_s).toStdString();
}

} // namespace

TEST_F(AnswerKeysTest, EveryRecordTheStandInAnswersWithIsReadWholeByTheApplication)
{
    const QString kept = scratch.filePath(u"Фото"_s);
    const QString archived = scratch.filePath(u"Архив"_s);
    ASSERT_TRUE(writeJpeg(QDir(kept).filePath(u"море.jpg"_s)));
    ASSERT_TRUE(writeJpeg(QDir(kept).filePath(u"лес.jpg"_s), 200, 100));
    ASSERT_TRUE(writeJpeg(QDir(kept).filePath(u"пропавший.jpg"_s), 100, 200));
    ASSERT_TRUE(writeJpeg(QDir(archived).filePath(u"старое.jpg"_s)));
    const QJsonObject added =
        answered({Command::scanFolders, selection({kept, archived})}, AnswerKey::catalog).toObject();
    QString photoID, rootID, archivedID, goneID;
    for (const QJsonValue &photo : added.value(u"photos").toArray()) {
        if (photo[u"rel"].toString() == u"море.jpg")
            photoID = photo[u"id"].toString();
        if (photo[u"rel"].toString() == u"пропавший.jpg")
            goneID = photo[u"id"].toString();
    }
    for (const QJsonValue &root : added.value(u"roots").toArray())
        (root[u"path"].toString() == kept ? rootID : archivedID) = root[u"id"].toString();
    ASSERT_FALSE(photoID.isEmpty() || rootID.isEmpty() || archivedID.isEmpty() || goneID.isEmpty());

    // A person with a face drawn by hand, an album of each kind, a group of folders, a folder taken out
    // of the program and a photo whose file went.
    const QJsonObject decision =
        answered({Command::addFace, photoID, u"[0.1,0.1,0.3,0.3]"_s, u"Анна"_s}, AnswerKey::decision)
            .toObject();
    expectReadWhole<DecisionUpdate>(decision, "decision");
    const QJsonObject named = answered({Command::list}, AnswerKey::catalog).toObject();
    const QJsonArray people = named.value(u"people").toArray();
    const QJsonArray faces = named.value(u"faces").toArray();
    ASSERT_FALSE(people.isEmpty() || faces.isEmpty());
    run({Command::setPortrait, people.first()[u"id"].toString(), faces.first()[u"id"].toString()});
    run({Command::indexPhotoText, selection({photoID})});
    run({Command::saveAlbum, QString(), u"Отпуск"_s, selection({photoID})});
    run({Command::savePeopleAlbum, QString(), u"Семья"_s, selection({people.first()[u"id"].toString()})});
    run({Command::saveRootGroup, QString(), u"Диски"_s,
         QJsonDocument(QJsonArray{rootID}).toJson(QJsonDocument::Compact)});
    run({Command::archiveRoot, archivedID});
    ASSERT_TRUE(QFile::remove(QDir(kept).filePath(u"пропавший.jpg"_s)));
    const QJsonValue catalog = answered({Command::syncFiles}, AnswerKey::catalog);
    for (const char *list : {"roots", "photos", "faces", "people", "albums", "peopleAlbums", "folderGroups",
                             "archivedRoots", "locations", "missingPhotos"})
        EXPECT_FALSE(catalog[QLatin1StringView(list)].toArray().isEmpty()) << "the catalog holds no " << list;
    expectReadWhole<Catalog>(catalog, "catalog");

    expectReadWhole<FileMetadata>(answered({Command::metadata, photoID}, AnswerKey::metadata), "metadata");
    expectReadWhole<StorageInfo>(answered({Command::storageInfo}, AnswerKey::storageInfo), "storageInfo");
    expectReadWhole<StoragePolicy>(answered({Command::backupPolicy}, AnswerKey::backupPolicy),
                                   "backupPolicy");
    expectReadWhole<DuplicateReport>(
        answered({Command::duplicatesScan, Argument::exact}, AnswerKey::duplicateReport), "duplicateReport");
    expectReadWhole<PhotoUpdate>(
        answered({Command::indexPlaces, selection({photoID})}, AnswerKey::photoUpdate), "photoUpdate");
    expectReadWhole<PhotoTrashPlan>(
        answered({Command::photoTrashPrepare, selection({photoID})}, AnswerKey::photoTrashReady),
        "photoTrashReady");
}
