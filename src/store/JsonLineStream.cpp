#include "store/JsonLineStream.h"

#include <mutex>
#include <utility>

namespace {

// Lines shorter than this are left to the allocator.
constexpr qsizetype longLine = 1 << 20;

std::mutex keptMutex;
QByteArray keptBuffer;

QByteArray takeKept()
{
    const std::lock_guard lock(keptMutex);
    return std::exchange(keptBuffer, QByteArray());
}

} // namespace

void JsonLineStream::giveBack(QByteArray &&line)
{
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

QList<QByteArray> JsonLineStream::append(const QByteArray &chunk)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype feed = chunk.indexOf('\n'); feed >= 0; feed = chunk.indexOf('\n', start)) {
        m_pending.append(chunk.constData() + start, feed - start);
        lines.append(std::move(m_pending));
        m_pending = QByteArray();
        start = feed + 1;
    }
    const qsizetype rest = chunk.size() - start;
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
