/*
 * Turns the body of an update feed answer into a release record or the reason it was refused.
 * UpdateRelease::verified parses an outer envelope, decodes its base64 payload and signature, and
 * checks the signature before it parses the payload as the record itself. The field helpers answer
 * nullopt for what they cannot read, and a required field that is unreadable refuses the whole
 * record. What was decoded must then pass acceptable, which applies the rules for versions,
 * addresses and installers.
 */
#include "updates/UpdateRelease.h"

#include "platform/Ed25519.h"
#include "updates/UpdateVersion.h"

#include <simdjson.h>

namespace {

using simdjson::dom::element;
using simdjson::dom::object;

// simdjson carries a failed lookup through the chain, so a missing key and a value that is not a
// string end at the same check. The text is copied because the view points into the parser's
// buffer, which the next parse overwrites.
std::optional<QString> stringField(object record, std::string_view key)
{
    std::string_view text;
    if (record[key].get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<QByteArray> base64Field(object record, std::string_view key)
{
    std::string_view text;
    if (record[key].get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    // The default decoding mode skips foreign characters; this one fails on them. It still takes
    // unpadded text, such as "QUI" for "AB", which the length test below refuses because 3 % 4 is
    // not 0.
    QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        QByteArray(text.data(), qsizetype(text.size())), QByteArray::AbortOnBase64DecodingErrors);
    // Padding is part of the standard form: a length that is not a multiple of four is not ours.
    if (!decoded || text.size() % 4 != 0)
        return std::nullopt;
    return *decoded;
}

std::optional<QUrl> urlField(object record, std::string_view key)
{
    std::optional<QString> text = stringField(record, key);
    if (!text)
        return std::nullopt;
    QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<UpdateRelease::Installer> decodeInstaller(element value)
{
    object record;
    if (value.get_object().get(record) != simdjson::SUCCESS)
        return std::nullopt;
    UpdateRelease::Installer installer;
    std::optional<QUrl> url = urlField(record, "url");
    std::optional<QString> sha256 = stringField(record, "sha256");
    int64_t bytes = 0;
    // get_int64 fails on a quoted number, a fraction or a value beyond signed 64 bits. Whether the
    // number makes sense is left to Installer::isValid.
    if (!url || !sha256 || record["bytes"].get_int64().get(bytes) != simdjson::SUCCESS)
        return std::nullopt;
    installer.bytes = bytes;
    installer.url = *url;
    installer.sha256 = *sha256;
    return installer;
}

std::optional<UpdateRelease> decodeRelease(simdjson::dom::parser &parser, const QByteArray &payload)
{
    object record;
    if (parser.parse(payload.constData(), size_t(payload.size())).get_object().get(record) !=
        simdjson::SUCCESS)
        return std::nullopt;
    UpdateRelease release;
    std::optional<QString> version = stringField(record, "version");
    std::optional<QString> build = stringField(record, "build");
    std::optional<QUrl> downloadPage = urlField(record, "downloadPage");
    if (!version || !build || !downloadPage)
        return std::nullopt;
    release.version = *version;
    release.build = *build;
    release.downloadPage = *downloadPage;
    element installers;
    // A record without "installers" is accepted and leaves the optional empty. A value that is
    // there but is not an object, null included, refuses the record.
    if (record["installers"].get(installers) == simdjson::SUCCESS) {
        object map;
        if (installers.get_object().get(map) != simdjson::SUCCESS)
            return std::nullopt;
        QMap<QString, UpdateRelease::Installer> decoded;
        for (auto field : map) {
            std::optional<UpdateRelease::Installer> installer = decodeInstaller(field.value);
            if (!installer)
                return std::nullopt;
            // A processor name given twice keeps its last entry, since insert replaces the earlier
            // one.
            decoded.insert(QString::fromUtf8(field.key.data(), qsizetype(field.key.size())), *installer);
        }
        release.installers = decoded;
    }
    return release;
}

bool acceptable(const UpdateRelease &release)
{
    // Version and build are tested for form only: "1.4.2" passes and "1.4b" does not. Nothing is
    // compared with the running build here.
    if (!UpdateVersion::components(release.version) || !UpdateVersion::components(release.build) ||
        !UpdateRelease::secureURL(release.downloadPage))
        return false;
    if (release.installers) {
        // Every entry, not just this processor's: one bad entry means the record was made wrongly.
        for (const UpdateRelease::Installer &installer : *release.installers) {
            if (!installer.isValid())
                return false;
        }
    }
    return true;
}

UpdateRelease::Verified failure(UpdateFeedError error)
{
    return {std::nullopt, error};
}

} // namespace

bool UpdateRelease::secureURL(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty() && url.userName().isEmpty() && url.password().isEmpty();
}

bool UpdateRelease::Installer::isValid() const
{
    // The file extension matches in any letter case, but the hash must be 64 lower-case hex
    // digits, so an upper-case digest is refused.
    if (!secureURL(url) || !url.path().toLower().endsWith(u".tar.xz") || bytes < 1 || sha256.size() != 64)
        return false;
    for (QChar c : sha256) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

std::optional<UpdateRelease::Installer> UpdateRelease::installer() const
{
    if (!installers)
        return std::nullopt;
    auto found = installers->constFind(processor);
    if (found == installers->constEnd())
        return std::nullopt;
    return *found;
}

UpdateRelease::Verified UpdateRelease::verified(const QByteArray &body, const QByteArray &publicKey)
{
    // Tested before any parsing, so an oversized body costs nothing more. A body of exactly 65536
    // bytes still passes.
    if (body.size() > maximumBodySize)
        return failure(UpdateFeedError::tooLong);
    simdjson::dom::parser parser;
    object envelope;
    if (parser.parse(body.constData(), size_t(body.size())).get_object().get(envelope) != simdjson::SUCCESS)
        return failure(UpdateFeedError::malformed);
    std::optional<QByteArray> payload = base64Field(envelope, "payload");
    std::optional<QByteArray> signature = base64Field(envelope, "signature");
    if (!payload || !signature)
        return failure(UpdateFeedError::malformed);
    // The signature covers the decoded payload byte for byte, so this must stay ahead of
    // decodeRelease: no field of the record is read until it has passed.
    if (!Ed25519::verify(publicKey, *payload, *signature))
        return failure(UpdateFeedError::untrusted);
    // Parsing again with the same parser invalidates envelope, which must not be used from here
    // on. The payload is a copy of its own and stays readable.
    std::optional<UpdateRelease> release = decodeRelease(parser, *payload);
    if (!release)
        return failure(UpdateFeedError::malformed);
    if (!acceptable(*release))
        return failure(UpdateFeedError::untrusted);
    // A filled release marks success; the error beside it is then just the field's default value.
    return {std::move(release), UpdateFeedError::malformed};
}
