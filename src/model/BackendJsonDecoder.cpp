#include "model/BackendJsonDecoder.h"

#include "model/WrittenPages.h"

#include <algorithm>
#include <mutex>

namespace {

// What the last long text needed of a parser: the capacity it was parsed with and how far it filled
// each buffer, in bytes.
struct Filled
{
    size_t capacity = 0;
    size_t structurals = 0;
    size_t tape = 0;
    size_t strings = 0;
};

std::mutex filledMutex;
Filled lastLongText;

// The parser a finished decoder left behind: one, the one with the largest buffers.
std::mutex keptMutex;
std::unique_ptr<simdjson::dom::parser> keptParser;

size_t roomOf(const simdjson::dom::parser &parser)
{
    return std::min(parser.capacity(), parser.doc.capacity());
}

Filled lastFilled()
{
    const std::lock_guard lock(filledMutex);
    return lastLongText;
}

// The buffers a parser of `capacity` has, in bytes, as simdjson sizes them.
size_t structuralBytes(size_t capacity)
{
    return (SIMDJSON_ROUNDUP_N(capacity, 64) + 2 + 7) * sizeof(uint32_t);
}
size_t tapeBytes(size_t capacity)
{
    return SIMDJSON_ROUNDUP_N(capacity + 3, 64) * sizeof(uint64_t);
}
size_t stringBytes(size_t capacity)
{
    return SIMDJSON_ROUNDUP_N(5 * capacity / 3 + simdjson::SIMDJSON_PADDING, 64);
}

} // namespace

BackendJsonDecoder::BackendJsonDecoder()
{
    {
        const std::lock_guard lock(keptMutex);
        m_parser = std::move(keptParser);
    }
    if (!m_parser)
        m_parser = std::make_unique<simdjson::dom::parser>();
}

BackendJsonDecoder::~BackendJsonDecoder()
{
    const std::lock_guard lock(keptMutex);
    if (!keptParser || roomOf(*keptParser) < roomOf(*m_parser))
        keptParser = std::move(m_parser);
}

void BackendJsonDecoder::releaseKept()
{
    std::unique_ptr<simdjson::dom::parser> released;
    const std::lock_guard lock(keptMutex);
    released = std::move(keptParser);
}

size_t BackendJsonDecoder::capacity() const
{
    return roomOf(*m_parser);
}

bool BackendJsonDecoder::reserve(size_t room)
{
    room = std::min(room, m_parser->max_capacity());
    return m_parser->allocate(room, m_parser->max_depth()) == simdjson::SUCCESS &&
           m_parser->doc.allocate(room) == simdjson::SUCCESS;
}

std::optional<simdjson::dom::element> BackendJsonDecoder::parse(const QByteArray &text)
{
    // The parser reads up to SIMDJSON_PADDING bytes past the end; a buffer with that much spare
    // capacity is parsed where it lies, any other is copied into the parser's padded buffer.
    const size_t size = size_t(text.size());
    // Grown with room to spare: a catalog that grows by an album at a time would otherwise take a
    // fresh set of buffers (many times its size, every page touched anew) for each answer.
    // Room never written costs no memory.
    if (size > capacity() && !reserve(size + size / 4))
        return std::nullopt;
    const bool padded = size_t(text.capacity()) >= size + simdjson::SIMDJSON_PADDING;
    simdjson::dom::element root;
    if (m_parser->parse(text.constData(), size, !padded).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    if (size >= longText)
        rememberFilled(size);
    return root;
}

void BackendJsonDecoder::rememberFilled(size_t textSize)
{
    Filled filled;
    filled.capacity = capacity();
    filled.structurals = size_t(m_parser->implementation->n_structural_indexes + 1) * sizeof(uint32_t);
    // The document's first tape word holds the index past its last one.
    filled.tape = size_t(m_parser->doc.tape[0] & simdjson::internal::JSON_VALUE_MASK) * sizeof(uint64_t);
    // Strings are stored unescaped with a length and a terminator: about the text's own size.
    filled.strings = textSize;
    const std::lock_guard lock(filledMutex);
    lastLongText = filled;
}

void BackendJsonDecoder::prepare()
{
    const Filled filled = lastFilled();
    if (filled.capacity == 0 || capacity() >= filled.capacity || !reserve(filled.capacity))
        return;
    const size_t room = capacity();
    WrittenPages::populate(m_parser->implementation->structural_indexes.get(),
                           std::min(filled.structurals, structuralBytes(room)));
    WrittenPages::populate(m_parser->doc.tape.get(), std::min(filled.tape, tapeBytes(room)));
    WrittenPages::populate(m_parser->doc.string_buf.get(), std::min(filled.strings, stringBytes(room)));
}

void BackendJsonDecoder::release()
{
    m_parser = std::make_unique<simdjson::dom::parser>();
}
