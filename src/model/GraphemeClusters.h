#pragma once

#include <QList>
#include <QStringView>

// User-perceived characters: a letter with its combining marks counts as one, as does CR LF.
class GraphemeClusters
{
public:
    // The first `limit` characters of the text (fewer when the text is shorter).
    static QList<QStringView> leading(QStringView text, qsizetype limit);
    // Where the last `limit` characters of the text begin: 0 when the text has no more.
    static qsizetype trailingStart(QStringView text, qsizetype limit);
};
