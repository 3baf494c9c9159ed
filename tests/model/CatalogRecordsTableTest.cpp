#include "model/BackendJsonDecoder.h"
#include "model/CatalogJson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <functional>
#include <gtest/gtest.h>
#include <map>

// The backend judges a catalog restored from elsewhere by the table of catalog_records.json, as a
// stand-in for this decoder: a record the table passes must decode here, and one it refuses must not.
// Records built from the table are decoded here: every field present, only the required ones, each
// required one missing or null, each optional one missing or null, each given a value of another type.
// The keys this decoder writes of a record with every optional field set are the table's, so none it
// reads is missing.

using namespace Qt::StringLiterals;

namespace {

using RecordsTableReencode = std::function<std::optional<QByteArray>(const QByteArray &)>;

template <typename T> std::optional<QByteArray> recordsTableReencode(const QByteArray &text)
{
    BackendJsonDecoder decoder;
    const std::optional<T> record = decoder.decode<T>(text);
    if (!record)
        return std::nullopt;
    return encodedJson(*record);
}

// The records the catalog keeps as text, which its answer joins as they are.
const std::map<QString, RecordsTableReencode> recordsTableDecoders = {
    {"Photo", recordsTableReencode<Photo>},
    {"Face", recordsTableReencode<Face>},
};

// Each record with every optional field set, as this decoder's encoding writes it: every key it reads.
QStringList recordsTableEncodedKeys(const QString &kind)
{
    QByteArray text;
    if (kind == u"Photo")
        text =
            encodedJson(Photo{.needsReview = false, .reason = u""_s, .shotDate = u""_s, .searchText = u""_s});
    else if (kind == u"Face")
        text = encodedJson(Face{.suggestedPerson = u""_s, .isNotPerson = false});
    return QJsonDocument::fromJson(text).object().keys();
}

class CatalogRecordsTable
{
public:
    CatalogRecordsTable()
    {
        QFile file(QStringLiteral(KESTRELA_CATALOG_RECORDS_TABLE));
        if (file.open(QIODevice::ReadOnly))
            m_table = QJsonDocument::fromJson(file.readAll()).object();
    }

    const QJsonObject &kinds() const { return m_table; }
    QJsonObject fields(const QString &kind) const { return m_table.value(kind).toObject(); }
    static bool optional(const QJsonValue &spelled) { return spelled.toString().endsWith(u'?'); }
    static QString type(const QJsonValue &spelled)
    {
        QString type = spelled.toString();
        return optional(spelled) ? type.chopped(1) : type;
    }

    // A value of the type.
    QJsonValue sample(const QString &type) const
    {
        if (type == u"text")
            return QStringLiteral("текст");
        if (type == u"integer")
            return 7;
        if (type == u"number")
            return 0.25;
        if (type == u"flag")
            return true;
        return QJsonArray{sample(type.mid(1).chopped(1))};
    }

    QJsonObject record(const QString &kind, bool withOptional) const
    {
        QJsonObject record;
        const QJsonObject fields = this->fields(kind);
        for (auto field = fields.begin(); field != fields.end(); ++field) {
            if (withOptional || !optional(field.value()))
                record.insert(field.key(), sample(type(field.value())));
        }
        return record;
    }

    // Values that are not of the type, whatever the type's own values are.
    QList<QJsonValue> wrong(const QString &type) const
    {
        if (type == u"text")
            return {5, true, QJsonArray{}};
        if (type == u"integer")
            return {QStringLiteral("7"), 0.5, true, 9.3e18};
        if (type == u"number")
            return {QStringLiteral("0.25"), true, QJsonObject{}};
        if (type == u"flag")
            return {1, QStringLiteral("true")};
        return {QStringLiteral("x"), QJsonObject{}, QJsonArray{wrong(type.mid(1).chopped(1)).first()}};
    }

private:
    QJsonObject m_table;
};

QByteArray recordsTableText(const QJsonObject &record)
{
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

bool recordsTableDecodes(const QString &kind, const QJsonObject &record)
{
    return recordsTableDecoders.at(kind)(recordsTableText(record)).has_value();
}

TEST(CatalogRecordsTable, NamesTheRecordsTheCatalogKeepsWithEveryKeyTheDecoderReads)
{
    const CatalogRecordsTable table;
    QStringList decoded;
    for (const auto &[kind, decode] : recordsTableDecoders) {
        decoded.append(kind);
        EXPECT_EQ(table.fields(kind).keys(), recordsTableEncodedKeys(kind)) << kind.toStdString();
    }
    decoded.sort();
    EXPECT_EQ(table.kinds().keys(), decoded) << KESTRELA_CATALOG_RECORDS_TABLE;
}

TEST(CatalogRecordsTable, RecordsTheTablePassesDecodeWithTheTablesKeys)
{
    const CatalogRecordsTable table;
    for (const QString &kind : table.kinds().keys()) {
        SCOPED_TRACE(kind.toStdString());
        const QJsonObject full = table.record(kind, true);
        const std::optional<QByteArray> again = recordsTableDecoders.at(kind)(recordsTableText(full));
        ASSERT_TRUE(again.has_value()) << recordsTableText(full).toStdString();
        QStringList written = QJsonDocument::fromJson(*again).object().keys();
        written.sort();
        EXPECT_EQ(written, full.keys());
        EXPECT_TRUE(recordsTableDecodes(kind, table.record(kind, false)));
    }
}

TEST(CatalogRecordsTable, EachFieldIsRequiredOrOptionalAndOfItsTypeAsTheTableSays)
{
    const CatalogRecordsTable table;
    for (const QString &kind : table.kinds().keys()) {
        const QJsonObject fields = table.fields(kind);
        for (auto field = fields.begin(); field != fields.end(); ++field) {
            SCOPED_TRACE((kind + u'.' + field.key()).toStdString());
            const bool optional = CatalogRecordsTable::optional(field.value());
            QJsonObject record = table.record(kind, true);
            record.remove(field.key());
            EXPECT_EQ(recordsTableDecodes(kind, record), optional);
            record.insert(field.key(), QJsonValue::Null);
            EXPECT_EQ(recordsTableDecodes(kind, record), optional);
            for (const QJsonValue &wrong : table.wrong(CatalogRecordsTable::type(field.value()))) {
                record.insert(field.key(), wrong);
                EXPECT_FALSE(recordsTableDecodes(kind, record)) << recordsTableText(record).toStdString();
            }
        }
    }
}

TEST(CatalogRecordsTable, ATextWithALoneSurrogateEscapeIsRefused)
{
    const CatalogRecordsTable table;
    const auto withPerson = [&](const char *escaped) {
        QByteArray text = recordsTableText(table.record(u"Face"_s, false));
        return text.replace("\"person\":\"текст\"", "\"person\":\"" + QByteArray(escaped) + '"');
    };
    EXPECT_FALSE(recordsTableDecoders.at("Face")(withPerson("\\ud800")).has_value());
    EXPECT_FALSE(recordsTableDecoders.at("Face")(withPerson("\\udc00x")).has_value());
    EXPECT_TRUE(recordsTableDecoders.at("Face")(withPerson("\\ud83d\\ude00")).has_value());
}

} // namespace
