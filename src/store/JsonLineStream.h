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

    // Makes the pending buffer as large as the last long line of any stream needs, with room for
    // the parser's padding, and has its pages written: writing a long line into fresh pages costs a
    // fault per page. Short lines before the long one are copied out of it, so it waits for the long
    // line. Nothing when no long line has been read yet.
    void prepare();

private:
    QByteArray m_pending;
    bool m_finishedLongLine = false;
};
