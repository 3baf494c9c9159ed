#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// Writes compact JSON text in the order the caller gives keys and values. There is no way to write
// null: an absent optional value is simply left out, which is what every receiver of ours expects.
class JsonWriter
{
public:
    JsonWriter &beginObject();
    JsonWriter &endObject();
    JsonWriter &beginArray();
    JsonWriter &endArray();

    // Starts a member of the current object; the next value or container written belongs to it.
    JsonWriter &key(QStringView name);
    JsonWriter &key(QLatin1StringView name) { return key(QString(name)); }

    JsonWriter &value(QStringView text);
    JsonWriter &value(const QString &text) { return value(QStringView(text)); }
    JsonWriter &value(const char *text) { return value(QString::fromUtf8(text)); }
    JsonWriter &value(qint64 number);
    JsonWriter &value(int number) { return value(qint64(number)); }
    JsonWriter &value(double number);
    JsonWriter &value(bool flag);

    // A whole member in one call; absent optionals write nothing.
    template <typename T> JsonWriter &field(QStringView name, const T &v) { return key(name).value(v); }
    template <typename T> JsonWriter &field(QStringView name, const std::optional<T> &v)
    {
        return v ? field(name, *v) : *this;
    }
    JsonWriter &field(QStringView name, const QList<QString> &texts);

    const QByteArray &data() const { return m_out; }
    QByteArray take() { return std::move(m_out); }

private:
    void separate();
    void open(char bracket);

    QByteArray m_out;
    // One entry per open container: whether a value has been written in it yet.
    QList<bool> m_hasItem;
    bool m_afterKey = false;
};

// The JSON text of a list of strings, as commands carry lists of ids in one argument.
QString jsonTextOfStrings(const QList<QString> &texts);
