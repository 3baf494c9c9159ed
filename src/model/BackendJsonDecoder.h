#pragma once

#include "model/RecordJson.h"

#include <QByteArray>
#include <memory>
#include <optional>
#include <simdjson.h>

// Parses backend JSON text and decodes records from it; each backend command has a decoder of its
// own. The parser's buffers grow to the longest text seen, with room to spare, and a whole catalog
// fills some 230 MB of them at 100 000 photos. Filling fresh pages costs more than the parse itself
// (every page is touched for the first time), so a decoder that goes away leaves its parser to the
// next one while commands keep coming. When they are let go instead (`release`, `releaseKept`), what
// the last long text filled is remembered, and a later command's decoder has buffers that large made
// and written while its backend works (`prepare`). Elements returned by parse() stay valid until the
// next parse or release.
class BackendJsonDecoder
{
public:
    // Texts from this length on are long: what they fill is remembered for prepare().
    static constexpr size_t longText = size_t(1) << 20;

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

    // Makes the buffers as large as the last long text of any decoder needed and has their pages
    // written as far as it filled them. Nothing when no long text was parsed yet or the buffers are
    // that large already (a kept parser's are).
    void prepare();
    // Lets this decoder's buffers go, and with them its parser: it is not left to the next decoder.
    void release();
    // Lets the parser a finished decoder left go, once no document is expected for a while.
    static void releaseKept();

private:
    bool reserve(size_t room);
    void rememberFilled(size_t textSize);

    std::unique_ptr<simdjson::dom::parser> m_parser;
};
