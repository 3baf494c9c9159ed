/*
 * Turns one JSON message into a `Catalog`, or into nothing if any part of it breaks the rules.
 * Each record function wraps its value in a `Fields`, copies the members out by key and returns
 * whether all of them fitted. Lists and nested records call such a function for each element and
 * take over its answer, so a failure deep inside travels up to the outermost object. Outputs may
 * be partly filled by then, so they count only when the final check succeeds.
 */
#include "QJsonCatalogDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

namespace {

// Reads members of one object; any failure sticks, so a record is checked once at the end.
class Fields
{
public:
    // A value that is not an object fails at once but leaves an empty object behind, so the reads
    // that follow find undefined values and need no check of their own.
    explicit Fields(const QJsonValue &value) : m_ok(value.isObject()), m_object(value.toObject()) {}

    bool ok() const { return m_ok; }

    // A required string: a missing key reads as undefined and fails just as a number or null does,
    // while an empty string passes.
    void text(QLatin1StringView key, QString &out)
    {
        const QJsonValue v = m_object.value(key);
        m_ok = m_ok && v.isString();
        out = v.toString();
    }
    // An optional string: a missing key or null leaves `out` untouched and is no failure, but a
    // value of another type is.
    void text(QLatin1StringView key, std::optional<QString> &out)
    {
        const QJsonValue v = m_object.value(key);
        if (v.isString())
            out = v.toString();
        else
            m_ok = m_ok && (v.isUndefined() || v.isNull());
    }
    void integer(QLatin1StringView key, qint64 &out)
    {
        const QJsonValue v = m_object.value(key);
        const double d = v.toDouble();
        // JSON has one number type, so whole numbers are told by having no fraction: 3 and 3.0
        // pass, 3.5 fails. The double serves only this test; the result is taken from the value
        // itself, as a double cannot hold every integer above 2^53.
        m_ok = m_ok && v.isDouble() && std::trunc(d) == d;
        out = v.toInteger();
    }
    void flag(QLatin1StringView key, bool &out)
    {
        const QJsonValue v = m_object.value(key);
        m_ok = m_ok && v.isBool();
        out = v.toBool();
    }
    void flag(QLatin1StringView key, std::optional<bool> &out)
    {
        const QJsonValue v = m_object.value(key);
        if (v.isBool())
            out = v.toBool();
        else
            m_ok = m_ok && (v.isUndefined() || v.isNull());
    }
    void number(QLatin1StringView key, std::optional<double> &out)
    {
        const QJsonValue v = m_object.value(key);
        if (v.isDouble())
            out = v.toDouble();
        else
            m_ok = m_ok && (v.isUndefined() || v.isNull());
    }
    // A required array of numbers, which may be empty. An item of another type is still appended,
    // as 0, but fails the record.
    void numbers(QLatin1StringView key, QList<double> &out)
    {
        const QJsonValue v = m_object.value(key);
        m_ok = m_ok && v.isArray();
        const QJsonArray array = v.toArray();
        out.reserve(array.size());
        for (const QJsonValue item : array) {
            m_ok = m_ok && item.isDouble();
            out.append(item.toDouble());
        }
    }
    void texts(QLatin1StringView key, QList<QString> &out)
    {
        const QJsonValue v = m_object.value(key);
        m_ok = m_ok && v.isArray();
        const QJsonArray array = v.toArray();
        out.reserve(array.size());
        for (const QJsonValue item : array) {
            m_ok = m_ok && item.isString();
            out.append(item.toString());
        }
    }
    // A required list. Anything but an array clears the flag first, so `listOf` then reads
    // nothing.
    template <typename T, typename Read> void records(QLatin1StringView key, QList<T> &out, Read read)
    {
        const QJsonValue v = m_object.value(key);
        m_ok = m_ok && v.isArray();
        listOf(v, out, read);
    }
    template <typename T, typename Read> void record(QLatin1StringView key, std::optional<T> &out, Read read)
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull())
            return;
        // The record is created in place and filled there. After an earlier failure the short
        // circuit skips both, and `out` stays as it was.
        m_ok = m_ok && read(v, out.emplace());
    }
    // An optional list: a missing key or null leaves it without a value, while `[]` gives it an
    // empty list, so the two cases stay distinct.
    template <typename T, typename Read>
    void records(QLatin1StringView key, std::optional<QList<T>> &out, Read read)
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull())
            return;
        m_ok = m_ok && v.isArray();
        listOf(v, out.emplace(), read);
    }

private:
    // Stops at the first bad element: if the third of five fails, the list ends with three
    // entries, the last one perhaps half read.
    template <typename T, typename Read> void listOf(const QJsonValue &v, QList<T> &out, Read read)
    {
        const QJsonArray array = v.toArray();
        out.reserve(array.size());
        for (const QJsonValue item : array) {
            if (!m_ok)
                return;
            // Plain assignment cannot hide an earlier failure, because the check above has already
            // returned in that case.
            m_ok = read(item, out.emplace_back());
        }
    }

    // Goes from true to false and never back, which is what allows a single check after all the
    // reads.
    bool m_ok;
    QJsonObject m_object;
};

using namespace Qt::StringLiterals;

// Here and in the readers below, the type of the member picks the overload: a plain `QString`
// makes its key required, a `std::optional` lets it be absent or null. Changing a member's type in
// the model therefore changes what is accepted.
bool readRoot(const QJsonValue &v, Root &r)
{
    Fields f(v);
    f.text("id"_L1, r.id);
    f.text("path"_L1, r.path);
    f.text("volume"_L1, r.volume);
    f.flag("online"_L1, r.online);
    return f.ok();
}

bool readPhoto(const QJsonValue &v, Photo &p)
{
    Fields f(v);
    f.text("id"_L1, p.id);
    f.text("root"_L1, p.root);
    f.text("rel"_L1, p.rel);
    f.text("stamp"_L1, p.stamp);
    f.text("thumb"_L1, p.thumb);
    f.text("date"_L1, p.date);
    f.text("path"_L1, p.path);
    f.integer("width"_L1, p.width);
    f.integer("height"_L1, p.height);
    f.flag("needsReview"_L1, p.needsReview);
    f.text("reason"_L1, p.reason);
    f.text("shotDate"_L1, p.shotDate);
    f.text("searchText"_L1, p.searchText);
    return f.ok();
}

bool readFace(const QJsonValue &v, Face &face)
{
    Fields f(v);
    f.text("id"_L1, face.id);
    f.text("photo"_L1, face.photo);
    f.text("person"_L1, face.person);
    f.text("thumb"_L1, face.thumb);
    f.integer("confirmed"_L1, face.confirmed);
    f.numbers("box"_L1, face.box);
    f.integer("ignored"_L1, face.ignored);
    f.text("suggestedPerson"_L1, face.suggestedPerson);
    f.flag("isNotPerson"_L1, face.isNotPerson);
    return f.ok();
}

bool readPerson(const QJsonValue &v, Person &p)
{
    Fields f(v);
    f.text("id"_L1, p.id);
    f.text("name"_L1, p.name);
    f.text("portraitFace"_L1, p.portraitFace);
    return f.ok();
}

bool readSettlementNames(const QJsonValue &v, SettlementNames &n)
{
    Fields f(v);
    f.text("country"_L1, n.country);
    f.text("city"_L1, n.city);
    f.text("region"_L1, n.region);
    return f.ok();
}

// The place's fields lie flat beside `photo` in the JSON but go into the nested `location`; only
// `derivedNames` is an object of its own.
bool readLocation(const QJsonValue &v, PhotoLocation &l)
{
    Fields f(v);
    f.text("photo"_L1, l.photo);
    f.text("country"_L1, l.location.country);
    f.text("city"_L1, l.location.city);
    f.text("region"_L1, l.location.region);
    f.text("place"_L1, l.location.place);
    f.number("latitude"_L1, l.location.latitude);
    f.number("longitude"_L1, l.location.longitude);
    f.flag("approximate"_L1, l.location.approximate);
    f.flag("manual"_L1, l.location.manual);
    f.record("derivedNames"_L1, l.derivedNames, readSettlementNames);
    return f.ok();
}

// Shared by records made of an id, a name and a list of strings. The member pointer says where the
// list is stored and `key` what it is called in the JSON, so the two must be given as a matching
// pair.
template <typename T, QList<QString> T::*list>
bool readNamedList(const QJsonValue &v, T &r, QLatin1StringView key)
{
    Fields f(v);
    f.text("id"_L1, r.id);
    f.text("name"_L1, r.name);
    f.texts(key, r.*list);
    return f.ok();
}

bool readArchivedRoot(const QJsonValue &v, ArchivedRoot &r)
{
    Fields f(v);
    f.text("id"_L1, r.id);
    f.text("path"_L1, r.path);
    f.integer("photos"_L1, r.photos);
    return f.ok();
}

} // namespace

std::optional<Catalog> decodeCatalogWithQJson(const QByteArray &messageLine)
{
    // A parse error gives a null document, whose object is empty. The lookup of `catalog` is then
    // undefined and `Fields` starts out failed, so broken JSON and a missing catalog both end in
    // the check at the bottom.
    const QJsonDocument document = QJsonDocument::fromJson(messageLine);
    Catalog catalog;
    Fields f(document.object().value("catalog"_L1));
    f.records("roots"_L1, catalog.roots, readRoot);
    f.records("photos"_L1, catalog.photos, readPhoto);
    f.records("faces"_L1, catalog.faces, readFace);
    f.records("people"_L1, catalog.people, readPerson);
    f.text("catalog"_L1, catalog.catalog);
    f.text("message"_L1, catalog.message);
    f.records("locations"_L1, catalog.locations, readLocation);
    // `records` calls its reader with just the value and the record, so the lambda supplies the
    // key.
    f.records("albums"_L1, catalog.albums, [](const QJsonValue &v, Album &a) {
        return readNamedList<Album, &Album::photos>(v, a, "photos"_L1);
    });
    f.records("peopleAlbums"_L1, catalog.peopleAlbums, [](const QJsonValue &v, PeopleAlbum &a) {
        return readNamedList<PeopleAlbum, &PeopleAlbum::people>(v, a, "people"_L1);
    });
    f.records("folderGroups"_L1, catalog.folderGroups, [](const QJsonValue &v, FolderGroup &g) {
        return readNamedList<FolderGroup, &FolderGroup::roots>(v, g, "roots"_L1);
    });
    f.records("archivedRoots"_L1, catalog.archivedRoots, readArchivedRoot);
    f.records("missingPhotos"_L1, catalog.missingPhotos, readPhoto);
    f.records("acknowledgedMissingPhotos"_L1, catalog.acknowledgedMissingPhotos, readPhoto);
    // Covers every read above, including those inside nested records; one bad field in one photo
    // rejects the whole catalog.
    if (!f.ok())
        return std::nullopt;
    return catalog;
}
