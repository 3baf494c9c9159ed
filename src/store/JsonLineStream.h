#pragma once

#include <QByteArray>
#include <QList>

// Cuts a byte stream into lines at line feeds. Bytes after the last line feed wait for the next
// chunk; carriage returns and every other byte are kept as they are.
class JsonLineStream
{
public:
    // Lines from this length on are long (a catalog is tens of megabytes).
    static constexpr qsizetype longLine = 1 << 20;

    // The complete lines this chunk finished, in order, each without its line feed.
    QList<QByteArray> append(const QByteArray &chunk);

    const QByteArray &pending() const { return m_pending; }
    // A long line has been finished.
    bool finishedLongLine() const { return m_finishedLongLine; }

    // Hands a long line's buffer back once it has been read; the next long line, of this stream or
    // another, is written into it. A whole catalog is tens of megabytes, and on some machines touching
    // that many fresh pages costs more than reading the line.
    static void giveBack(QByteArray &&line);
    // Lets the kept buffer go, once no line is expected for a while.
    static void releaseKept();

    // Readies the pending buffer for a long line: the kept one, or else one as large as the last long
    // line of any stream needed, with room for the parser's padding, its pages written. Short lines
    // before the long one are copied out of it, so it waits for the long line. Nothing when no long
    // line has been read yet.
    void prepare();

private:
    QByteArray m_pending;
    bool m_finishedLongLine = false;
};
