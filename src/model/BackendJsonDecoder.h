#pragma once

#include "model/RecordJson.h"

#include <QByteArray>
#include <memory>
#include <optional>
#include <simdjson.h>

// Parses backend JSON text and decodes records from it; each backend command has a decoder of its
// own. The parser's buffers grow to the longest text seen, with room to spare, and a whole catalog
// fills some 230 MB of them at 100 000 photos. So a decoder lets them go once it is done with a long
// text (`release`), and the next command's decoder has them made and their pages written while its
// backend works (`prepare`), as far as the last long text filled them: a catalog then never parses
// into pages the kernel has to give anew, and none are held between commands. Elements returned by
// parse() stay valid until the next parse or release.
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
    // that large already.
    void prepare();
    // Lets the parser's buffers go.
    void release();

private:
    bool reserve(size_t room);
    void rememberFilled(size_t textSize);

    std::unique_ptr<simdjson::dom::parser> m_parser;
};
