#pragma once

#include "store/StorePanels.h"

#include <functional>

class QWidget;

// The store's open panels as Qt file dialogs, modal to the main window. Choosing several folders
// needs Qt's own dialog: the desktop's native one picks a single folder.
class FileDialogStorePanels : public StorePanels
{
public:
    explicit FileDialogStorePanels(std::function<QWidget *()> parent);

    QStringList chooseFolders(const Texts &texts) override;
    std::optional<QString> chooseFolder(const Texts &texts) override;
    std::optional<QString> chooseImageFile(const Texts &texts) override;

private:
    std::function<QWidget *()> m_parent;
};
