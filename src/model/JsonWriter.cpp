/*
 * Appends JSON text to one byte array and places the commas itself. Each key, value or opening
 * bracket passes through separate(), which reads two pieces of state: a stack with one entry per
 * open container, and a flag set between a key and its value. Begin and end calls must pair up, or
 * the stack no longer matches the brackets.
 */
#include "model/JsonWriter.h"

#include <charconv>
#include <cmath>

void JsonWriter::separate()
{
    // The key has already written any comma its member needs, so its value only clears the flag.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // In [1,2] the first value finds false and writes no comma, the second finds true and writes
    // one. With no open container there is nothing to separate.
    if (!m_hasItem.isEmpty()) {
        if (m_hasItem.last())
            m_out.append(',');
        m_hasItem.last() = true;
    }
}

void JsonWriter::open(char bracket)
{
    separate();
    m_out.append(bracket);
    m_hasItem.append(false);
}

JsonWriter &JsonWriter::beginObject()
{
    open('{');
    return *this;
}

JsonWriter &JsonWriter::endObject()
{
    // The enclosing container's entry was set by the time this object opened, so the next sibling
    // gets its comma.
    m_hasItem.removeLast();
    m_out.append('}');
    return *this;
}

JsonWriter &JsonWriter::beginArray()
{
    open('[');
    return *this;
}

JsonWriter &JsonWriter::endArray()
{
    m_hasItem.removeLast();
    m_out.append(']');
    return *this;
}

JsonWriter &JsonWriter::key(QStringView name)
{
    // A key is escaped like any string, and this call also writes the comma before the member.
    value(name);
    m_out.append(':');
    m_afterKey = true;
    return *this;
}

JsonWriter &JsonWriter::value(QStringView text)
{
    separate();
    m_out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        // As a signed char, a byte of a multi-byte UTF-8 sequence would be negative and pass for a
        // control character.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            m_out.append("\\\"");
            break;
        case '\\':
            m_out.append("\\\\");
            break;
        case '\n':
            m_out.append("\\n");
            break;
        case '\r':
            m_out.append("\\r");
            break;
        case '\t':
            m_out.append("\\t");
            break;
        case '\b':
            m_out.append("\\b");
            break;
        case '\f':
            m_out.append("\\f");
            break;
        default:
            if (u < 0x20) {
                static const char hex[] = "0123456789abcdef";
                m_out.append("\\u00");
                m_out.append(hex[u >> 4]);
                m_out.append(hex[u & 0xf]);
            } else {
                m_out.append(c);
            }
        }
    }
    m_out.append('"');
    return *this;
}

JsonWriter &JsonWriter::value(qint64 number)
{
    separate();
    // The longest qint64 takes 20 characters. to_chars adds no terminator, so the length comes
    // from its end pointer.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    m_out.append(buffer, result.ptr - buffer);
    return *this;
}

JsonWriter &JsonWriter::value(double number)
{
    separate();
    // JSON has no spelling for NaN or infinity; 0 keeps the document valid.
    if (!std::isfinite(number))
        number = 0;
    // "-0" would read back as the integer 0 and lose its sign.
    if (number == 0 && std::signbit(number)) {
        m_out.append("-0.0");
        return *this;
    }
    char buffer[32];
    // Shortest text that reads back as the same double, independent of the locale.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    m_out.append(buffer, result.ptr - buffer);
    return *this;
}

JsonWriter &JsonWriter::value(bool flag)
{
    separate();
    m_out.append(flag ? "true" : "false");
    return *this;
}

JsonWriter &JsonWriter::field(QStringView name, const QList<QString> &texts)
{
    key(name).beginArray();
    for (const QString &text : texts)
        value(text);
    return endArray();
}

QString jsonTextOfStrings(const QList<QString> &texts)
{
    JsonWriter writer;
    writer.beginArray();
    for (const QString &text : texts)
        writer.value(text);
    writer.endArray();
    return QString::fromUtf8(writer.data());
}
