/*
 * Ties each catalog record type to its JSON form through one constexpr table of keys and member
 * pointers. The decodeJson and encodeJson overloads pass their type's table to decodeRecord or
 * encodeRecord, so reading and writing cannot disagree about keys. Photos and faces can also be
 * decoded against an earlier value, and their tables then serve the comparison as well. Decoding a
 * whole catalog first prepares the shared ids and puts them in scope, and only then reads the
 * fields.
 */
#include "model/CatalogJson.h"

#include "model/LocationJson.h"
#include "model/RecordCoding.h"
#include "model/SharedIds.h"

namespace {

// A member takes part in the coding only through its entry here, and the order of entries is the
// order in which they are written.
constexpr auto rootFields = std::tuple{
    reference("id", &Root::id),     field("path", &Root::path),   field("volume", &Root::volume),
    field("online", &Root::online), field("mount", &Root::mount), field("identity", &Root::identity),
};

// A photo's own id is its own text, which the records naming the photo then share.
constexpr auto photoFields = std::tuple{
    field("id", &Photo::id),
    reference("root", &Photo::root),
    field("rel", &Photo::rel),
    field("stamp", &Photo::stamp),
    field("thumb", &Photo::thumb),
    field("date", &Photo::date),
    field("path", &Photo::path),
    field("width", &Photo::width),
    field("height", &Photo::height),
    field("needsReview", &Photo::needsReview),
    field("reason", &Photo::reason),
    field("shotDate", &Photo::shotDate),
    field("searchText", &Photo::searchText),
};

// The entries made with `reference` are ids of other records: the photo, the person and the
// suggested person. This one table drives decoding, encoding, comparison and the prefetch in
// idsNamed, so a change to an entry reaches all four.
constexpr auto faceFields = std::tuple{
    field("id", &Face::id),
    reference("photo", &Face::photo),
    reference("person", &Face::person),
    field("thumb", &Face::thumb),
    field("confirmed", &Face::confirmed),
    field("box", &Face::box),
    field("ignored", &Face::ignored),
    reference("suggestedPerson", &Face::suggestedPerson),
    field("isNotPerson", &Face::isNotPerson),
};

// The person's own id is a reference too, matching the way faces name people. A photo's id differs
// in this: it is a plain field.
constexpr auto personFields = std::tuple{
    reference("id", &Person::id),
    field("name", &Person::name),
    field("portraitFace", &Person::portraitFace),
};

constexpr auto albumFields = std::tuple{
    field("id", &Album::id),
    field("name", &Album::name),
    field("photos", &Album::photos),
};

constexpr auto peopleAlbumFields = std::tuple{
    field("id", &PeopleAlbum::id),
    field("name", &PeopleAlbum::name),
    field("people", &PeopleAlbum::people),
};

constexpr auto folderGroupFields = std::tuple{
    field("id", &FolderGroup::id),
    field("name", &FolderGroup::name),
    field("roots", &FolderGroup::roots),
};

constexpr auto archivedRootFields = std::tuple{
    field("id", &ArchivedRoot::id),
    field("path", &ArchivedRoot::path),
    field("photos", &ArchivedRoot::photos),
};

// The top-level table. A key that is not optional has to be present even when its list is empty,
// or the decode of the whole catalog fails.
constexpr auto catalogFields = std::tuple{
    field("roots", &Catalog::roots),
    field("photos", &Catalog::photos),
    field("faces", &Catalog::faces),
    field("people", &Catalog::people),
    field("catalog", &Catalog::catalog),
    field("message", &Catalog::message),
    field("locations", &Catalog::locations),
    field("albums", &Catalog::albums),
    field("peopleAlbums", &Catalog::peopleAlbums),
    field("folderGroups", &Catalog::folderGroups),
    field("archivedRoots", &Catalog::archivedRoots),
    field("missingPhotos", &Catalog::missingPhotos),
    field("acknowledgedMissingPhotos", &Catalog::acknowledgedMissingPhotos),
};

} // namespace

// Found by argument-dependent lookup from the list decoding of RecordCoding.h.
static bool identicalRecord(const Photo &a, const Photo &b)
{
    // Compares by the coding table, so a member missing from photoFields would not count as a
    // difference, and a changed photo could pass for the earlier one.
    return identicalFields(a, b, photoFields);
}
static bool identicalRecord(const Face &a, const Face &b)
{
    return identicalFields(a, b, faceFields);
}

// The unnamed Face pointer only selects this overload by type; its value is never read. Using
// faceFields here keeps the prefetched ids in step with those the decode looks for.
void idsNamed(simdjson::dom::element json, const Face *, SharedIds::Batch &batch)
{
    addReferences(json, faceFields, batch);
}

bool decodeJson(simdjson::dom::element json, Photo &out, const Photo *earlier)
{
    return decodeRecord(json, out, photoFields, earlier);
}
bool decodeJson(simdjson::dom::element json, Face &out, const Face *earlier)
{
    return decodeRecord(json, out, faceFields, earlier);
}

// `earlier` goes on to decodeRecord as it came, null included, so a first decode with nothing to
// compare can use this form.
bool decodeJson(simdjson::dom::element json, Catalog &out, const Catalog *earlier)
{
    // Built from the same JSON before any field is read, because the ids have to be in place when
    // the nested records are decoded.
    const SharedIds ids(json, out);
    // The scope holds a pointer to `ids`, so it is declared after it and destroyed before it. It
    // needs a name although nothing reads it: an unnamed temporary would end at the semicolon,
    // before decodeRecord runs.
    const SharedIds::Scope scope(&ids);
    return decodeRecord(json, out, catalogFields, earlier);
}

bool decodeJson(simdjson::dom::element json, Root &out)
{
    return decodeRecord(json, out, rootFields);
}
bool decodeJson(simdjson::dom::element json, Photo &out)
{
    return decodeRecord(json, out, photoFields);
}
bool decodeJson(simdjson::dom::element json, Face &out)
{
    return decodeRecord(json, out, faceFields);
}
bool decodeJson(simdjson::dom::element json, Person &out)
{
    return decodeRecord(json, out, personFields);
}
bool decodeJson(simdjson::dom::element json, Album &out)
{
    return decodeRecord(json, out, albumFields);
}
bool decodeJson(simdjson::dom::element json, PeopleAlbum &out)
{
    return decodeRecord(json, out, peopleAlbumFields);
}
bool decodeJson(simdjson::dom::element json, FolderGroup &out)
{
    return decodeRecord(json, out, folderGroupFields);
}
bool decodeJson(simdjson::dom::element json, ArchivedRoot &out)
{
    return decodeRecord(json, out, archivedRootFields);
}
// Repeats the set-up of the form with `earlier`; a change to how the ids are prepared belongs in
// both.
bool decodeJson(simdjson::dom::element json, Catalog &out)
{
    const SharedIds ids(json, out);
    const SharedIds::Scope scope(&ids);
    return decodeRecord(json, out, catalogFields);
}

void encodeJson(JsonWriter &writer, const Root &record)
{
    encodeRecord(writer, record, rootFields);
}
void encodeJson(JsonWriter &writer, const Photo &record)
{
    encodeRecord(writer, record, photoFields);
}
void encodeJson(JsonWriter &writer, const Face &record)
{
    encodeRecord(writer, record, faceFields);
}
void encodeJson(JsonWriter &writer, const Person &record)
{
    encodeRecord(writer, record, personFields);
}
void encodeJson(JsonWriter &writer, const Album &record)
{
    encodeRecord(writer, record, albumFields);
}
void encodeJson(JsonWriter &writer, const PeopleAlbum &record)
{
    encodeRecord(writer, record, peopleAlbumFields);
}
void encodeJson(JsonWriter &writer, const FolderGroup &record)
{
    encodeRecord(writer, record, folderGroupFields);
}
void encodeJson(JsonWriter &writer, const ArchivedRoot &record)
{
    encodeRecord(writer, record, archivedRootFields);
}
// Needs no SharedIds scope, unlike the decode: sharing concerns how decoded ids are held in
// memory, not the text that is written.
void encodeJson(JsonWriter &writer, const Catalog &record)
{
    encodeRecord(writer, record, catalogFields);
}
