#pragma once

#include "files/PhotoTrashRun.h"
#include "model/PhotoTrashPlan.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <thread>

class Store;

// The move to the Trash of the store's trash plans ("photoTrashReady" from the delete sheet or the
// duplicate finder). It becomes the store's trash handler while it lives and takes over a plan that
// arrived before it. Each plan runs on a worker thread of its own; the store's `recycling` and `busy`
// stay set meanwhile, status and progress reach the store on the main thread at most every 0.12 s,
// and at the end the failures become the store's error and "photo-trash-finish" is sent whatever
// failed. A plan that arrives while one runs waits for it. Destroying the service waits for the run.
class PhotoTrashService : public QObject
{
    Q_OBJECT
public:
    explicit PhotoTrashService(Store &store, PhotoTrashRun::Hooks hooks = {}, QObject *parent = nullptr);
    ~PhotoTrashService() override;

    // Main thread only; returns at once.
    void recyclePhotos(const PhotoTrashPlan &plan);

    bool running() const { return m_worker.joinable(); }
    qsizetype waitingPlans() const { return m_waiting.size(); }

Q_SIGNALS:
    // A run ended and its "photo-trash-finish" was handed to the store.
    void finished(const QString &token);

private:
    void start(const PhotoTrashPlan &plan);
    PhotoTrashRun::AddedFolders addedFolders(const PhotoTrashPlan &plan) const;
    void end(const QString &token, const QStringList &errors);

    Store &m_store;
    PhotoTrashRun::Hooks m_hooks;
    std::thread m_worker;
    QList<PhotoTrashPlan> m_waiting;
};
