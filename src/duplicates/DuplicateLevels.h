#pragma once

#include <QList>
#include <QString>

// The four similarity levels of a search: the key the backend receives and reports, and the label the
// finder shows, in the order the level picker offers them.
struct DuplicateLevel
{
    QString key;
    QString label;
};

class DuplicateLevels
{
public:
    static const QList<DuplicateLevel> &all();
    static QString defaultLevel();
    // Unknown keys, the empty text among them, read as the default level's label.
    static QString label(const QString &level);
};
