#include "model/BackendJsonDecoder.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>

// Feeds arbitrary text to every record decoder, the way the message reader meets it: the whole
// document as a record, and every member of a top-level object as a record. A value that decodes
// must encode to text that decodes again and encodes to the very same text.

namespace {

template <typename T> void checkRecord(BackendJsonDecoder &decoder, simdjson::dom::element json)
{
    const std::optional<T> record = decodedJson<T>(json);
    if (!record)
        return;
    const QByteArray encoded = encodedJson(*record);
    const std::optional<T> again = decoder.decode<T>(encoded);
    if (!again || encodedJson(*again) != encoded) {
        std::fprintf(stderr, "round trip changed the record: %s\n", encoded.constData());
        std::abort();
    }
}

// Decoding a catalog against an earlier one gives what a plain decode gives, success and failure alike:
// against itself (every value could be taken over) and against an empty one.
void checkCatalogAgainstEarlier(simdjson::dom::element json)
{
    const std::optional<Catalog> plain = decodedJson<Catalog>(json);
    for (const Catalog &earlier : {plain.value_or(Catalog()), Catalog()}) {
        const std::optional<Catalog> again = decodedJson(json, earlier);
        if (plain.has_value() != again.has_value() || (plain && encodedJson(*again) != encodedJson(*plain))) {
            std::fprintf(stderr, "decoding against an earlier catalog changed the result\n");
            std::abort();
        }
    }
}

void checkEveryRecord(simdjson::dom::element json)
{
    checkCatalogAgainstEarlier(json);
    // The round trip parses with a parser of its own: the element still points into the first one.
    BackendJsonDecoder decoder;
    checkRecord<Catalog>(decoder, json);
    checkRecord<Photo>(decoder, json);
    checkRecord<Face>(decoder, json);
    checkRecord<FileMetadata>(decoder, json);
    checkRecord<DecisionUpdate>(decoder, json);
    checkRecord<PhotoUpdate>(decoder, json);
    checkRecord<DuplicateReport>(decoder, json);
    checkRecord<PhotoTrashPlan>(decoder, json);
    checkRecord<StorageInfo>(decoder, json);
    checkRecord<StoragePolicy>(decoder, json);
    checkRecord<ShootingLocation>(decoder, json);
    checkRecord<PhotoLocation>(decoder, json);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static BackendJsonDecoder decoder;
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<simdjson::dom::element> root = decoder.parse(text);
    if (!root)
        return 0;
    checkEveryRecord(*root);
    simdjson::dom::object message;
    if (root->get_object().get(message) == simdjson::SUCCESS) {
        for (const simdjson::dom::key_value_pair member : message)
            checkEveryRecord(member.value);
    }
    return 0;
}
