#pragma once

#include <QByteArray>
#include <QList>

// Cuts a byte stream into lines at line feeds. Bytes after the last line feed wait for the next
// chunk; carriage returns and every other byte are kept as they are.
class JsonLineStream
{
public:
    // The complete lines this chunk finished, in order, each without its line feed.
    QList<QByteArray> append(const QByteArray &chunk);

    const QByteArray &pending() const { return m_pending; }

private:
    QByteArray m_pending;
};
