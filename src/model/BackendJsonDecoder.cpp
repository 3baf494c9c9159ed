#include "model/BackendJsonDecoder.h"

#include <mutex>

namespace {

// The parser a finished decoder left behind: one, the one with the largest buffers.
std::mutex keptMutex;
std::unique_ptr<simdjson::dom::parser> keptParser;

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
    if (!keptParser || keptParser->capacity() < m_parser->capacity())
        keptParser = std::move(m_parser);
}

std::optional<simdjson::dom::element> BackendJsonDecoder::parse(const QByteArray &text)
{
    // The parser reads up to SIMDJSON_PADDING bytes past the end; a buffer with that much spare
    // capacity is parsed where it lies, any other is copied into the parser's padded buffer.
    const size_t size = size_t(text.size());
    const bool padded = size_t(text.capacity()) >= size + simdjson::SIMDJSON_PADDING;
    simdjson::dom::element root;
    if (m_parser->parse(text.constData(), size, !padded).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    return root;
}
