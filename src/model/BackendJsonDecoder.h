#pragma once

#include "model/RecordJson.h"

#include <QByteArray>
#include <optional>
#include <simdjson.h>

// Parses backend JSON text and decodes records from it. It owns one simdjson parser, whose buffers
// grow to the largest document seen and are reused, so one decoder per reading thread is cheap.
// Elements returned by parse() stay valid until the next parse.
class BackendJsonDecoder
{
public:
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

private:
    simdjson::dom::parser m_parser;
};
