/*
 * Turns a release into JSON bytes, signs exactly those bytes and wraps both as base64 in a second
 * JSON object. The signature does not hold for a reformatted payload, so the bytes must reach the
 * envelope unchanged.
 */
#include "updates/ReleaseRecordWriter.h"

#include "model/JsonWriter.h"
#include "platform/Ed25519.h"

QByteArray ReleaseRecordWriter::payload(const UpdateRelease &release)
{
    JsonWriter json;
    json.beginObject()
        .field(u"version", release.version)
        .field(u"build", release.build)
        .field(u"downloadPage", release.downloadPage.toString(QUrl::FullyEncoded));
    // Without installers the key is left out altogether, while an empty map still writes an empty
    // object.
    if (release.installers) {
        json.key(u"installers").beginObject();
        // The map runs in key order, so the same installers come out in the same order each time.
        for (auto it = release.installers->cbegin(); it != release.installers->cend(); ++it) {
            json.key(it.key())
                .beginObject()
                .field(u"url", it->url.toString(QUrl::FullyEncoded))
                .field(u"sha256", it->sha256)
                .field(u"bytes", it->bytes)
                .endObject();
        }
        json.endObject();
    }
    json.endObject();
    return json.take();
}

QByteArray ReleaseRecordWriter::envelopeOf(const QByteArray &payload, const QByteArray &signature)
{
    JsonWriter json;
    json.beginObject()
        .field(u"payload", QString::fromLatin1(payload.toBase64()))
        .field(u"signature", QString::fromLatin1(signature.toBase64()))
        .endObject();
    return json.take();
}

std::optional<QByteArray> ReleaseRecordWriter::envelope(const QByteArray &payload,
                                                        const QByteArray &privateKey)
{
    std::optional<QByteArray> signature = Ed25519::sign(privateKey, payload);
    if (!signature)
        return std::nullopt;
    return envelopeOf(payload, *signature);
}
