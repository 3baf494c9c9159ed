#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The modal open panels the store shows before some commands. The application gives file dialogs;
// tests give scripted answers. Every method returns nothing when the user cancels.
class StorePanels
{
public:
    virtual ~StorePanels() = default;

    struct Texts
    {
        QString title;
        QString prompt;
        QString message;
        // Where the panel opens: the nearest folder of this path that exists; empty for the
        // user's Pictures folder (or home folder).
        QString startPath = {};
    };

    // Several folders, in the order the panel gives them.
    virtual QStringList chooseFolders(const Texts &texts) = 0;
    virtual std::optional<QString> chooseFolder(const Texts &texts) = 0;
    // One image file.
    virtual std::optional<QString> chooseImageFile(const Texts &texts) = 0;
};
