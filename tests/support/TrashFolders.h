#pragma once

#include "model/PhotoTrashPlan.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A temporary folder holding photo files, a plan folder and the user's Trash (XDG_DATA_HOME points
// into it while the object lives).
class TrashFolders
{
public:
    TrashFolders()
    {
        EXPECT_TRUE(m_root.isValid());
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
        EXPECT_TRUE(QDir().mkpath(path(QStringLiteral("photos"))));
        EXPECT_TRUE(QDir().mkpath(path(QStringLiteral("plans"))));
    }
    ~TrashFolders()
    {
        if (m_savedDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_savedDataHome);
    }

    QString path(const QString &relative) const { return QDir(m_root.path()).filePath(relative); }
    QString photoPath(const QString &name) const { return path(QStringLiteral("photos/") + name); }
    QString trashFiles() const { return path(QStringLiteral("data/Trash/files")); }

    static bool write(const QString &file, const QByteArray &content)
    {
        QFile out(file);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(content) == content.size();
    }
    static QByteArray read(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
    }
    static QString sha256(const QByteArray &content)
    {
        return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    }

    // A photo file with `content` and its plan item (the hash of that content).
    PhotoTrashItem item(const QString &id, const QString &name, const QByteArray &content)
    {
        EXPECT_TRUE(write(photoPath(name), content));
        return {id, photoPath(name), sha256(content)};
    }

    // A plan in receipts mode whose empty receipts file exists beside the journal, as the backend
    // makes it.
    PhotoTrashPlan receiptsPlan(const QList<PhotoTrashItem> &items,
                                const QString &token = QStringLiteral("t1"))
    {
        PhotoTrashPlan plan{token,
                            path(QStringLiteral("plans/photo-trash-") + token + QStringLiteral(".json")),
                            items,
                            {},
                            receiptsPath(token)};
        EXPECT_TRUE(write(*plan.receipts, {}));
        return plan;
    }
    QString receiptsPath(const QString &token) const
    {
        return path(QStringLiteral("plans/photo-trash-") + token + QStringLiteral(".receipts"));
    }

private:
    QTemporaryDir m_root;
    QByteArray m_savedDataHome;
};
