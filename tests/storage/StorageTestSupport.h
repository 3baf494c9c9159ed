#pragma once

#include "model/StorageInfo.h"
#include "store/StorePanels.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QList>
#include <QWidget>
#include <optional>

// Panels that answer as a test tells them and remember what they were asked.
struct ScriptedStoragePanels : StorePanels
{
    std::optional<QString> folder;
    QList<Texts> asked;

    QStringList chooseFolders(const Texts &texts) override
    {
        asked.append(texts);
        return folder ? QStringList{*folder} : QStringList{};
    }
    std::optional<QString> chooseFolder(const Texts &texts) override
    {
        asked.append(texts);
        return folder;
    }
    std::optional<QString> chooseImageFile(const Texts &texts) override
    {
        asked.append(texts);
        return std::nullopt;
    }
};

// The visible-or-not button of `root` with this exact text; null when there is none or several.
inline QAbstractButton *buttonNamed(const QWidget &root, const QString &text)
{
    QAbstractButton *found = nullptr;
    for (QAbstractButton *button : root.findChildren<QAbstractButton *>()) {
        if (button->text() != text)
            continue;
        if (found)
            return nullptr;
        found = button;
    }
    return found;
}

// Whether some label of `root` that is not hidden shows exactly this text.
inline bool showsText(const QWidget &root, const QString &text)
{
    for (const QLabel *label : root.findChildren<QLabel *>())
        if (label->text() == text && label->isVisibleTo(&root))
            return true;
    return false;
}

inline QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An automatic copy (or, by kind, a kept original) as the backend lists it.
inline StorageEntry storageEntry(const QString &id, qint64 bytes, bool isProtected = false,
                                 const QString &kind = QStringLiteral("backup"))
{
    return {.id = id,
            .name = QStringLiteral("catalog-") + id + QStringLiteral(".sqlite"),
            .path = QStringLiteral("/c/backups/") + id,
            .kind = kind,
            .label = QStringLiteral("Автоматическая копия базы"),
            .bytes = bytes,
            .created = 1772659800,
            .isProtected = isProtected};
}
