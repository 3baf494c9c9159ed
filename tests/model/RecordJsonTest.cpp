/*
 * Holds the JSON coding of the backend's records to one set of rules and checks the decoder's
 * handling of memory. A table lists each record with a full sample and its keys, and generic tests
 * decode and encode every row. Further tests cover value types, nested faults and the parser's
 * buffers, which outlive a decoder and are handed on. The catalog tests decode against an earlier
 * catalog or read long lists in parts, and demand the value a plain decode gives as well as shared
 * text storage. Parsed elements belong to their decoder, decoded records do not.
 */
#include "model/BackendJsonDecoder.h"
#include "model/ParallelTasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

// Every record against the same coding rules: the sample holds every field in table order, so
// decoding and encoding it again must give the very same text; each required key is needed and may
// not be null, each optional key may be missing or null, unknown keys are ignored.

namespace {

struct RecordCase
{
    const char *name;
    // Decodes the text and, on success, returns the record's encoding.
    std::function<std::optional<QByteArray>(const QByteArray &)> reencode;
    // Compact JSON spelled exactly as the encoder writes it, number forms included, since the
    // round trip compares bytes.
    QByteArray sample;
    // Keys of the record itself, not of the records nested in it, which have rows of their own. A
    // key takes part in the missing and null tests only if it is in one of these two lists.
    QStringList required;
    QStringList optional;
};

// Erases the record type, so that rows for different records fit one table. It returns nothing
// both for text that does not parse and for text that breaks a record's rules; a row that expects
// failure cannot tell the two apart.
template <typename T> std::optional<QByteArray> reencodeAs(const QByteArray &text)
{
    BackendJsonDecoder decoder;
    const std::optional<T> record = decoder.decode<T>(text);
    if (!record)
        return std::nullopt;
    return encodedJson(*record);
}

// QJsonObject sorts its keys, so the result has them in alphabetical order and not in the
// sample's. Every test that goes through here therefore also shows that fields are found by name
// and not by place. The sample must be a JSON object; anything else would turn into an empty one.
QByteArray withObject(const QByteArray &sample, const std::function<void(QJsonObject &)> &change)
{
    QJsonObject object = QJsonDocument::fromJson(sample).object();
    change(object);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The empty region is a present value and has to be written again, unlike an absent optional.
const QByteArray shootingLocationSample =
    R"({"country":"Россия","city":"Санкт-Петербург","region":"","place":"Эрмитаж","latitude":59.9398,"longitude":30.3146,"approximate":false,"manual":true,"replaceCoordinates":false})";
// Holds escaped quotes, an escaped line break and non-ASCII letters, so the round trip also pins
// how the encoder escapes text.
const QByteArray photoSample =
    R"({"id":"p1","root":"r1","rel":"2021/Лето/IMG_0001.jpg","stamp":"1620000000:2048","thumb":"/cat/thumbs/p1.jpg","date":"2021-06-01 10:00:00","path":"/media/disk/2021/Лето/IMG_0001.jpg","width":4032,"height":3024,"needsReview":false,"reason":"файл изменён","shotDate":"2021-06-01","searchText":"море \"пляж\"\n"})";
// Here confirmed and ignored are integers while isNotPerson is a flag; the type tests keep the two
// kinds from standing in for each other.
const QByteArray faceSample =
    R"({"id":"f1","photo":"p1","person":"u7","thumb":"/cat/faces/f1.jpg","confirmed":1,"box":[0.25,0.1,0.125,0.2],"ignored":0,"suggestedPerson":"n2","isNotPerson":false})";
const QByteArray photoLocationSample =
    R"({"photo":"p1","country":"Россия","city":"Казань","region":"Татарстан","place":"","latitude":55.796,"longitude":49.106,"approximate":true,"manual":false,"derivedNames":{"country":"Россия","city":"Казань","region":"Татарстан"}})";

// Built from the samples above, so a field added to one of them reaches the catalog's round trip
// too. The list acknowledgedMissingPhotos is present but empty and must come back as [], not be
// dropped. The first entries of photos, faces, locations and albums are also what the tests of
// malformed nested records alter.
QByteArray catalogSample()
{
    return R"({"roots":[{"id":"r1","path":"/media/disk/Фото","volume":"uuid:1234","online":true}],"photos":[)" +
           photoSample + R"(],"faces":[)" + faceSample +
           R"(],"people":[{"id":"n2","name":"Анна","portraitFace":"f1"}],"catalog":"/home/u/.local/share/Kestrela","message":"Готово","locations":[)" +
           photoLocationSample +
           R"(],"albums":[{"id":"a1","name":"Отпуск","photos":["p1"]}],"peopleAlbums":[{"id":"pa1","name":"Семья","people":["n2"]}],"folderGroups":[{"id":"g1","name":"Диски","roots":["r1"]}],"archivedRoots":[{"id":"r0","path":"/old","photos":12}],"missingPhotos":[)" +
           photoSample + R"(],"acknowledgedMissingPhotos":[])" + "}";
}

// Built on the first call and shared by all tests that loop over it; the rows are read only. For a
// new field, extend the sample at the place where the encoder writes it and add the key to one of
// the two lists, else only the round trip covers it.
const QList<RecordCase> &recordCases()
{
    static const QList<RecordCase> cases = {
        {"Root",
         reencodeAs<Root>,
         R"({"id":"r1","path":"/p","volume":"dev:42","online":false,"mount":"/home/u/Диск","identity":"2049:131073"})",
         {"id", "path", "volume", "online"},
         {"mount", "identity"}},
        {"Photo",
         reencodeAs<Photo>,
         photoSample,
         {"id", "root", "rel", "stamp", "thumb", "date", "path", "width", "height"},
         {"needsReview", "reason", "shotDate", "searchText"}},
        {"Face",
         reencodeAs<Face>,
         faceSample,
         {"id", "photo", "person", "thumb", "confirmed", "box", "ignored"},
         {"suggestedPerson", "isNotPerson"}},
        {"Person",
         reencodeAs<Person>,
         R"({"id":"n1","name":"","portraitFace":"f9"})",
         {"id", "name"},
         {"portraitFace"}},
        {"Album",
         reencodeAs<Album>,
         R"({"id":"a1","name":"Альбом","photos":["p1","p2"]})",
         {"id", "name", "photos"},
         {}},
        {"PeopleAlbum",
         reencodeAs<PeopleAlbum>,
         R"({"id":"pa","name":"Друзья","people":["n1"]})",
         {"id", "name", "people"},
         {}},
        {"FolderGroup",
         reencodeAs<FolderGroup>,
         R"({"id":"g","name":"Группа","roots":[]})",
         {"id", "name", "roots"},
         {}},
        {"ArchivedRoot",
         reencodeAs<ArchivedRoot>,
         R"({"id":"r","path":"/p","photos":-5})",
         {"id", "path", "photos"},
         {}},
        {"Catalog",
         reencodeAs<Catalog>,
         catalogSample(),
         {"roots", "photos", "faces", "people", "catalog", "message"},
         {"locations", "albums", "peopleAlbums", "folderGroups", "archivedRoots", "missingPhotos",
          "acknowledgedMissingPhotos"}},
        {"PhotoLocation",
         reencodeAs<PhotoLocation>,
         photoLocationSample,
         {"photo", "country", "city", "region", "place", "approximate"},
         {"latitude", "longitude", "manual", "derivedNames"}},
        {"SettlementNames",
         reencodeAs<SettlementNames>,
         R"({"country":"Россия","city":"Казань","region":"Республика Татарстан"})",
         {"country", "city", "region"},
         {}},
        {"ShootingLocation",
         reencodeAs<ShootingLocation>,
         shootingLocationSample,
         {"country", "city", "region", "place", "approximate"},
         {"latitude", "longitude", "manual", "replaceCoordinates"}},
        {"NamedSettlement",
         reencodeAs<NamedSettlement>,
         R"({"name":"Канзас-Сити","latitude":39.09973,"longitude":-94.57857})",
         {"name", "latitude", "longitude"},
         {}},
        {"MetadataItem",
         reencodeAs<MetadataItem>,
         R"({"key":"IFD0:Make","value":"Canon"})",
         {"key", "value"},
         {}},
        {"FileMetadata",
         reencodeAs<FileMetadata>,
         R"({"photoID":"p1","path":"/a.jpg","names":["Анна"],"keywords":["море","лето"],"regionNames":[],"shotDate":"2021-06-01","description":"Вечер","revision":"r5","format":"JPEG","readToken":"t","canEdit":true,"allTags":[{"key":"IFD0:Make","value":"Canon"}],"fileSize":9000000000,"fileModified":"2021-06-01T10:00:00","fileCreated":"2021-06-01T09:00:00","location":)" +
             shootingLocationSample + R"(,"exifLocation":)" + shootingLocationSample +
             R"(,"xmpLocation":{"country":"","city":"","region":"","place":"","approximate":false},"derivedLocation":)" +
             shootingLocationSample +
             R"(,"derivedSettlement":{"name":"Казань","latitude":55.78874,"longitude":49.12214},"uncertainTexts":["çà et là"]})",
         {"photoID", "path", "names", "keywords", "regionNames"},
         {"shotDate", "description", "revision", "format", "readToken", "canEdit", "allTags", "fileSize",
          "fileModified", "fileCreated", "location", "exifLocation", "xmpLocation", "derivedLocation",
          "derivedSettlement", "uncertainTexts"}},
        {"DecisionUpdate",
         reencodeAs<DecisionUpdate>,
         R"({"photoID":"p1","faces":[)" + faceSample +
             R"(],"people":[{"id":"n2","name":"Анна"}],"message":"Сохранено","removedPeople":["u7"],"savedFaceID":"f1","removedFaces":["f0"]})",
         {"faces", "people", "message"},
         {"photoID", "removedPeople", "savedFaceID", "removedFaces"}},
        {"PhotoUpdate",
         reencodeAs<PhotoUpdate>,
         R"({"photos":[)" + photoSample + R"(],"removedPhotos":["p9"],"locations":[)" + photoLocationSample +
             R"(],"message":"Обновлено"})",
         {"photos", "removedPhotos", "locations", "message"},
         {}},
        {"DuplicateSearchScope",
         reencodeAs<DuplicateSearchScope>,
         R"({"folders":[{"root":"r1","relative":""},{"root":"r1","relative":"2021/Лето"}],"includeSubfolders":false})",
         {"folders", "includeSubfolders"},
         {}},
        {"DuplicateReport",
         reencodeAs<DuplicateReport>,
         R"({"groups":[{"id":"g1","kind":"exact","members":[{"id":"p1","path":"/a.jpg","thumb":"/t/a.jpg","hash":"ab12","stamp":"s","width":10,"height":20,"size":3000}]}],"level":"similar","checked":120,"errors":0,"created":"14.12.2026, 10:00","scope":{"folders":[{"root":"r1","relative":"x"}],"includeSubfolders":true}})",
         {"groups", "level", "checked", "errors", "created"},
         {"scope"}},
        {"DuplicateGroup",
         reencodeAs<DuplicateGroup>,
         R"({"id":"g","kind":"similar","members":[]})",
         {"id", "kind", "members"},
         {}},
        {"DuplicateMember",
         reencodeAs<DuplicateMember>,
         R"({"id":"p1","path":"/a.jpg","thumb":"/t/a.jpg","hash":"ab12","stamp":"s","width":10,"height":20,"size":3000})",
         {"id", "path", "thumb", "hash", "stamp", "width", "height", "size"},
         {}},
        {"PhotoTrashPlan",
         reencodeAs<PhotoTrashPlan>,
         R"({"token":"tok","journal":"/cat/trash/photo-trash-tok.json","items":[{"id":"p1","path":"/a b.jpg","hash":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}],"completed":[{"id":"p0","trash":""}],"receipts":"/cat/trash/photo-trash-tok.receipts"})",
         {"token", "journal", "items", "completed"},
         {"receipts"}},
        {"PhotoTrashReceipt",
         reencodeAs<PhotoTrashReceipt>,
         R"({"id":"p1","trash":"/home/u/.local/share/Trash/files/a.jpg"})",
         {"id", "trash"},
         {}},
        {"StoragePolicy",
         reencodeAs<StoragePolicy>,
         R"({"enabled":true,"maxCopies":10,"maxBytes":5000000000})",
         {"enabled", "maxCopies", "maxBytes"},
         {}},
        {"StorageInfo",
         reencodeAs<StorageInfo>,
         R"({"policy":{"enabled":false,"maxCopies":3,"maxBytes":0},"entries":[{"id":"e1","name":"catalog-1.sqlite","path":"/b/catalog-1.sqlite","kind":"backup","label":"Копия","bytes":1000,"created":1700000000.25,"protected":true}],"token":"list-1","databaseBytes":1,"thumbnailBytes":2,"cacheBytes":3,"freeBytes":4,"backupBytes":5,"originalBytes":6,"message":"","manualBackups":[{"id":"m1","name":"Копия","path":"/m","status":"проверена","bytes":7,"created":0,"verified":1.5,"available":true,"protected":false}],"estimatedSnapshotBytes":8,"estimatedCopyCapacity":9})",
         {"policy", "entries", "token", "databaseBytes", "thumbnailBytes", "cacheBytes", "freeBytes",
          "backupBytes", "originalBytes", "message"},
         {"manualBackups", "estimatedSnapshotBytes", "estimatedCopyCapacity"}},
        {"ManualBackup",
         reencodeAs<ManualBackup>,
         R"({"id":"m1","name":"n","path":"/m","status":"ok","bytes":7,"created":0,"verified":1.5,"available":false,"protected":true})",
         {"id", "name", "path", "status", "bytes", "created", "verified", "available"},
         {"protected"}},
    };
    return cases;
}

} // namespace

TEST(RecordJson, SampleWithEveryFieldRoundTripsToTheSameText)
{
    for (const RecordCase &c : recordCases()) {
        const std::optional<QByteArray> encoded = c.reencode(c.sample);
        // The assertion guards the dereference in the next line and names the record that failed
        // to decode.
        ASSERT_TRUE(encoded) << c.name;
        EXPECT_EQ(*encoded, c.sample) << c.name;
    }
}

TEST(RecordJson, RequiredKeysMustBePresentAndNotNull)
{
    for (const RecordCase &c : recordCases()) {
        for (const QString &key : c.required) {
            EXPECT_FALSE(c.reencode(withObject(c.sample, [&](QJsonObject &o) { o.remove(key); })))
                << c.name << " without " << key.toStdString();
            // Assigning Null keeps the key with an explicit null, which is another case than the
            // removed key above: a decoder that only looked for presence would accept it.
            EXPECT_FALSE(c.reencode(withObject(c.sample, [&](QJsonObject &o) { o[key] = QJsonValue::Null; })))
                << c.name << " with null " << key.toStdString();
        }
    }
}

TEST(RecordJson, OptionalKeysMissingOrNullAreAbsentAndNotWritten)
{
    for (const RecordCase &c : recordCases()) {
        for (const QString &key : c.optional) {
            // The quotes and the colon make this match the whole key, so manual does not match
            // manualBackups, nor location the end of another key's name.
            const QByteArray quotedKey = "\"" + key.toUtf8() + "\":";
            const auto missing = c.reencode(withObject(c.sample, [&](QJsonObject &o) { o.remove(key); }));
            const auto null =
                c.reencode(withObject(c.sample, [&](QJsonObject &o) { o[key] = QJsonValue::Null; }));
            // Both results are dereferenced below. Only one key is taken out at a time, so each
            // optional has to be optional by itself, even latitude while longitude stays.
            ASSERT_TRUE(missing && null) << c.name << " " << key.toStdString();
            EXPECT_EQ(*missing, *null) << c.name << " " << key.toStdString();
            EXPECT_FALSE(missing->contains(quotedKey)) << c.name << " " << key.toStdString();
            // Absent means left out and not written as null. This works because no sample holds
            // the letters null in a value.
            EXPECT_FALSE(missing->contains("null")) << c.name;
        }
    }
}

TEST(RecordJson, UnknownKeysAreIgnored)
{
    for (const RecordCase &c : recordCases()) {
        // The added Id has a number where id needs text. Matching keys without regard to case
        // would fail the decode or replace the id; instead the result is the sample again, in the
        // encoder's own key order.
        const QByteArray extended = withObject(c.sample, [](QJsonObject &o) {
            o[QStringLiteral("futureField")] = QJsonObject{{QStringLiteral("x"), 1}};
            o[QStringLiteral("Id")] = 5; // keys are case-sensitive
        });
        const std::optional<QByteArray> encoded = c.reencode(extended);
        ASSERT_TRUE(encoded) << c.name;
        EXPECT_EQ(*encoded, c.sample) << c.name;
    }
}

TEST(RecordJson, ValuesMustHaveTheirJsonType)
{
    // The rows use photos, a signed 64-bit integer. What counts is the value and not the spelling:
    // 3.0 and 1e3 are whole and fit, 1.5 is not whole. The limits are exact, 9223372036854775807
    // passes and one more fails. The double 9.3e18 is whole but above the range, so it has to be
    // refused before a conversion that C++ leaves undefined.
    const struct
    {
        const char *what;
        QByteArray json;
        bool decodes;
    } cases[] = {
        {"integer", R"({"id":"r","path":"/p","photos":3})", true},
        {"integer written with zero fraction", R"({"id":"r","path":"/p","photos":3.0})", true},
        {"integer in exponent form", R"({"id":"r","path":"/p","photos":1e3})", true},
        {"integer with fraction", R"({"id":"r","path":"/p","photos":1.5})", false},
        {"largest integer", R"({"id":"r","path":"/p","photos":9223372036854775807})", true},
        {"smallest integer", R"({"id":"r","path":"/p","photos":-9223372036854775808})", true},
        {"integer above range", R"({"id":"r","path":"/p","photos":9223372036854775808})", false},
        {"integral double above range", R"({"id":"r","path":"/p","photos":9.3e18})", false},
        {"integral double below range", R"({"id":"r","path":"/p","photos":-9.3e18})", false},
        {"integer as string", R"({"id":"r","path":"/p","photos":"3"})", false},
        {"integer as flag", R"({"id":"r","path":"/p","photos":true})", false},
        {"text as number", R"({"id":1,"path":"/p","photos":3})", false},
        {"text as list", R"({"id":["r"],"path":"/p","photos":3})", false},
        {"record as list", R"([{"id":"r","path":"/p","photos":3}])", false},
        {"record as text", R"("r")", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reencodeAs<ArchivedRoot>(c.json).has_value(), c.decodes) << c.what;

    // Flags take only true and false; 1 and "true" are not converted.
    const struct
    {
        const char *what;
        QByteArray json;
        bool decodes;
    } flagCases[] = {
        {"flag", R"({"id":"r","path":"/p","volume":"v","online":true})", true},
        {"flag as number", R"({"id":"r","path":"/p","volume":"v","online":1})", false},
        {"flag as string", R"({"id":"r","path":"/p","volume":"v","online":"true"})", false},
    };
    for (const auto &c : flagCases)
        EXPECT_EQ(reencodeAs<Root>(c.json).has_value(), c.decodes) << c.what;
}

TEST(RecordJson, FaceBoxKeepsAnyLengthButOnlyNumbers)
{
    const QByteArray head =
        R"({"id":"f","photo":"p","person":"n","thumb":"t","confirmed":0,"ignored":1,"box":)";
    // The decoder checks that the box is a list of numbers but not how many there are, so code
    // that reads a box cannot count on four. Whole numbers are turned into doubles, including
    // 18446744073709551615, which exceeds the signed range and must still be read as a number. One
    // null or text element fails the face.
    const struct
    {
        QByteArray box;
        bool decodes;
        QList<double> expected;
    } cases[] = {
        {"[0.1,0.2,0.3,0.4]", true, {0.1, 0.2, 0.3, 0.4}},
        {"[0.1,0.2,0.3]", true, {0.1, 0.2, 0.3}},
        {"[]", true, {}},
        {"[1,2,3,4]", true, {1, 2, 3, 4}},
        {"[18446744073709551615,0,0,0]", true, {18446744073709551615.0, 0, 0, 0}},
        {"null", false, {}},
        {"[0.1,null,0.3,0.4]", false, {}},
        {"[0.1,\"0.2\",0.3,0.4]", false, {}},
        {"{\"x\":0.1}", false, {}},
    };
    BackendJsonDecoder decoder;
    for (const auto &c : cases) {
        // The head ends right after the key box, so each row's text becomes the value and the
        // brace closes the record.
        const std::optional<Face> face = decoder.decode<Face>(head + c.box + "}");
        ASSERT_EQ(face.has_value(), c.decodes) << c.box.constData();
        if (face) {
            EXPECT_EQ(face->box, c.expected) << c.box.constData();
        }
    }
}

// Changes the first record of one of the catalog's lists.
std::function<void(QJsonObject &)> inFirst(const QString &list, std::function<void(QJsonObject &)> change)
{
    // Qt's JSON containers hand out copies, so each changed level is put back: the record into the
    // list, the list into the catalog. Without that the change would be lost and the test would
    // decode an unaltered sample. Both arguments are captured by value because the returned
    // function is called after this one has ended. The list must have a first record.
    return [list, change](QJsonObject &catalog) {
        QJsonArray records = catalog[list].toArray();
        QJsonObject first = records[0].toObject();
        change(first);
        records[0] = first;
        catalog[list] = records;
    };
}

TEST(CatalogJson, MalformedNestedRecordFailsTheWholeCatalog)
{
    const struct
    {
        const char *what;
        std::function<void(QJsonObject &)> change;
    } cases[] = {
        {"photo width 1.5",
         inFirst(QStringLiteral("photos"), [](QJsonObject &p) { p[QStringLiteral("width")] = 1.5; })},
        {"face box null", inFirst(QStringLiteral("faces"),
                                  [](QJsonObject &f) { f[QStringLiteral("box")] = QJsonValue::Null; })},
        {"location without approximate",
         inFirst(QStringLiteral("locations"),
                 [](QJsonObject &l) { l.remove(QStringLiteral("approximate")); })},
        {"acknowledged missing photo without stamp",
         [](QJsonObject &o) {
             // The sample's own list of acknowledged photos is empty, so there is no first record
             // to alter; a valid photo is borrowed from photos and loses one required key. The
             // fault is then only the missing stamp.
             QJsonObject photo = o[QStringLiteral("photos")].toArray()[0].toObject();
             photo.remove(QStringLiteral("stamp"));
             o[QStringLiteral("acknowledgedMissingPhotos")] = QJsonArray{photo};
         }},
        {"missing photo that is not an object",
         [](QJsonObject &o) { o[QStringLiteral("missingPhotos")] = QJsonArray{QStringLiteral("p1")}; }},
        {"null element in a list of records",
         [](QJsonObject &o) { o[QStringLiteral("people")] = QJsonArray{QJsonValue::Null}; }},
        {"album whose photos is an object",
         inFirst(QStringLiteral("albums"),
                 [](QJsonObject &a) { a[QStringLiteral("photos")] = QJsonObject{}; })},
    };
    // No list is shortened and no bad record skipped: one fault below the top level leaves no
    // catalog at all.
    for (const auto &c : cases)
        EXPECT_FALSE(reencodeAs<Catalog>(withObject(catalogSample(), c.change))) << c.what;
}

TEST(CatalogJson, SixRequiredKeysGiveACatalogWithEveryOptionalListAbsent)
{
    BackendJsonDecoder decoder;
    // Here albums is null and the other optional lists are missing. Both must end as absent, while
    // the [] in the second text gives a list that is present and empty.
    const auto catalog = decoder.decode<Catalog>(
        R"({"roots":[],"photos":[],"faces":[],"people":[],"catalog":"/c","message":"","albums":null})");
    ASSERT_TRUE(catalog);
    EXPECT_EQ(catalog->catalog, QStringLiteral("/c"));
    EXPECT_FALSE(catalog->locations || catalog->albums || catalog->peopleAlbums || catalog->folderGroups ||
                 catalog->archivedRoots || catalog->missingPhotos || catalog->acknowledgedMissingPhotos);

    const auto withEmptyList = decoder.decode<Catalog>(
        R"({"roots":[],"photos":[],"faces":[],"people":[],"catalog":"/c","message":"","albums":[]})");
    ASSERT_TRUE(withEmptyList && withEmptyList->albums);
    EXPECT_TRUE(withEmptyList->albums->isEmpty());
}

TEST(CatalogJson, EmptyCatalogEncodesOnlyTheRequiredKeys)
{
    const Catalog empty = Catalog::empty();
    EXPECT_TRUE(empty.photos.isEmpty() && empty.catalog.isEmpty() && !empty.albums && !empty.missingPhotos);
    // An empty catalog still writes its six required keys, with [] and "" as values, so that what
    // is written can be decoded again.
    EXPECT_EQ(encodedJson(empty),
              QByteArray(R"({"roots":[],"photos":[],"faces":[],"people":[],"catalog":"","message":""})"));
}

TEST(CatalogJson, DecodedValuesAreKeptAsSent)
{
    BackendJsonDecoder decoder;
    const auto catalog = decoder.decode<Catalog>(catalogSample());
    ASSERT_TRUE(catalog);
    ASSERT_EQ(catalog->photos.size(), 1);
    const Photo &photo = catalog->photos[0];
    EXPECT_EQ(photo.rel, QStringLiteral("2021/Лето/IMG_0001.jpg"));
    EXPECT_EQ(photo.searchText, QStringLiteral("море \"пляж\"\n"));
    // An absent optional does not equal false, so this also proves that the value is present.
    EXPECT_EQ(photo.needsReview, false);
    EXPECT_EQ(photo.width, 4032);
    ASSERT_EQ(catalog->faces.size(), 1);
    EXPECT_EQ(catalog->faces[0].box, (QList<double>{0.25, 0.1, 0.125, 0.2}));
    EXPECT_EQ(catalog->faces[0].suggestedPerson, QStringLiteral("n2"));
    ASSERT_TRUE(catalog->missingPhotos && catalog->acknowledgedMissingPhotos);
    // The sample uses the same photo text in both lists, so the two decoded records have to be
    // equal.
    EXPECT_TRUE(catalog->missingPhotos->first() == photo);
    EXPECT_TRUE(catalog->acknowledgedMissingPhotos->isEmpty());
    ASSERT_TRUE(catalog->locations);
    EXPECT_EQ(catalog->locations->first().location.latitude, 55.796);
    EXPECT_EQ(catalog->locations->first().location.manual, false);
}

TEST(CatalogJson, EncodingLeavesAbsentOptionalsOut)
{
    // Only id, width and height are given. The other required texts are written as "", while the
    // four optionals do not appear.
    Photo photo{.id = QStringLiteral("p"), .width = 1, .height = 2};
    EXPECT_EQ(
        encodedJson(photo),
        QByteArray(
            R"({"id":"p","root":"","rel":"","stamp":"","thumb":"","date":"","path":"","width":1,"height":2})"));
    // A present false is information and is written; only absence leaves the key out.
    photo.needsReview = false;
    EXPECT_TRUE(encodedJson(photo).endsWith(R"("height":2,"needsReview":false})"));
}

TEST(RecordJson, OneMalformedNestedValueFailsTheWholeAnswer)
{
    const QByteArray place = R"({"country":"","city":"","region":"","place":"","approximate":false})";
    // Holds the five required keys and no closing brace, so each row can append one optional key
    // and close the object itself.
    const QByteArray metadataHead = R"({"photoID":"p","path":"/a","names":[],"keywords":[],"regionNames":[])";
    const struct
    {
        const char *what;
        // Carries the record type of the row, since the rows cover several records.
        std::function<std::optional<QByteArray>(const QByteArray &)> reencode;
        QByteArray json;
        bool decodes;
    } cases[] = {
        {"tag value as number", reencodeAs<FileMetadata>,
         metadataHead + R"(,"allTags":[{"key":"a:b","value":5}]})", false},
        {"place without approximate", reencodeAs<FileMetadata>,
         metadataHead + R"(,"exifLocation":{"country":"","city":"","region":"","place":""}})", false},
        {"place without coordinates", reencodeAs<FileMetadata>,
         metadataHead + R"(,"location":)" + place + "}", true},
        {"decision with a photo and no faces", reencodeAs<DecisionUpdate>,
         R"({"photoID":"p","faces":[],"people":[],"message":""})", true},
        {"decision with a face without box", reencodeAs<DecisionUpdate>,
         R"({"faces":[{"id":"f","photo":"p","person":"n","thumb":"t","confirmed":0,"ignored":0}],"people":[],"message":""})",
         false},
        {"report with a member whose size is text", reencodeAs<DuplicateReport>,
         R"({"groups":[{"id":"g","kind":"exact","members":[{"id":"p","path":"/a","thumb":"/t","hash":"h","stamp":"s","width":1,"height":1,"size":"1"}]}],"level":"exact","checked":1,"errors":0,"created":""})",
         false},
        {"report whose scope lacks includeSubfolders", reencodeAs<DuplicateReport>,
         R"({"groups":[],"level":"wide","checked":0,"errors":0,"created":"","scope":{"folders":[]}})", false},
        {"plan with an item without hash", reencodeAs<PhotoTrashPlan>,
         R"({"token":"t","journal":"/j","items":[{"id":"p","path":"/a"}],"completed":[]})", false},
        {"storage report with an entry without label", reencodeAs<StorageInfo>,
         R"({"policy":{"enabled":true,"maxCopies":1,"maxBytes":1},"entries":[{"id":"e","name":"n","path":"/p","kind":"k","bytes":1,"created":0,"protected":false}],"token":"t","databaseBytes":0,"thumbnailBytes":0,"cacheBytes":0,"freeBytes":0,"backupBytes":0,"originalBytes":0,"message":""})",
         false},
        {"storage report with fractional bytes", reencodeAs<StorageInfo>,
         R"({"policy":{"enabled":true,"maxCopies":1,"maxBytes":1.5},"entries":[],"token":"t","databaseBytes":0,"thumbnailBytes":0,"cacheBytes":0,"freeBytes":0,"backupBytes":0,"originalBytes":0,"message":""})",
         false},
        {"manual backup protected as number", reencodeAs<ManualBackup>,
         R"({"id":"m","name":"n","path":"/m","status":"","bytes":0,"created":0,"verified":0,"available":true,"protected":1})",
         false},
    };
    // The rows that must decode are the counterpart of the failing ones: a place without
    // coordinates is complete, a place without approximate is not.
    for (const auto &c : cases)
        EXPECT_EQ(c.reencode(c.json).has_value(), c.decodes) << c.what;
}

// A photo's place in the catalog holds an edit's place; the edit's own instruction about coordinates
// is no stored fact, so the catalog neither keeps nor writes it.
TEST(RecordJson, ACataloguedPlaceLeavesTheEditsCoordinateInstructionOut)
{
    // Adds a key that belongs to ShootingLocation but not to PhotoLocation, although a
    // PhotoLocation holds a ShootingLocation inside. It must be treated as unknown: the decode
    // succeeds and the flag keeps its default.
    const QByteArray sent = withObject(
        photoLocationSample, [](QJsonObject &o) { o[QStringLiteral("replaceCoordinates")] = true; });
    BackendJsonDecoder decoder;
    const std::optional<PhotoLocation> place = decoder.decode<PhotoLocation>(sent);
    ASSERT_TRUE(place);
    EXPECT_FALSE(place->location.replaceCoordinates);
    EXPECT_EQ(place->photo, QStringLiteral("p1"));
    EXPECT_EQ(place->location.region, QStringLiteral("Татарстан"));
    // The writing side of the same rule. The flag is set in memory, yet the text has manual and no
    // replaceCoordinates; coordinates and derived names are absent and stay out as well.
    EXPECT_EQ(encodedJson(PhotoLocation{.photo = QStringLiteral("p"),
                                        .location = {.manual = true, .replaceCoordinates = true}}),
              QByteArray(R"({"photo":"p","country":"","city":"","region":"","place":"","approximate":false,)"
                         R"("manual":true})"));
}

TEST(RecordJson, DefaultValuesEncodeTheirRequiredKeys)
{
    EXPECT_EQ(encodedJson(ShootingLocation()),
              QByteArray(R"({"country":"","city":"","region":"","place":"","approximate":false})"));
    // The default for includeSubfolders is true, and as a required key it is written out even when
    // nobody set it.
    EXPECT_EQ(encodedJson(DuplicateSearchScope()), QByteArray(R"({"folders":[],"includeSubfolders":true})"));
    EXPECT_EQ(encodedJson(PhotoTrashReceipt{.id = QStringLiteral("p"), .trash = QString()}),
              QByteArray(R"({"id":"p","trash":""})"));
}

TEST(BackendJsonDecoder, ParsesTextWithAndWithoutSpareCapacity)
{
    const QByteArray json = R"({"id":"r","path":"/p","photos":3})";
    QByteArray roomy = json;
    roomy.reserve(json.size() + 128);
    // simdjson reads some bytes past the end of the text and needs room there. This array only
    // points at the bytes of json and reports no spare room of its own, so the decoder has to
    // provide for it, while roomy has 128 bytes reserved. It copies nothing, so json must outlive
    // it.
    const QByteArray tight = QByteArray::fromRawData(json.constData(), json.size());
    BackendJsonDecoder decoder;
    for (const QByteArray &text : {roomy, tight, json}) {
        const std::optional<ArchivedRoot> root = decoder.decode<ArchivedRoot>(text);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->photos, 3);
    }
    // Text that stops short, empty text and text that is no JSON give an empty result instead of
    // an exception, and the decoder has parsed good texts just before.
    EXPECT_FALSE(decoder.parse(R"({"id":)"));
    EXPECT_FALSE(decoder.parse(QByteArray()));
    EXPECT_FALSE(decoder.decode<ArchivedRoot>("not json"));
}

// A parser left by a decoder that went away serves the next one; documents parsed by one decoder stay
// readable while another decoder parses.
TEST(BackendJsonDecoder, DecodersOneAfterAnotherAndSideBySide)
{
    const QByteArray json = R"({"id":"r","path":"/p","photos":3})";
    for (int round = 0; round < 3; ++round) {
        BackendJsonDecoder first;
        // This element points into the parser held by first. It stays readable as long as first
        // lives and parses nothing else, which is why the second text goes to another decoder.
        const std::optional<simdjson::dom::element> kept = first.parse(json);
        ASSERT_TRUE(kept);
        BackendJsonDecoder second;
        EXPECT_EQ(second.decode<ArchivedRoot>(R"({"id":"q","path":"/q","photos":4})")->photos, 4);
        // Read only after second has parsed. Had both decoders worked with one parser, this would
        // no longer give 3. From the second round on, the decoders can take over parsers left by
        // the round before.
        EXPECT_EQ(decodedJson<ArchivedRoot>(*kept)->photos, 3);
    }
}

// Once a long text's buffers were let go, the next command's decoder has them made ahead of its
// answer, as large as that text needed: the same catalog again, or one grown by an album, parses
// without growing them.
TEST(BackendJsonDecoder, APreparedDecoderTakesTheLastLongTextWithoutGrowing)
{
    // Kept parsers are shared by all decoders, so what earlier tests left would distort the
    // capacities measured here.
    BackendJsonDecoder::releaseKept();
    QByteArray text = R"({"photos":[)";
    for (int i = 0; size_t(text.size()) < 2 * BackendJsonDecoder::longText; ++i)
        text += (i ? ",\"p" : "\"p") + QByteArray::number(i) + R"(\u00e9")";
    text += "]}";
    text.reserve(text.size() + 64);
    {
        // This decoder has to be gone before the next step, hence the inner block: what it leaves
        // behind is let go right after it, and next cannot simply inherit large buffers.
        BackendJsonDecoder first;
        ASSERT_TRUE(first.parse(text));
        first.release();
        EXPECT_EQ(first.capacity(), 0u);
        // Short texts after a release take small buffers.
        EXPECT_EQ(first.decode<ArchivedRoot>(R"({"id":"q","path":"/q","photos":4})")->photos, 4);
        EXPECT_LT(first.capacity(), size_t(text.size()));
    }
    BackendJsonDecoder::releaseKept();
    BackendJsonDecoder next;
    // Shows that the large capacity measured below comes from prepare and was not there before.
    EXPECT_LT(next.capacity(), size_t(text.size()));
    next.prepare();
    const size_t prepared = next.capacity();
    EXPECT_GE(prepared, size_t(text.size()));
    // Inserted in front of the closing "]}", so the text stays valid JSON and grows by the 8 bytes
    // of one more entry.
    const QByteArray grown = QByteArray(text).insert(text.size() - 2, R"(,"album")");
    for (const QByteArray &answer : {text, grown}) {
        const std::optional<simdjson::dom::element> root = next.parse(answer);
        ASSERT_TRUE(root);
        // Equal capacity after each parse means that the buffers were not made anew, for the same
        // text and for the longer one.
        EXPECT_EQ(next.capacity(), prepared);
        simdjson::dom::array photos;
        ASSERT_EQ((*root)["photos"].get(photos), simdjson::SUCCESS);
        std::string_view second;
        ASSERT_EQ(photos.at(1).get(second), simdjson::SUCCESS);
        // Reads through the parsed result, so the prepared buffers are shown to work and not only
        // to have the right size.
        EXPECT_EQ(second, "p1\u00e9");
    }
    // A decoder as large already stays as it is.
    next.prepare();
    EXPECT_EQ(next.capacity(), prepared);
}

// A catalog that grows a little with each answer (an album more) keeps the parser's buffers: each new
// set would be touched page by page again.
TEST(BackendJsonDecoder, ATextALittleLongerThanTheLongestSoFarKeepsTheBuffers)
{
    // Makes a list of the numbers below count, as texts. With 10000 entries it is 68891 bytes
    // long, with 10100 it is 800 bytes longer, and with 20000 it is 148891, more than double.
    const auto list = [](int count) {
        QByteArray text = "[";
        for (int i = 0; i < count; ++i)
            text += (i ? ",\"" : "\"") + QByteArray::number(i) + "\"";
        return text + "]";
    };
    BackendJsonDecoder decoder;
    ASSERT_TRUE(decoder.parse(list(10000)));
    const size_t capacity = decoder.capacity();
    ASSERT_TRUE(decoder.parse(list(10100)));
    // The buffers made for the first text must have had room to spare for these 800 bytes.
    EXPECT_EQ(decoder.capacity(), capacity);
    const QByteArray longer = list(20000);
    const std::optional<simdjson::dom::element> root = decoder.parse(longer);
    ASSERT_TRUE(root);
    // A text far beyond the spare room does make the buffers grow, and the result has to be
    // complete afterwards.
    EXPECT_GE(decoder.capacity(), size_t(longer.size()));
    EXPECT_EQ(root->get_array().size(), 20000u);
}

namespace {

// The catalog of `json` decoded plainly and against `earlier`.
std::pair<std::optional<Catalog>, std::optional<Catalog>> decodedBothWays(const QByteArray &json,
                                                                          const Catalog &earlier)
{
    // Both decodes read the same parsed element, so a difference between them can come only from
    // the earlier catalog. The decoder ends with this function, so the returned catalogs must own
    // their texts. If the text does not parse, both results are empty, and callers assert them
    // before use.
    BackendJsonDecoder decoder;
    const std::optional<simdjson::dom::element> root = decoder.parse(json);
    if (!root)
        return {};
    return {decodedJson<Catalog>(*root), decodedJson(*root, earlier)};
}

bool sharesData(const QString &a, const QString &b)
{
    // Compares addresses and not letters: two equal texts stored separately give false. Reading
    // through constData matters, as it does not detach a shared string.
    return a.constData() == b.constData();
}

} // namespace

// Decoding against the catalog before gives the value a plain decode gives, and takes over what equals
// the earlier value to the last code unit: whole lists, whole records, single texts.
TEST(CatalogJson, DecodingAgainstAnEarlierCatalogSharesWhatDidNotChange)
{
    const QByteArray before =
        R"({"roots":[],"catalog":"/c","message":"","people":[],)"
        R"("photos":[{"id":"p1","root":"r","rel":"Лето/1.jpg","stamp":"1","thumb":"t1","date":"d","path":"/1","width":4,"height":3},)"
        R"({"id":"p2","root":"r","rel":"2.jpg","stamp":"1","thumb":"t2","date":"d","path":"/2","width":4,"height":3,"shotDate":"2001"}],)"
        R"("faces":[{"id":"f1","photo":"p1","person":"a","thumb":"ft","confirmed":1,"box":[0.0,0.5,0.1,0.1],"ignored":0}],)"
        R"("locations":[{"photo":"p1","country":"Россия","city":"Казань","region":"","place":"","latitude":55.79,)"
        R"("longitude":49.12,"approximate":false},)"
        R"({"photo":"p2","country":"","city":"","region":"","place":"","approximate":false}]})";
    BackendJsonDecoder decoder;
    const std::optional<Catalog> earlier = decoder.decode<Catalog>(before);
    ASSERT_TRUE(earlier);

    struct Case
    {
        const char *name;
        // Each earlier text replaced by the later one.
        QList<std::pair<QByteArray, QByteArray>> changes;
        bool photosShared;
        bool facesShared;
        // Most rows leave the places alone and can omit this.
        bool placesShared = true;
    };
    // Sharing goes by value, not by the text of the JSON: keys in another order still share the
    // faces. It is stricter than ==, however: 0.0 and -0.0 compare equal, yet a list with the
    // changed sign may not be taken over. For the missing photo, the text is cut so that p2 lands
    // in a list under the unknown key x, which leaves one photo and valid JSON. A single changed
    // record makes its list a new one and must leave the other lists shared.
    const QList<Case> cases{
        {"nothing changed", {}, true, true},
        {"one photo's stamp", {{R"("stamp":"1","thumb":"t2")", R"("stamp":"2","thumb":"t2")"}}, false, true},
        {"a text changed", {{"Лето", "Зима"}}, false, true},
        {"a photo gone", {{R"(,{"id":"p2")", R"(],"x":[{"id":"p2")"}}, false, true},
        {"an optional text gone", {{R"(,"shotDate":"2001")", ""}}, false, true},
        {"the box's zero turned negative", {{"[0.0,", "[-0.0,"}}, true, false},
        {"keys in another order",
         {{R"("confirmed":1,"box")", R"("box")"}, {R"("ignored":0)", R"("ignored":0,"confirmed":1)"}},
         true,
         true},
        {"a place's city", {{"Казань", "Самара"}}, true, true, false},
        {"a place's point", {{"55.79", "55.8"}}, true, true, false},
        {"a place named from its point",
         {{R"("approximate":false},)",
           R"("approximate":false,"derivedNames":{"country":"Россия","city":"Казань","region":""}},)"}},
         true,
         true,
         false},
        {"a place read for a photo without one",
         {{R"("place":"","approximate")", R"("place":"Парк","approximate")"}},
         true,
         true,
         false},
    };
    for (const Case &c : cases) {
        QByteArray after = before;
        for (const auto &[from, to] : c.changes)
            after.replace(from, to);
        const auto [plain, shared] = decodedBothWays(after, *earlier);
        ASSERT_TRUE(plain && shared) << c.name;
        // Sharing must not alter the value, so the encodings are compared before any question of
        // storage.
        EXPECT_EQ(encodedJson(*shared), encodedJson(*plain)) << c.name;
        // True only if both lists hold the same storage. A rebuilt list with equal records would
        // give false, so this tells a list taken over whole from one put together again.
        EXPECT_EQ(shared->photos.isSharedWith(earlier->photos), c.photosShared) << c.name;
        EXPECT_EQ(shared->faces.isSharedWith(earlier->faces), c.facesShared) << c.name;
        EXPECT_EQ(shared->locations->isSharedWith(*earlier->locations), c.placesShared) << c.name;
    }

    // One photo changed: the other photo's texts, and the unchanged texts of the changed one, are the
    // earlier ones.
    QByteArray stamped = before;
    stamped.replace(R"("stamp":"1","thumb":"t2")", R"("stamp":"2","thumb":"t2")");
    const auto [plain, shared] = decodedBothWays(stamped, *earlier);
    ASSERT_TRUE(shared);
    // The list is new, but its records are filled from the earlier ones: photo 0 entirely, photo 1
    // except for the stamp.
    EXPECT_TRUE(sharesData(shared->photos[0].rel, earlier->photos[0].rel));
    EXPECT_TRUE(sharesData(shared->photos[1].thumb, earlier->photos[1].thumb));
    EXPECT_FALSE(sharesData(shared->photos[1].stamp, earlier->photos[1].stamp));
    EXPECT_EQ(shared->photos[1].stamp, QStringLiteral("2"));
    // One place changed: the other place record is the earlier one.
    QByteArray moved = before;
    moved.replace("49.12", "49.13");
    const auto [plainMoved, sharedMoved] = decodedBothWays(moved, *earlier);
    ASSERT_TRUE(sharedMoved);
    EXPECT_EQ(sharedMoved->locations->at(0).location.longitude, 49.13);
    // Even inside the changed place, the city that stayed the same keeps its earlier text.
    EXPECT_TRUE(
        sharesData(sharedMoved->locations->at(0).location.city, earlier->locations->at(0).location.city));
    EXPECT_TRUE(sharesData(sharedMoved->locations->at(1).photo, earlier->locations->at(1).photo));

    // Names derived from a point: the same names are the earlier record, other names a new one.
    QByteArray named = before;
    named.replace(
        R"("approximate":false},)",
        R"("approximate":false,"derivedNames":{"country":"Россия","city":"Иннополис","region":""}},)");
    // A second earlier catalog, whose first place carries derived names that differ from its own
    // city: Казань in the record, Иннополис from the point.
    const std::optional<Catalog> earlierNamed = decoder.decode<Catalog>(named);
    ASSERT_TRUE(earlierNamed);
    for (const auto &[city, same] : {std::pair{"Иннополис", true}, std::pair{"Зеленодольск", false}}) {
        QByteArray renamed = named;
        renamed.replace("Иннополис", city);
        const auto [plainNamed, sharedNamed] = decodedBothWays(renamed, *earlierNamed);
        ASSERT_TRUE(plainNamed && sharedNamed) << city;
        EXPECT_EQ(encodedJson(*sharedNamed), encodedJson(*plainNamed)) << city;
        // The derived name is the one that city() returns, although the place has a city of its
        // own.
        EXPECT_EQ(sharedNamed->locations->at(0).city(), QString::fromUtf8(city));
        EXPECT_EQ(sharedNamed->locations->isSharedWith(*earlierNamed->locations), same) << city;
    }

    // A malformed photo fails the whole catalog, earlier records or not.
    QByteArray malformed = before;
    // The text is still valid JSON, so it is the photo's width, not the parsing, that fails the
    // decode.
    malformed.replace(R"("width":4,"height":3,"shotDate")", R"("width":1.5,"height":3,"shotDate")");
    const auto [plainFailed, sharedFailed] = decodedBothWays(malformed, *earlier);
    EXPECT_FALSE(plainFailed);
    EXPECT_FALSE(sharedFailed);
}

// The comparison of a UTF-8 text with UTF-16 code units, on the texts where a shortcut would go wrong.
TEST(CatalogJson, EarlierTextsAreTakenOverOnlyWhenEqualInEveryCodeUnit)
{
    const QString music = QString::fromUtf8("\xF0\x9D\x84\x9E"); // outside the BMP: two code units
    struct Case
    {
        const char *name;
        QByteArray earlierName; // JSON text of the earlier person's name
        QByteArray laterName;
        bool shared;
    };
    // Lengths alone decide nothing: Анна has 8 bytes in UTF-8 and 4 code units in UTF-16. The
    // prefix and the longer row differ only in where the text ends, and Анни only in its last
    // letter. An escape and the plain letter are the same text once decoded, also for a character
    // that takes a surrogate pair.
    const QList<Case> cases{
        {"ascii", R"("Ann")", R"("Ann")", true},
        {"cyrillic", R"("Анна")", R"("Анна")", true},
        {"longer", R"("Анна")", R"("Анна ")", false},
        {"prefix", R"("Анна")", R"("Ан")", false},
        {"other letter", R"("Анна")", R"("Анни")", false},
        {"outside the basic plane", R"("\ud834\udd1e")", "\"" + music.toUtf8() + "\"", true},
        {"escaped and plain", R"("\u0410")", R"("А")", true},
        {"empty", R"("")", R"("")", true},
    };
    for (const Case &c : cases) {
        // The name under test is the photo's rel, the field whose storage is compared below.
        const QByteArray photo = R"({"id":"p","root":"r","rel":)" + c.earlierName +
                                 R"(,"stamp":"s","thumb":"t","date":"d","path":"/p","width":1,"height":1})";
        const QByteArray catalog =
            R"({"roots":[],"catalog":"/c","message":"","people":[],"faces":[],"photos":[)";
        BackendJsonDecoder decoder;
        const std::optional<Catalog> earlier = decoder.decode<Catalog>(catalog + photo + "]}");
        ASSERT_TRUE(earlier) << c.name;
        QByteArray later = photo;
        later.replace(c.earlierName, c.laterName);
        const auto [plain, shared] = decodedBothWays(catalog + later + "]}", *earlier);
        ASSERT_TRUE(plain && shared) << c.name;
        EXPECT_EQ(shared->photos[0].rel, plain->photos[0].rel) << c.name;
        // For the empty name the left side is true whatever the addresses are, so that row checks
        // the value only.
        EXPECT_EQ(sharesData(shared->photos[0].rel, earlier->photos[0].rel) || c.earlierName == R"("")",
                  c.shared)
            << c.name;
    }
}

namespace {

// The text of photo i of a long catalog, up to its key "stamp" and that key's value.
QByteArray photoStart(qsizetype i)
{
    // The quote after the number makes this start unique in the catalog: the start of photo 1 does
    // not occur in photo 10. The tests rely on that when they replace text to alter a single
    // photo.
    const QByteArray id = "p" + QByteArray::number(i);
    return R"({"id":")" + id + R"(","root":"r","rel":")" + id + R"(.jpg","stamp":"s")";
}

QByteArray photoJson(qsizetype i)
{
    return photoStart(i) + R"(,"thumb":"","date":"","path":"","width":1,"height":1})";
}

// A catalog whose photo list is just long enough to be read in parts, with short texts so that it is
// cheap to make and read.
QByteArray longCatalog(qsizetype count)
{
    // The photos come last, and "]}" occurs nowhere else in the text, so a test can append a photo
    // by replacing that ending.
    QByteArray json = R"({"roots":[],"faces":[],"people":[],"catalog":"","message":"","photos":[)";
    for (qsizetype i = 0; i < count; ++i)
        json += (i ? "," : "") + photoJson(i);
    return json + "]}";
}

// Whether the photos are those of longCatalog, `restamped` ones with the stamp "new".
void expectLongCatalogPhotos(const Catalog &catalog, qsizetype count, const QList<qsizetype> &restamped,
                             const char *name)
{
    // Assertions, not expectations, so that one wrong list does not report thousands of photos.
    // They leave only this helper and not the test that called it.
    ASSERT_EQ(catalog.photos.size(), count) << name;
    for (qsizetype i = 0; i < count; ++i) {
        const Photo &photo = catalog.photos[i];
        ASSERT_EQ(photo.id, QStringLiteral("p%1").arg(i)) << name;
        ASSERT_EQ(photo.stamp, restamped.contains(i) ? QStringLiteral("new") : QStringLiteral("s"))
            << name << " photo " << i;
    }
}

} // namespace

// A list long enough to be read in parts gives what a short one read in order gives: the value as sent,
// all or nothing, and against the earlier list the same sharing, wherever the change or the fault lies
// among the parts.
TEST(CatalogJson, LongListsReadInPartsKeepEveryRule)
{
    // One above the threshold is the shortest list that lies beyond it, which keeps the test
    // cheap.
    const qsizetype count = ParallelTasks::parallelThreshold + 1;
    const int parts = ParallelTasks::partsFor(count);
    // The cases need a third part, which stays unchanged while the first, the second and the last
    // are altered.
    ASSERT_GT(parts, 2);
    // The index of the second part's first photo; edge - 1 is therefore the last photo of the
    // first part, where results read separately are joined.
    const qsizetype edge = ParallelTasks::piece(count, parts, 1).first;
    const qsizetype thirdPart = ParallelTasks::piece(count, parts, 2).first;
    const QByteArray before = longCatalog(count);
    BackendJsonDecoder decoder;
    const std::optional<Catalog> earlier = decoder.decode<Catalog>(before);
    ASSERT_TRUE(earlier);
    expectLongCatalogPhotos(*earlier, count, {}, "plain");

    // Makes a change that gives the listed photos the stamp "new". The list is captured by value,
    // as the function runs later from the table.
    const auto restamped = [](QList<qsizetype> photos) {
        return [photos](QByteArray &json) {
            for (const qsizetype i : photos)
                json.replace(photoStart(i), QByteArray(photoStart(i)).replace(R"("s")", R"("new")"));
        };
    };
    struct Case
    {
        const char *name;
        std::function<void(QByteArray &)> change;
        qsizetype count;
        QList<qsizetype> restamped;
        bool photosShared;
    };
    const QList<Case> cases{
        {"nothing changed", [](QByteArray &) {}, count, {}, true},
        // The first part's last photo and the second part's first; none in the third part; the last.
        {"photos at the parts' edges",
         restamped({edge - 1, edge, count - 1}),
         count,
         {edge - 1, edge, count - 1},
         false},
        {"the last photo gone",
         [&](QByteArray &json) { json.replace("," + photoJson(count - 1), ""); },
         count - 1,
         {},
         false},
        {"a photo added",
         [&](QByteArray &json) { json.replace("]}", "," + photoJson(count) + "]}"); },
         count + 1,
         {},
         false},
    };
    for (const Case &c : cases) {
        QByteArray json = before;
        c.change(json);
        // Here the long text is parsed and decoded against the earlier catalog only. The expected
        // photos are known from the way the text was made, so a plain decode for comparison is not
        // needed.
        const std::optional<simdjson::dom::element> root = decoder.parse(json);
        ASSERT_TRUE(root) << c.name;
        const std::optional<Catalog> shared = decodedJson(*root, *earlier);
        ASSERT_TRUE(shared) << c.name;
        expectLongCatalogPhotos(*shared, c.count, c.restamped, c.name);
        EXPECT_EQ(shared->photos.isSharedWith(earlier->photos), c.photosShared) << c.name;
        // Unchanged records are the earlier ones, before the first change and after it.
        for (const qsizetype i : {qsizetype(0), edge - 1, edge, edge + 1, thirdPart, count - 2, count - 1}) {
            // The case with one photo fewer has no photo at count - 1.
            if (i < c.count) {
                EXPECT_EQ(sharesData(shared->photos[i].stamp, earlier->photos[i].stamp),
                          !c.restamped.contains(i))
                    << c.name << " photo " << i;
            }
        }
    }

    // One malformed photo fails the whole catalog, in the first part's last place or the last part's.
    for (const qsizetype i : {edge - 1, count - 1}) {
        // Puts the number 7 in place of the id text and keeps the rest from the first comma on, so
        // the photo stays valid JSON and only its type is wrong. A fault found in one part has to
        // reach the result of the whole list.
        const QByteArray malformed = QByteArray(before).replace(
            photoStart(i), R"({"id":7)" + photoStart(i).mid(photoStart(i).indexOf(',')));
        const std::optional<simdjson::dom::element> root = decoder.parse(malformed);
        ASSERT_TRUE(root);
        EXPECT_FALSE(decodedJson(*root, *earlier)) << "photo " << i;
    }

    // A long list read plainly: texts, cheaper to read than photos, with a number in place of one.
    QList<QByteArray> texts;
    for (qsizetype i = 0; i < count; ++i)
        texts.append(R"("p)" + QByteArray::number(i) + '"');
    // Captures texts by reference, so each call writes the list as it is at that moment, with the
    // fault put in below.
    const auto album = [&] { return R"({"id":"a","name":"n","photos":[)" + texts.join(',') + "]}"; };
    const std::optional<Album> read = decoder.decode<Album>(album());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->photos.size(), count);
    for (const qsizetype i : {qsizetype(0), edge - 1, edge, count - 1})
        EXPECT_EQ(read->photos[i], QStringLiteral("p%1").arg(i));
    for (const qsizetype i : {edge - 1, count - 1}) {
        // Swaps one text for a bare number and puts it back afterwards, so that each round has
        // exactly one fault, at another place.
        const QByteArray text = std::exchange(texts[i], "7");
        EXPECT_FALSE(decoder.decode<Album>(album())) << "text " << i;
        texts[i] = text;
    }
}

// A record naming a photo holds the photo's own id text, in a long list read
// in parts as in a short one, plainly and against the catalog before; an id naming no record is read
// as sent.
TEST(CatalogJson, IdsNamingOtherRecordsShareTheNamedRecordsText)
{
    const qsizetype faceCount = ParallelTasks::parallelThreshold + 1;
    ASSERT_GT(ParallelTasks::partsFor(faceCount), 1);
    QByteArray json =
        R"({"roots":[{"id":"r1","path":"/Фото","volume":"v","online":true}],"catalog":"","message":"",)"
        R"("people":[{"id":"человек","name":"Аня"}],"photos":[)";
    for (const char *id : {"p0", "p1"})
        json +=
            QByteArray(id == QByteArray("p0") ? "" : ",") + R"({"id":")" + id +
            R"(","root":"r1","rel":"a.jpg","stamp":"s","thumb":"","date":"","path":"","width":1,"height":1})";
    json += R"(],"faces":[)";
    // Faces alternate between p0 and p1. The last but one names a person who is not in the list;
    // it lies near the end, so a list read in parts meets it away from the beginning.
    for (qsizetype i = 0; i < faceCount; ++i)
        json += QByteArray(i ? "," : "") + R"({"id":"f)" + QByteArray::number(i) + R"(","photo":"p)" +
                QByteArray::number(i % 2) + R"(","person":")" + (i == faceCount - 2 ? "никто" : "человек") +
                R"(","thumb":"","confirmed":1,"box":[0,0,1,1],"ignored":0})";
    // The first place names a listed photo, the second one, p9, names none and must still keep its
    // id.
    json +=
        R"(],"locations":[{"photo":"p1","country":"","city":"","region":"","place":"","approximate":false},)"
        R"({"photo":"p9","country":"","city":"","region":"","place":"","approximate":false}]})";

    BackendJsonDecoder decoder;
    const std::optional<Catalog> earlier = decoder.decode<Catalog>(json);
    ASSERT_TRUE(earlier);
    const auto [plain, shared] = decodedBothWays(json, *earlier);
    ASSERT_TRUE(plain && shared);
    struct Case
    {
        const char *name;
        const Catalog &catalog;
    };
    // The same expectations hold for both ways of decoding. The rows refer to the two catalogs and
    // do not copy them, so both must live through the loop.
    for (const Case &c : {Case{"plain", *plain}, Case{"against the catalog before", *shared}}) {
        const Catalog &catalog = c.catalog;
        for (const qsizetype i : {qsizetype(0), qsizetype(1), faceCount - 1}) {
            const Face &face = catalog.faces[i];
            EXPECT_EQ(face.photo, i % 2 ? QStringLiteral("p1") : QStringLiteral("p0"))
                << c.name << " face " << i;
            // Equal letters are not enough here: the face must hold the very text that the photo
            // record holds, in the first part and in the last.
            EXPECT_TRUE(sharesData(face.photo, catalog.photos[i % 2].id)) << c.name << " face " << i;
        }
        EXPECT_EQ(catalog.faces[faceCount - 2].person, QStringLiteral("никто")) << c.name;
        EXPECT_TRUE(sharesData(catalog.locations->at(0).photo, catalog.photos[1].id)) << c.name;
        EXPECT_EQ(catalog.locations->at(1).photo, QStringLiteral("p9")) << c.name;
    }
    EXPECT_EQ(encodedJson(*plain), encodedJson(*earlier));
    // Against the earlier catalog the photo's id is itself the earlier text, so a face's reference
    // leads back to the same storage.
    EXPECT_TRUE(sharesData(shared->photos[1].id, earlier->photos[1].id));
}

// A long list's records are read a few at a time, the ids they name looked up together first. A record
// naming many ids (a key repeated, its last value the one kept) among many such records is read as any
// other, and every id it keeps is the named record's own text.
TEST(CatalogJson, RecordsNamingManyIdsInALongListAreReadAsAnyOther)
{
    const qsizetype faceCount = ParallelTasks::parallelThreshold + 5;
    ASSERT_GT(ParallelTasks::partsFor(faceCount), 1);
    // Only three photos exist, and the ids repeat with i % 3: face 1000 names photo 1.
    const auto photoId = [](qsizetype i) { return "фото-" + QByteArray::number(i % 3); };
    QByteArray json =
        R"({"roots":[{"id":"r","path":"/","volume":"v","online":true}],"catalog":"","message":"",)"
        R"("people":[{"id":"a","name":""},{"id":"b","name":""}],"photos":[)";
    for (qsizetype i = 0; i < 3; ++i)
        json += QByteArray(i ? "," : "") + R"({"id":")" + photoId(i) +
                R"(","root":"r","rel":"","stamp":"s","thumb":"","date":"","path":"","width":1,"height":1})";
    json += R"(],"faces":[)";
    for (qsizetype f = 0; f < faceCount; ++f) {
        json += QByteArray(f ? "," : "") + R"({"id":"f)" + QByteArray::number(f) + '"';
        // Writes each of the three keys thirty times before photo and person come a last time, so
        // one face names 92 ids. The person b is overwritten by a in the end, while
        // suggestedPerson keeps b, its last value. Whatever is collected for a look-up must hold
        // such a record without mixing its ids with a neighbour's.
        for (qsizetype k = 0; k < 30; ++k)
            json += R"(,"photo":")" + photoId(f + k + 1) + R"(","person":"b","suggestedPerson":"b")";
        json += R"(,"photo":")" + photoId(f) +
                R"(","person":"a","thumb":"","confirmed":1,"box":[0,0,1,1],"ignored":0})";
    }
    json += "]}";

    BackendJsonDecoder decoder;
    const std::optional<Catalog> catalog = decoder.decode<Catalog>(json);
    ASSERT_TRUE(catalog);
    ASSERT_EQ(catalog->faces.size(), faceCount);
    // A person's id is one text in each part the faces were read in (each part's thread counts its own
    // references), as a folder's is in the photos'.
    const Face &firstOfItsPart = catalog->faces[0];
    // These faces are compared with face 0 for shared person texts, so all of them must lie in its
    // part: the check needs a first part of more than 1000 faces.
    for (const qsizetype f : {qsizetype(0), qsizetype(15), qsizetype(16), qsizetype(1000)}) {
        const Face &face = catalog->faces[f];
        EXPECT_EQ(face.photo, QString::fromUtf8(photoId(f))) << "face " << f;
        EXPECT_TRUE(sharesData(face.photo, catalog->photos[f % 3].id)) << "face " << f;
        EXPECT_EQ(face.person, catalog->people[0].id) << "face " << f;
        EXPECT_TRUE(sharesData(face.person, firstOfItsPart.person)) << "face " << f;
        ASSERT_TRUE(face.suggestedPerson) << "face " << f;
        EXPECT_EQ(*face.suggestedPerson, catalog->people[1].id) << "face " << f;
        EXPECT_TRUE(sharesData(*face.suggestedPerson, *firstOfItsPart.suggestedPerson)) << "face " << f;
    }
    // These two may lie in other parts, so the person is compared by value only. The photo's id
    // has to be the listed photo's text in any part.
    for (const qsizetype f : {faceCount / 2, faceCount - 1}) {
        EXPECT_EQ(catalog->faces[f].photo, QString::fromUtf8(photoId(f))) << "face " << f;
        EXPECT_TRUE(sharesData(catalog->faces[f].photo, catalog->photos[f % 3].id)) << "face " << f;
        EXPECT_EQ(catalog->faces[f].person, catalog->people[0].id) << "face " << f;
    }
}

// The ids of a photo list long enough to be gathered in parts are found from every part: a face or a
// place record naming any photo holds that photo's own text, wherever the photo lies, whatever its
// letters, and where two photos carry one id, one of their texts.
TEST(CatalogJson, IdsOfALongPhotoListAreFoundFromEveryPart)
{
    const qsizetype count = ParallelTasks::parallelThreshold + 1;
    const int parts = ParallelTasks::partsFor(count);
    ASSERT_GT(parts, 2);
    // Letters of one to four UTF-8 bytes, the last two in every other id.
    const auto idOf = [](qsizetype i) {
        return "фото-" + QByteArray(i % 2 ? "№\xf0\x9f\x8c\x84-" : "") + QByteArray::number(i);
    };
    // The last photo repeats the first one's id.
    const auto photoId = [&](qsizetype i) { return idOf(i == count - 1 ? 0 : i); };
    QByteArray json = R"({"roots":[{"id":"r","path":"/","volume":"v","online":true}],"catalog":"",)"
                      R"("message":"","people":[{"id":"a","name":""}],"photos":[)";
    for (qsizetype i = 0; i < count; ++i)
        json += QByteArray(i ? "," : "") + R"({"id":")" + photoId(i) +
                R"(","root":"r","rel":"","stamp":"s","thumb":"","date":"","path":"","width":1,"height":1})";
    // For each part the first photo, the middle one and the last but one are named. Taking end - 2
    // keeps the list's last photo, which repeats an id, out of the names; the repeat is reached
    // through photo 0.
    QList<qsizetype> named{0, 1};
    for (int part = 0; part < parts; ++part) {
        const auto [first, end] = ParallelTasks::piece(count, parts, part);
        named << first << (first + end) / 2 << end - 2;
    }
    json += R"(],"faces":[)";
    for (qsizetype f = 0; f < named.size(); ++f)
        json += QByteArray(f ? "," : "") + R"({"id":"f)" + QByteArray::number(f) + R"(","photo":")" +
                photoId(named[f]) + R"(","person":"a","thumb":"","confirmed":1,"box":[0,0,1,1],"ignored":0})";
    // The photos end at count - 1, and no other id has this spelling, so this face names no listed
    // photo.
    json += R"(,{"id":"nobody's","photo":"фото-)" + QByteArray::number(count) +
            R"(","person":"a","thumb":"","confirmed":1,"box":[0,0,1,1],"ignored":0}],"locations":[)";
    for (qsizetype f = 0; f < named.size(); ++f)
        json += QByteArray(f ? "," : "") + R"({"photo":")" + photoId(named[f]) +
                R"(","country":"","city":"","region":"","place":"","approximate":false})";
    json += "]}";

    BackendJsonDecoder decoder;
    const std::optional<Catalog> earlier = decoder.decode<Catalog>(json);
    ASSERT_TRUE(earlier);
    const auto [plain, shared] = decodedBothWays(json, *earlier);
    ASSERT_TRUE(plain && shared);
    for (const Catalog *catalog : {&*earlier, &*plain, &*shared}) {
        ASSERT_EQ(catalog->photos.size(), count);
        EXPECT_EQ(catalog->photos[count - 1].id, catalog->photos[0].id);
        for (qsizetype f = 0; f < named.size(); ++f) {
            const qsizetype i = named[f];
            const Face &face = catalog->faces[f];
            const PhotoLocation &place = catalog->locations->at(f);
            EXPECT_EQ(face.photo, QString::fromUtf8(photoId(i))) << "face " << f;
            // For photo 0 either of the two photos with that id may supply the text; for all
            // others there is just one candidate.
            const bool faceShares = sharesData(face.photo, catalog->photos[i].id) ||
                                    (i == 0 && sharesData(face.photo, catalog->photos[count - 1].id));
            EXPECT_TRUE(faceShares) << "face " << f << " naming photo " << i;
            // Whichever of the repeated photos is chosen, faces and places must agree on it.
            EXPECT_TRUE(sharesData(place.photo, face.photo)) << "place " << f;
        }
        const Face &stray = catalog->faces.last();
        EXPECT_EQ(stray.photo, QString::fromUtf8("фото-" + QByteArray::number(count)));
        // A text that matches no photo must be a text of its own, so it is compared with all of
        // them.
        for (const Photo &photo : catalog->photos)
            EXPECT_FALSE(sharesData(stray.photo, photo.id));
    }
    // Decoded plainly, the person named is the listed one's text too, and the folder one text in each
    // part the photos were read in (each part's thread counts its own references), not one per photo.
    for (const Catalog *catalog : {&*earlier, &*plain}) {
        EXPECT_TRUE(sharesData(catalog->faces[0].person, catalog->people[0].id));
        QSet<const QChar *> folderTexts;
        for (int part = 0; part < parts; ++part) {
            const auto [first, end] = ParallelTasks::piece(count, parts, part);
            for (qsizetype i = first; i < end; ++i) {
                ASSERT_EQ(catalog->photos[i].root, catalog->roots[0].id) << "photo " << i;
                // Within a part, each photo's root is the same stored text as that of the part's
                // first photo.
                EXPECT_TRUE(sharesData(catalog->photos[i].root, catalog->photos[first].root))
                    << "photo " << i;
            }
            folderTexts.insert(catalog->photos[first].root.constData());
        }
        // Counts distinct addresses: exactly one folder text for each part, all of them equal in
        // value.
        EXPECT_EQ(folderTexts.size(), parts);
    }
}

// The records naming a photo share the text of the photo list decoded before them: of none where they
// come first, of the later list where the key is repeated (the first list's texts kept by those that
// named them), and a photo only the other list has is named by a text of its own.
TEST(CatalogJson, RecordsNameThePhotosOfTheListDecodedBeforeThem)
{
    // The head leaves the object open. The lambdas below each give one key with its list, so a row
    // can put the keys in any order or repeat one.
    const QByteArray head = R"({"roots":[{"id":"r","path":"/","volume":"v","online":true}],"catalog":"",)"
                            R"("message":"","people":[{"id":"a","name":""}],)";
    const auto photos = [](const char *id) {
        return QByteArray(R"("photos":[{"id":")") + id +
               R"(","root":"r","rel":"","stamp":"s","thumb":"","date":"","path":"","width":1,"height":1}])";
    };
    const auto faces = [](const char *photo) {
        return QByteArray(R"("faces":[{"id":"f","photo":")") + photo +
               R"(","person":"a","thumb":"","confirmed":1,"box":[0,0,1,1],"ignored":0}])";
    };
    const auto places = [](const char *first, const char *second) {
        QByteArray json = R"("locations":[)";
        for (const char *photo : {first, second})
            json += QByteArray(photo == first ? "" : ",") + R"({"photo":")" + photo +
                    R"(","country":"","city":"","region":"","place":"","approximate":false})";
        return json + "]";
    };
    struct Case
    {
        const char *name;
        QByteArray json;
        const char *facePhoto;
        bool faceShares;
    };
    // In the second row the face is read while the list holds only p2, and then the list with p1
    // takes its place. The face keeps the text p2, though no photo in the final list has that id,
    // and the places, read later, share the text of p1. In the first row the face has the right id
    // but no list to share it from.
    const Case cases[] = {
        {"faces before the photos", head + faces("p1") + "," + photos("p1") + "," + places("p1", "p2") + "}",
         "p1", false},
        {"photo list repeated",
         head + photos("p2") + "," + faces("p2") + "," + photos("p1") + "," + places("p1", "p2") + "}", "p2",
         false},
        {"in the backend's order", head + photos("p1") + "," + faces("p1") + "," + places("p1", "p2") + "}",
         "p1", true},
    };
    for (const Case &c : cases) {
        BackendJsonDecoder decoder;
        const std::optional<Catalog> earlier = decoder.decode<Catalog>(c.json);
        ASSERT_TRUE(earlier) << c.name;
        const auto [plain, shared] = decodedBothWays(c.json, *earlier);
        ASSERT_TRUE(plain && shared) << c.name;
        for (const Catalog *catalog : {&*earlier, &*plain}) {
            // A repeated list replaces the first one and is not joined to it.
            ASSERT_EQ(catalog->photos.size(), 1) << c.name;
            const QString &photo = catalog->photos[0].id;
            EXPECT_EQ(photo, u"p1") << c.name;
            const Face &face = catalog->faces[0];
            EXPECT_EQ(face.photo, QString::fromLatin1(c.facePhoto)) << c.name;
            EXPECT_EQ(sharesData(face.photo, photo), c.faceShares) << c.name;
            EXPECT_TRUE(sharesData(catalog->locations->at(0).photo, photo)) << c.name;
            // None of the final lists holds p2, so the second place keeps the id as sent.
            EXPECT_EQ(catalog->locations->at(1).photo, u"p2") << c.name;
        }
        // For the decode against the earlier catalog only the value is compared, since there texts
        // may come from the earlier records instead.
        EXPECT_EQ(encodedJson(*shared), encodedJson(*plain)) << c.name;
    }
}
