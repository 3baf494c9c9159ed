#pragma once

// Readable GoogleTest failure messages for Qt texts and the containers tests compare.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(QStringView text, std::ostream *out)
{
    PrintTo(text.toString(), out);
}

inline void PrintTo(const QList<QString> &texts, std::ostream *out)
{
    *out << '[';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            *out << ", ";
        PrintTo(texts[i], out);
    }
    *out << ']';
}

// Sorted, so that two printed sets can be compared by eye.
inline void PrintTo(const QSet<QString> &texts, std::ostream *out)
{
    QList<QString> sorted(texts.begin(), texts.end());
    std::sort(sorted.begin(), sorted.end());
    *out << '{';
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (i > 0)
            *out << ", ";
        PrintTo(sorted[i], out);
    }
    *out << '}';
}
