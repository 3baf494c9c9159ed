#pragma once

#include "model/DuplicateSearchScope.h"
#include "model/Photo.h"
#include "model/Root.h"

#include <QList>
#include <QString>

// One folder the search folder picker offers: the folder as a scope stores it and its full path.
struct DuplicateFolderOption
{
    DuplicateFolder id;
    QString path;

    // Every added folder and every folder on the way to a photo inside one, sorted by full path in the
    // file browser's order (numbers by value, case ignored); equal paths keep the roots' order.
    static QList<DuplicateFolderOption> options(const QList<Root> &roots, const QList<Photo> &photos);
    // The options whose path contains `query`, ignoring case and accents; the query is used as typed.
    static QList<DuplicateFolderOption> shown(const QList<DuplicateFolderOption> &options,
                                              const QString &query);
    // The text `shown` compares: composed, accents removed, case folded.
    static QString searchForm(const QString &text);
};
