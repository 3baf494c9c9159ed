#include "model/BackendJsonDecoder.h"

std::optional<simdjson::dom::element> BackendJsonDecoder::parse(const QByteArray &text)
{
    // The parser reads up to SIMDJSON_PADDING bytes past the end; a buffer with that much spare
    // capacity is parsed where it lies, any other is copied into the parser's padded buffer.
    const size_t size = size_t(text.size());
    const bool padded = size_t(text.capacity()) >= size + simdjson::SIMDJSON_PADDING;
    simdjson::dom::element root;
    if (m_parser.parse(text.constData(), size, !padded).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    return root;
}
