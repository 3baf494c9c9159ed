#include "store/JsonLineStream.h"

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
    m_pending.append(chunk.constData() + start, chunk.size() - start);
    return lines;
}
