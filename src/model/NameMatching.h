#pragma once

#include <QList>
#include <QString>

// The names offered when a face is named or a person is chosen, and their narrowing by what the user
// typed.
class NameMatching
{
public:
    // The names worth offering: blank ones dropped, each composed (NFC) but otherwise kept as written,
    // exact duplicates removed (case counts), in the localized order of names.
    static QList<QString> allNames(const QList<QString> &names);
    // The names of allNames() that hold the trimmed fragment, whatever the case; none for a blank one.
    static QList<QString> suggestions(const QList<QString> &names, const QString &fragment);
};
