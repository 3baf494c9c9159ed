/*
 * Parses a compiled gettext catalog into a hash from message id to translated text. parse() lets
 * CatalogReader settle the byte order first, then walks two parallel tables, one of ids and one of
 * translations. Each read is checked against the data's size, and the first failure ends parsing
 * with an empty catalog.
 */
#include "platform/MessageCatalog.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <optional>

namespace {

constexpr quint32 magic = 0x950412de;

class CatalogReader
{
public:
    explicit CatalogReader(const QByteArray &data) : m_data(data) {}

    // Whether the header is there and in which byte order the file was written.
    bool start()
    {
        const std::optional<quint32> first = rawWord(0);
        if (!first)
            return false;
        // rawWord() reads little-endian on each machine, so a big-endian file shows the magic
        // number reversed and every later word needs swapping.
        if (*first == magic)
            m_swapped = false;
        else if (qbswap(*first) == magic)
            m_swapped = true;
        else
            return false;
        return true;
    }

    std::optional<quint32> word(qsizetype at) const
    {
        const std::optional<quint32> raw = rawWord(at);
        if (!raw)
            return std::nullopt;
        return m_swapped ? qbswap(*raw) : *raw;
    }

    // The string of the table entry at `at`: its length, then its offset in the file.
    std::optional<QByteArray> string(qsizetype at) const
    {
        const std::optional<quint32> length = word(at);
        const std::optional<quint32> offset = word(at + 4);
        // Added in 64 bits: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 bits and
        // pass the check.
        if (!length || !offset || quint64(*offset) + *length > quint64(m_data.size()))
            return std::nullopt;
        return m_data.mid(qsizetype(*offset), qsizetype(*length));
    }

private:
    std::optional<quint32> rawWord(qsizetype at) const
    {
        if (at < 0 || at + 4 > m_data.size())
            return std::nullopt;
        quint32 value = 0;
        std::memcpy(&value, m_data.constData() + at, 4);
        return qFromLittleEndian(value);
    }

    // A reference, so the bytes must outlive the reader.
    const QByteArray &m_data;
    bool m_swapped = false;
};

} // namespace

MessageCatalog MessageCatalog::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

MessageCatalog MessageCatalog::parse(const QByteArray &data)
{
    MessageCatalog catalog;
    CatalogReader reader(data);
    if (!reader.start())
        return catalog;
    const std::optional<quint32> count = reader.word(8);
    const std::optional<quint32> originals = reader.word(12);
    const std::optional<quint32> translations = reader.word(16);
    if (!count || !originals || !translations)
        return catalog;
    // Filled apart from the catalog, so damage found halfway does not leave a partial set of
    // texts.
    QHash<QByteArray, QString> texts;
    for (quint32 i = 0; i < *count; ++i) {
        // Entries take 8 bytes: with the table at 28, entry 2 starts at 44. An overlarge count
        // stops at the first entry outside the data.
        const std::optional<QByteArray> id = reader.string(qsizetype(*originals) + qsizetype(i) * 8);
        const std::optional<QByteArray> text = reader.string(qsizetype(*translations) + qsizetype(i) * 8);
        if (!id || !text)
            return catalog;
        // The header entry has an empty id; plural forms and contexts are not used here.
        if (!id->isEmpty())
            texts.insert(*id, QString::fromUtf8(*text));
    }
    catalog.m_texts = std::move(texts);
    return catalog;
}
