/*
 * Searches an XMP packet as plain text, without an XML parser, and remembers where the orientation
 * values lie. The constructor collects the ranges of both spellings and sorts them by offset;
 * orientation() reads the first one and withOrientation() replaces them all in one pass. The
 * packet is held as a view, so its text must outlive the object.
 */
#include "quillet/XmpOrientationEditor.h"

#include <algorithm>
#include <charconv>

namespace {
constexpr std::string_view propertyName = "tiff:Orientation";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

XmpOrientationEditor::XmpOrientationEditor(std::string_view packet) : m_packet(packet)
{
    findAttributes();
    findElements();
    // Attributes are collected before elements, so the list can be out of order. withOrientation()
    // subtracts the end of one value from the offset of the next and needs them ascending.
    std::sort(m_values.begin(), m_values.end(),
              [](const ValueText &a, const ValueText &b) { return a.offset < b.offset; });
}

void XmpOrientationEditor::findAttributes()
{
    for (std::size_t at = m_packet.find(propertyName); at != std::string_view::npos;
         at = m_packet.find(propertyName, at + 1)) {
        std::size_t pos = at + propertyName.size();
        while (pos < m_packet.size() && isSpace(m_packet[pos]))
            ++pos;
        // In an element tag the name is followed by '>' instead, which leaves that match to
        // findElements().
        if (pos >= m_packet.size() || m_packet[pos] != '=')
            continue;
        ++pos;
        while (pos < m_packet.size() && isSpace(m_packet[pos]))
            ++pos;
        if (pos >= m_packet.size() || (m_packet[pos] != '"' && m_packet[pos] != '\''))
            continue;
        const char quote = m_packet[pos];
        const std::size_t close = m_packet.find(quote, pos + 1);
        if (close == std::string_view::npos)
            continue;
        // For tiff:Orientation="6" at the start of a packet this stores offset 18 and length 1,
        // the text between the quotes.
        m_values.push_back({pos + 1, close - pos - 1});
    }
}

void XmpOrientationEditor::findElements()
{
    const std::string open = "<" + std::string(propertyName) + ">";
    const std::string close = "</" + std::string(propertyName) + ">";
    for (std::size_t at = m_packet.find(open); at != std::string_view::npos;
         at = m_packet.find(open, at + 1)) {
        const std::size_t begin = at + open.size();
        const std::size_t end = m_packet.find(close, begin);
        if (end == std::string_view::npos)
            continue;
        m_values.push_back({begin, end - begin});
    }
}

std::optional<int> XmpOrientationEditor::orientation() const
{
    if (m_values.empty())
        return std::nullopt;
    std::string_view text = m_packet.substr(m_values.front().offset, m_values.front().length);
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits followed by anything else count as no number: "6.0" stops at the dot, and empty text
    // fails at once.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string XmpOrientationEditor::withOrientation(int value) const
{
    char digits[16];
    const auto [digitsEnd, error] = std::to_chars(digits, digits + sizeof digits, value);
    const std::string_view valueText(digits, error == std::errc() ? digitsEnd - digits : 0);

    std::string result;
    result.reserve(m_packet.size());
    std::size_t copied = 0;
    // Copies the text before each value, then the new digits, and resumes after the old value, so
    // the two may differ in length.
    for (const ValueText &text : m_values) {
        result.append(m_packet.substr(copied, text.offset - copied));
        result.append(valueText);
        copied = text.offset + text.length;
    }
    result.append(m_packet.substr(copied));
    return result;
}
