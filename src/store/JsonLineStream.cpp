/*
 * Gathers chunks in a pending buffer and hands out each line at its feed, while recycling one
 * large buffer among all streams. The kept buffer sits behind a mutex: giveBack() stores it, and
 * prepare() or append() takes it out and leaves an empty one, so two streams never write into the
 * same memory. The length of the last long line is shared too and sizes what prepare() makes.
 */
#include "store/JsonLineStream.h"

#include "model/WrittenPages.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace {

std::mutex keptMutex;
QByteArray keptBuffer;
// The length of the last long line any stream finished.
std::atomic<qsizetype> lastLongLine = 0;

QByteArray takeKept()
{
    const std::lock_guard lock(keptMutex);
    return std::exchange(keptBuffer, QByteArray());
}

} // namespace

void JsonLineStream::giveBack(QByteArray &&line)
{
    // A line still shared with another QByteArray is refused: resizing it would move it to fresh
    // memory and keep nothing of the old buffer.
    if (line.capacity() < longLine || !line.isDetached())
        return;
    line.resize(0);
    const std::lock_guard lock(keptMutex);
    if (line.capacity() > keptBuffer.capacity())
        keptBuffer = std::move(line);
}

void JsonLineStream::releaseKept()
{
    // Freed outside the lock.
    const QByteArray released = takeKept();
}

void JsonLineStream::prepare()
{
    const qsizetype length = lastLongLine;
    if (length == 0 || m_pending.capacity() >= length)
        return;
    QByteArray buffer = takeKept();
    const bool written = buffer.capacity() >= length;
    if (!written)
        buffer.reserve(length + length / 4);
    buffer.append(m_pending);
    if (!written)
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
            // A buffer made ready waits for the long line.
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
    const qsizetype rest = chunk.size() - start;
    // From 65536 pending bytes (1048576 / 16) the line may turn out long, so the kept buffer is
    // taken before growth reallocates; the bytes so far are copied in first.
    if (m_pending.capacity() < longLine && m_pending.size() + rest >= longLine / 16) {
        QByteArray kept = takeKept();
        if (kept.capacity() > m_pending.capacity()) {
            kept.append(m_pending);
            m_pending = std::move(kept);
        } else {
            giveBack(std::move(kept));
        }
    }
    m_pending.append(chunk.constData() + start, rest);
    return lines;
}
