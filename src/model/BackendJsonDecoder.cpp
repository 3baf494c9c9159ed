#include "model/BackendJsonDecoder.h"

#include <algorithm>
#include <mutex>

namespace {

// The parser a finished decoder left behind: one, the one with the largest buffers.
std::mutex keptMutex;
std::unique_ptr<simdjson::dom::parser> keptParser;

size_t roomOf(const simdjson::dom::parser &parser)
{
    return std::min(parser.capacity(), parser.doc.capacity());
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

std::optional<simdjson::dom::element> BackendJsonDecoder::parse(const QByteArray &text)
{
    // The parser reads up to SIMDJSON_PADDING bytes past the end; a buffer with that much spare
    // capacity is parsed where it lies, any other is copied into the parser's padded buffer.
    const size_t size = size_t(text.size());
    // Grown with room to spare: a catalog that grows by an album at a time would otherwise take a
    // fresh set of buffers (many times its size, every page touched anew) for each answer.
    // Room never written costs no memory.
    if (size > capacity()) {
        const size_t room = std::min(size + size / 4, m_parser->max_capacity());
        if (m_parser->allocate(room, m_parser->max_depth()) != simdjson::SUCCESS ||
            m_parser->doc.allocate(room) != simdjson::SUCCESS)
            return std::nullopt;
    }
    const bool padded = size_t(text.capacity()) >= size + simdjson::SIMDJSON_PADDING;
    simdjson::dom::element root;
    if (m_parser->parse(text.constData(), size, !padded).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    return root;
}
