/*
 * Composes catalog answers from templates and keeps answers that need no variation as constants.
 * What photo() returns can be handed to catalog(), which puts it between the brackets of its list
 * as it is, so a caller with several photos joins them with commas. Texts go in unescaped: a quote
 * or a backslash in an argument would break the JSON.
 */
#pragma once

#include <QByteArray>
#include <QString>

// Small backend answers in their JSON form, for the reader's and the store's tests.
namespace BackendJson {

inline QByteArray photo(const QString &id, const QString &stamp = QStringLiteral("s1"),
                        const QString &root = QStringLiteral("r1"))
{
    return QStringLiteral(
               R"({"id":"%1","root":"%3","rel":"dir/%1.jpg","stamp":"%2","thumb":"/thumbs/%1.jpg",)"
               R"("date":"","path":"/photos/dir/%1.jpg","width":10,"height":10})")
        .arg(id, stamp, root)
        .toUtf8();
}

inline QByteArray catalog(const QByteArray &photos = {}, const QString &message = {},
                          const QString &folder = QStringLiteral("/catalog"), const QByteArray &roots = {})
{
    // One arg() call with all the texts replaces the markers in a single pass, so a "%1" inside a
    // photo or a message stays as written.
    return QStringLiteral(
               R"({"roots":[%1],"photos":[%2],"faces":[],"people":[],"catalog":"%3","message":"%4"})")
        .arg(QString::fromUtf8(roots), QString::fromUtf8(photos), folder, message)
        .toUtf8();
}

inline const QByteArray metadata =
    R"({"photoID":"p1","path":"/photos/p1.jpg","names":[],"keywords":[],"regionNames":[]})";
inline const QByteArray decision = R"({"faces":[],"people":[],"message":"Готово"})";
inline const QByteArray photoUpdate = R"({"photos":[],"removedPhotos":["p9"],"locations":[],"message":""})";
inline const QByteArray trashPlan = R"({"token":"t1","journal":"/j","items":[],"completed":[]})";
inline const QByteArray duplicateReport =
    R"({"groups":[{"id":"g1","kind":"exact","members":[]}],"level":"exact","checked":40,"errors":2,"created":""})";
// storageInfo carries the same policy object, so change both together.
inline const QByteArray policy = R"({"enabled":true,"maxCopies":3,"maxBytes":0})";
inline const QByteArray storageInfo =
    R"({"policy":{"enabled":true,"maxCopies":3,"maxBytes":0},"entries":[],"token":"t","databaseBytes":1,)"
    R"("thumbnailBytes":1,"cacheBytes":1,"freeBytes":1,"backupBytes":1,"originalBytes":1,"message":""})";

} // namespace BackendJson
