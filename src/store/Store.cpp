#include "store/Store.h"

#include "store/BackendMessageApplier.h"
#include "store/BackendProtocol.h"

Store::Store(StoreSetup setup, QObject *parent)
    : StoreState(parent), m_setup(std::move(setup).completed()), m_schedules(*this, m_setup),
      m_statusHold(*this, *m_setup.timers, m_setup.resultHold),
      m_availability(*this, m_setup.availabilityCheck), m_automaticSync(*this, m_setup),
      m_commands(*this, m_setup, m_schedules, m_automaticSync, m_yield),
      m_selections(*this, m_setup.selectionFolder), m_panels(*this, m_setup)
{
    // Once no reading is on show (no photo selected), the line no longer speaks of one.
    connect(this, &StoreState::metadataChanged, this, [this] {
        if (!metadata())
            m_statusHold.readingWithdrawn();
    });
}

// A running backend process is left alone: its reader ends by itself and drops what it would have
// handed to this store.
Store::~Store() = default;

void Store::startup()
{
    if (m_started)
        return;
    m_started = true;
    m_automaticSync.start();
    run({Command::list});
}

void Store::applyMessage(const BackendMessage &message, const CommandContext &command)
{
    BackendMessageApplier(*this, {m_setup, m_automaticSync, m_selections}, command).apply(message);
}

void Store::acceptCatalog(Catalog catalog, CatalogIndex index)
{
    m_availability.accept(std::move(catalog), std::move(index));
    m_yield.removeEarlier(data().catalog);
}

void Store::acceptUnchangedCatalog()
{
    m_availability.refresh(std::nullopt);
    m_yield.removeEarlier(data().catalog);
}
