#pragma once

#include "model/Catalog.h"
#include "store/FolderAvailability.h"
#include "store/StorePanels.h"
#include "store/SyncPreferences.h"
#include "store/TimerSource.h"

#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

class MountWatcher;

// What the store is built with: where the backend lives, the services of other parts of the
// application, and the delays of its schedules (short in tests). A service left unset is the
// application's own, filled in by completed().
struct StoreSetup
{
    // The resources folder holding "python/bin/python3" and "python_launcher.py".
    QString resourcesFolder = {};
    // The private folder of selection files; empty: the default one.
    QString selectionFolder = {};
    // The environment the backend inherits (without the interpreter's variables).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Sets the catalog variables of the runtime profile into the backend's environment; empty: the
    // runtime profile of this build.
    std::function<void(QProcessEnvironment &)> configureCatalogue = {};
    // The synchronisation preferences; empty: those of the run's settings suite.
    std::shared_ptr<SyncPreferences> syncPreferences = {};
    // The open panels; empty: panels that answer as if the user cancelled, so the panel commands do
    // nothing.
    std::shared_ptr<StorePanels> panels = {};
    // Drops cached pictures of a file; empty: the shared image cache.
    std::function<void(const QString &path)> invalidateImage = {};
    // Moves files to the Trash; runs off the main thread and returns a Russian error text, empty on
    // success. Empty: the platform's Trash.
    std::function<QString(const QStringList &paths)> moveToTrash = {};
    // Examines one folder's availability off the main thread; empty: the real check.
    FolderAvailability::Check availabilityCheck = {};
    // Whether a catalog names thumbnails no longer on disk; runs off the main thread. Empty: the
    // look at the files (`MissingThumbnails`).
    std::function<bool(const Catalog &catalog)> thumbnailsMissing = {};
    // The source of volume mount notices; null: the system's mount watcher.
    MountWatcher *mountWatcher = nullptr;
    // The timers of the store's delays and of its synchronisation coordinator; null: real timers.
    TimerSource *timers = nullptr;
    // The local time, for the name of a manual backup; empty: the clock.
    std::function<QDateTime()> now = {};

    // Hands the heap's free pages back to the system; runs on a pool thread. Empty: the kept buffers
    // of the backend's reader (its last long line and its JSON parser) let go, then glibc's trim.
    std::function<void()> releaseFreeMemory = {};

    std::chrono::milliseconds annotationFlushDelay{3000};
    std::chrono::milliseconds suggestionsRefreshDelay{15000};
    // How long the store waits, after the last catalog replaced one and with no command running,
    // before it gives the replaced catalogs' free memory back.
    std::chrono::milliseconds memoryReleaseDelay{5000};
    // How long the result of a command stays on the status line before the work that follows it (its
    // own further progress, automatic work, readings of file metadata) takes its place (`StatusHold`);
    // zero: it takes it at once.
    std::chrono::milliseconds resultHold{4000};

    // This setup with every unset service filled in. The mount watcher stays as it is: the system's
    // watcher reads the mount table from the moment it exists, so it is made only when the
    // synchronisation coordinator starts.
    StoreSetup completed() &&;
};
