#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The translations of a compiled gettext catalog (a ".mo" file), read as a file. gettext itself
// answers by the process's locale and "LANGUAGE", which a library must not change for the whole
// program; reading the catalog directly gives one language's texts to whoever asks.
class MessageCatalog
{
public:
    MessageCatalog() = default;
    // An unreadable or damaged file gives an empty catalog.
    static MessageCatalog read(const QString &path);
    static MessageCatalog parse(const QByteArray &data);

    // The translation of a message id; empty when the catalog has none.
    QString text(const QByteArray &id) const { return m_texts.value(id); }
    qsizetype size() const { return m_texts.size(); }

private:
    QHash<QByteArray, QString> m_texts;
};
