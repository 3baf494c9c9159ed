/*
 * Completes a setup by giving unset services their defaults and leaving those already set alone,
 * so a caller can replace one service and keep the rest. Most defaults are lambdas that reach the
 * shared objects only when called, whereas the preferences, the panels and the timer source are
 * settled during completion. Folders, delays and the mount watcher pass through unchanged.
 */
#include "store/StoreSetup.h"

#include "model/BackendJsonDecoder.h"
#include "platform/TrashMover.h"
#include "store/AppRuntime.h"
#include "store/Images.h"
#include "store/JsonLineStream.h"
#include "store/MissingThumbnails.h"

#include <malloc.h>

namespace {

// Under AddressSanitizer the sanitizer's allocator owns the heap: glibc's trim would walk arenas
// that allocator never filled, and it crashed now and then on a pool thread.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool heapTrimmable = false;
#else
constexpr bool heapTrimmable = true;
#endif

// Every panel answers as if the user cancelled.
class NoStorePanels : public StorePanels
{
public:
    QStringList chooseFolders(const Texts &) override { return {}; }
    std::optional<QString> chooseFolder(const Texts &) override { return std::nullopt; }
    std::optional<QString> chooseImageFile(const Texts &) override { return std::nullopt; }
};

} // namespace

StoreSetup StoreSetup::completed() &&
{
    // The contents are moved out of the object this is called on, so only the returned setup may
    // be used afterwards.
    StoreSetup setup = std::move(*this);
    if (!setup.configureCatalogue) {
        setup.configureCatalogue = [](QProcessEnvironment &environment) {
            AppRuntime::current().configureCatalogue(environment);
        };
    }
    if (!setup.syncPreferences)
        setup.syncPreferences = std::make_shared<SyncPreferences>(AppRuntime::current().defaults());
    if (!setup.panels)
        setup.panels = std::make_shared<NoStorePanels>();
    if (!setup.invalidateImage)
        setup.invalidateImage = [](const QString &path) { Images::shared().invalidate(path); };
    if (!setup.moveToTrash) {
        setup.moveToTrash = [](const QStringList &paths) {
            // One failure per line: failures "a" and "b" give "a", a line break, then "b". No
            // failures join to an empty text, which callers read as success.
            return TrashMover::moveToTrash(paths).failures.join(QLatin1Char('\n'));
        };
    }
    if (!setup.availabilityCheck) {
        setup.availabilityCheck = [](const Root &root) { return RootAvailabilityResult::check(root); };
    }
    if (!setup.thumbnailsMissing)
        setup.thumbnailsMissing = [](const Catalog &catalog) { return MissingThumbnails::any(catalog); };
    if (!setup.releaseFreeMemory) {
        setup.releaseFreeMemory = [] {
            // The kept buffers go first, so that the trim after them can return their pages too.
            BackendJsonDecoder::releaseKept();
            JsonLineStream::releaseKept();
            if constexpr (heapTrimmable)
                malloc_trim(0);
        };
    }
    // A plain pointer, not owned here: a source supplied by the caller must outlive whatever uses
    // the setup.
    if (!setup.timers)
        setup.timers = &QtTimerSource::shared();
    if (!setup.now)
        setup.now = [] { return QDateTime::currentDateTime(); };
    return setup;
}
