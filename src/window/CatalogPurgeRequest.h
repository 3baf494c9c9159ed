#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// What the purge sheet removes from the catalog: the records of one folder or of missing photos.
struct CatalogPurgeRequest
{
    QUuid id = QUuid::createUuid();
    std::optional<QString> rootID = {};
    QStringList photoIDs = {};
    QString title = {};
    qint64 count = 0;
};
