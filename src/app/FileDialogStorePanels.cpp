/*
 * Each chooser builds a fresh file dialog on the stack, gives it the shared texts, start folder
 * and modality through prepare(), then sets what it may pick. exec() holds the caller until the
 * user answers. Cancelling yields an empty list or no value, so callers need no separate flag.
 */
#include "app/FileDialogStorePanels.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QStandardPaths>

namespace {

void prepare(QFileDialog &dialog, const StorePanels::Texts &texts)
{
    dialog.setWindowTitle(texts.title);
    // An empty prompt leaves the dialog's own accept label in place.
    if (!texts.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, texts.prompt);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отменить"));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog.setWindowModality(Qt::WindowModal);
}

} // namespace

FileDialogStorePanels::FileDialogStorePanels(std::function<QWidget *()> parent) : m_parent(std::move(parent))
{
}

QStringList FileDialogStorePanels::chooseFolders(const Texts &texts)
{
    // The parent is asked for at each call, so it may be a window made after this object.
    QFileDialog dialog(m_parent());
    prepare(dialog, texts);
    dialog.setFileMode(QFileDialog::Directory);
    // This has to come before the search for views: a native dialog need not have any Qt views to
    // find.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // The dialog can switch between its list and its tree, so every view found gets the mode that
    // lets Ctrl and Shift extend the selection.
    for (QAbstractItemView *view : dialog.findChildren<QAbstractItemView *>(QString()))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::optional<QString> FileDialogStorePanels::chooseFolder(const Texts &texts)
{
    QFileDialog dialog(m_parent());
    prepare(dialog, texts);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The emptiness test also guards constFirst() below, which needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> FileDialogStorePanels::chooseImageFile(const Texts &texts)
{
    QFileDialog dialog(m_parent());
    prepare(dialog, texts);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral(
        "Изображения (*.jpg *.jpeg *.png *.heic *.heif *.tif *.tiff *.webp *.gif *.bmp *.dng)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
