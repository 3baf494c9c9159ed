#pragma once

#include "model/RecordJson.h"

#include <QByteArray>
#include <memory>
#include <optional>
#include <simdjson.h>

// Parses backend JSON text and decodes records from it. Its simdjson parser's buffers grow to the
// largest document seen and are reused; a decoder that goes away leaves its parser to the next one
// (each backend command has a decoder of its own), since filling the buffers of a fresh parser for a
// whole catalog costs more than the parse itself: every page is touched for the first time. Elements
// returned by parse() stay valid until the next parse.
class BackendJsonDecoder
{
public:
    BackendJsonDecoder();
    ~BackendJsonDecoder();
    BackendJsonDecoder(const BackendJsonDecoder &) = delete;
    BackendJsonDecoder &operator=(const BackendJsonDecoder &) = delete;

    // The document's root element, or nothing when the text is not valid JSON. Text whose buffer has
    // spare capacity for the parser's padding is parsed in place, otherwise it is copied.
    std::optional<simdjson::dom::element> parse(const QByteArray &text);

    // Parses the text and decodes it as one record of type T.
    template <typename T> std::optional<T> decode(const QByteArray &text)
    {
        const std::optional<simdjson::dom::element> root = parse(text);
        if (!root)
            return std::nullopt;
        return decodedJson<T>(*root);
    }

    // The longest text the parser takes without growing its buffers (its own and its document's).
    size_t capacity() const;

    // Lets the parser a finished decoder left go, once no document is expected for a while: its
    // buffers stay resident as far as the largest document filled them (some 170 MB after a catalog
    // of 100 000 photos), and the next decoder starts with fresh ones.
    static void releaseKept();

private:
    std::unique_ptr<simdjson::dom::parser> m_parser;
};
