#pragma once

#include "files/LeftoverCopyFolders.h"
#include "files/PhotoCopy.h"
#include "files/PhotoCopyRun.h"
#include "model/Photo.h"
#include "store/BackgroundWork.h"

#include <QList>
#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class Store;

// The copy of photo originals out to a folder the user picks. While it runs the store's
// `copyingPhotos`, `recycling` and `busy` are set (so no backend command starts and the stop control
// cancels the copy); status and progress reach the store on the main thread at most every 0.12 s; a
// taken name is put to the user on the main thread while the worker waits. At the end the summary
// becomes the status, failures the error, "clear-undo" runs when anything was copied, and the
// commands held meanwhile start. Destroying the service stops the copy and waits for it.
class PhotoCopyService : public QObject
{
    Q_OBJECT
public:
    struct Dialogs
    {
        // The folder panel (title, confirm button); none when cancelled.
        std::function<std::optional<QString>(const QString &title, const QString &prompt)> chooseFolder;
        // The question about a taken name (the existing file's name): keep both, stop or replace.
        std::function<PhotoCopy::Conflict(const QString &existingName)> askConflict;
    };

    PhotoCopyService(Store &store, Dialogs dialogs, PhotoCopyRun::Hooks hooks = {},
                     QObject *parent = nullptr);
    ~PhotoCopyService() override;

    // Main thread; does nothing while the store is busy or moving files, or for no photos.
    void copyPhotos(const QList<Photo> &photos);
    // The stop control: the file in hand is abandoned without a trace and no further photo starts.
    void cancel();
    bool running() const { return m_worker.joinable(); }
    // Removes the hidden copy files a copy cut short left in the folders copies went to, in those that
    // can be read now, off the main thread; done when the service starts, when a drive is mounted and
    // after each copy.
    void sweepLeftovers();

Q_SIGNALS:
    void finished();
    // A sweep of the folders of earlier copies is over.
    void leftoversSwept();

private:
    PhotoCopy::Conflict askOnMainThread(const QString &existing);
    void end(const PhotoCopyRun::Summary &summary);

    Store &m_store;
    Dialogs m_dialogs;
    PhotoCopyRun::Hooks m_hooks;
    std::shared_ptr<CopyCancellation> m_progress;
    std::thread m_worker;
    std::mutex m_questionMutex;
    std::condition_variable m_answered;
    std::optional<PhotoCopy::Conflict> m_answer;
    bool m_closing = false;
    LeftoverCopyFolders m_leftovers;
    // Last: sweeps still running when the service goes are dropped first.
    BackgroundWork m_sweeps;
};
