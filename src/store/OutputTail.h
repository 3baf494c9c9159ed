#pragma once

#include <QString>
#include <QStringView>

// The end of what a process printed besides its messages: its last `limit` user-perceived
// characters, so a cut never splits a surrogate pair or a letter from its marks. However much is
// printed, the text kept stays within a small multiple of the limit and each appended character
// costs the same.
class OutputTail
{
public:
    explicit OutputTail(qsizetype limit) : m_limit(limit), m_trimAt(2 * limit) {}

    // Appends with no separator; a mark at the start of `text` joins the last character so far.
    void append(QStringView text);
    QString text() const;

private:
    qsizetype m_limit;
    // The length at which the kept text is cut back to the limit again.
    qsizetype m_trimAt;
    QString m_kept;
};
