#pragma once

#include "files/PhotoCopyService.h"
#include "files/PhotoTrashService.h"
#include "window/WindowServices.h"

#include <QObject>
#include <functional>

class Store;
class QWidget;

// The file operations of one main window: the move to the Trash of the store's plans, the copy-out,
// and the search-index question, with the services the window and the photo grid call.
class FileOperations : public QObject
{
    Q_OBJECT
public:
    struct Dialogs
    {
        PhotoCopyService::Dialogs copy;
        std::function<bool(const QString &message, const QString &informative)> confirm;
    };

    FileOperations(Store &store, Dialogs dialogs, QObject *parent = nullptr);

    // Message boxes over the window `parent()` gives when they open, and the given folder panel.
    static Dialogs
    messageBoxes(const std::function<QWidget *()> &parent,
                 std::function<std::optional<QString>(const QString &, const QString &)> chooseFolder);

    // `services` with the stop control's copy cancellation and the search-index question, where they
    // are not given already.
    WindowServices withServices(WindowServices services);

    PhotoTrashService &trash() { return m_trash; }
    PhotoCopyService &copy() { return m_copy; }
    void copyPhotos(const QList<Photo> &photos) { m_copy.copyPhotos(photos); }
    void indexPhotoText();

private:
    Store &m_store;
    std::function<bool(const QString &, const QString &)> m_confirm;
    PhotoTrashService m_trash;
    PhotoCopyService m_copy;
};
