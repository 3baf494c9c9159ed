#pragma once

#include "store/StorePanels.h"

#include <functional>

class QFileDialog;
class QWidget;

// The store's open panels as Qt file dialogs, modal to the main window. Qt's own dialog is used
// throughout: the desktop's native one picks only a single folder and has no room for the panel's
// explanatory message.
class FileDialogStorePanels : public StorePanels
{
public:
    enum class Choice
    {
        folders,
        folder,
        imageFile,
    };

    explicit FileDialogStorePanels(std::function<QWidget *()> parent);

    QStringList chooseFolders(const Texts &texts) override;
    std::optional<QString> chooseFolder(const Texts &texts) override;
    std::optional<QString> chooseImageFile(const Texts &texts) override;

    // Sets a dialog up for one kind of choice: title, button text, message, modes, filters and the
    // folder it opens in.
    static void prepare(QFileDialog &dialog, const Texts &texts, Choice choice);
    // The folder a panel opens in for `Texts::startPath`: Pictures, or the home folder, without one.
    static QString startFolder(const QString &path);

private:
    QStringList run(const Texts &texts, Choice choice);

    std::function<QWidget *()> m_parent;
};
