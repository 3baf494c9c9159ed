#include "files/PhotoTrashService.h"

#include "files/LogCategories.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

#include <QMetaObject>

PhotoTrashService::PhotoTrashService(Store &store, PhotoTrashRun::Hooks hooks, QObject *parent)
    : QObject(parent), m_store(store), m_hooks(std::move(hooks))
{
    m_store.setPhotoTrashHandler([this](const PhotoTrashPlan &plan) { recyclePhotos(plan); });
}

PhotoTrashService::~PhotoTrashService()
{
    m_store.setPhotoTrashHandler({});
    if (m_worker.joinable())
        m_worker.join();
}

void PhotoTrashService::recyclePhotos(const PhotoTrashPlan &plan)
{
    // Two workers would move files under each other's receipts.
    if (running()) {
        qCDebug(filesLog).noquote() << "trash plan" << plan.token << "waits for the one being carried out";
        m_waiting.append(plan);
        return;
    }
    start(plan);
}

void PhotoTrashService::start(const PhotoTrashPlan &plan)
{
    qCDebug(filesLog).noquote() << "trash plan" << plan.token << "starts:" << plan.items.size() << "photos,"
                                << plan.completed.size() << "already moved";
    m_store.setRecycling(true);
    m_store.setBusy(true);
    m_store.setProgressFraction(0.0);
    m_store.setStatus(QStringLiteral("Проверяю и перемещаю оригиналы в Корзину…"));
    PhotoTrashRun::Hooks hooks = m_hooks;
    // The service outlives its worker (the destructor joins it); calls still queued when it goes are
    // dropped with it.
    hooks.progress = [this](const QString &status, double fraction) {
        QMetaObject::invokeMethod(
            this,
            [this, status, fraction] {
                m_store.setStatus(status);
                m_store.setProgressFraction(fraction);
            },
            Qt::QueuedConnection);
    };
    m_worker = std::thread([this, hooks, plan, folders = addedFolders(plan)] {
        const QStringList errors = PhotoTrashRun::run(plan, hooks, folders);
        QMetaObject::invokeMethod(
            this, [this, token = plan.token, errors] { end(token, errors); }, Qt::QueuedConnection);
    });
}

PhotoTrashRun::AddedFolders PhotoTrashService::addedFolders(const PhotoTrashPlan &plan) const
{
    // The catalog on show holds the photos the plan was made for: each is reached from its folder.
    const CatalogIndex &index = m_store.index();
    PhotoTrashRun::AddedFolders folders;
    for (const PhotoTrashItem &item : plan.items) {
        const qsizetype *place = index.placeOf(item.id);
        const Root *root = place ? index.roots.find(index.photoAt(*place).root) : nullptr;
        if (root)
            folders.insert(item.id, *root);
    }
    return folders;
}

void PhotoTrashService::end(const QString &token, const QStringList &errors)
{
    m_worker.join();
    qCDebug(filesLog).noquote() << "trash plan" << token << "carried out," << errors.size() << "failures"
                                << errors.join(QStringLiteral("; "));
    // The finishing command goes first (the store lets it through while files are moving), so that
    // nothing watching `recycling` finds the store idle between the move and the command that drops
    // the moved photos' records: quitting there would leave them.
    m_store.run({Command::photoTrashFinish, token});
    m_store.setRecycling(false);
    if (!errors.isEmpty())
        m_store.setError(errors.join(QLatin1Char('\n')));
    Q_EMIT finished(token);
    if (!m_waiting.isEmpty())
        start(m_waiting.takeFirst());
}
