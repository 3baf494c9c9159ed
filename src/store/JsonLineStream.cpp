#include "store/JsonLineStream.h"

#include "model/WrittenPages.h"

#include <atomic>

namespace {

// The length of the last long line any stream finished.
std::atomic<qsizetype> lastLongLine = 0;

} // namespace

void JsonLineStream::prepare()
{
    const qsizetype length = lastLongLine;
    if (length == 0 || m_pending.capacity() >= length)
        return;
    QByteArray buffer;
    buffer.reserve(length + length / 4);
    buffer.append(m_pending);
    WrittenPages::populate(buffer.data(), size_t(length));
    m_pending = std::move(buffer);
}

QList<QByteArray> JsonLineStream::append(const QByteArray &chunk)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype feed = chunk.indexOf('\n'); feed >= 0; feed = chunk.indexOf('\n', start)) {
        m_pending.append(chunk.constData() + start, feed - start);
        if (m_pending.size() < longLine && m_pending.capacity() >= longLine) {
            // A prepared buffer waits for the long line.
            lines.append(QByteArray(m_pending.constData(), m_pending.size()));
            m_pending.resize(0);
        } else {
            if (m_pending.size() >= longLine) {
                lastLongLine = m_pending.size();
                m_finishedLongLine = true;
            }
            lines.append(std::move(m_pending));
            m_pending = QByteArray();
        }
        start = feed + 1;
    }
    m_pending.append(chunk.constData() + start, chunk.size() - start);
    return lines;
}
