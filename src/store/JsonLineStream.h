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

    // Hands a long line's buffer back once it has been read; the next long line, of this stream or
    // another, is written into it. A whole catalog is tens of megabytes, and on some machines touching
    // that many fresh pages costs more than reading the line.
    static void giveBack(QByteArray &&line);
    // Lets the kept buffer go, once no line is expected for a while: the next long line is written
    // into fresh pages.
    static void releaseKept();

private:
    QByteArray m_pending;
};
