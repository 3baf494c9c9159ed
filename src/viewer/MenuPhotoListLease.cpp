/*
 * Swaps the store's menu list through write() and restores it on destruction.
 */
#include "viewer/MenuPhotoListLease.h"

#include "store/Store.h"

MenuPhotoListLease::~MenuPhotoListLease()
{
    if (m_before && m_store.menuPhotoIDs().isSharedWith(m_written))
        m_store.setMenuPhotoIDs(*m_before);
}

void MenuPhotoListLease::write(const QString &photoID)
{
    // Only the first write records it; a later one would record our own list.
    if (!m_before)
        m_before = m_store.menuPhotoIDs();
    m_written = QStringList{photoID};
    m_store.setMenuPhotoIDs(m_written);
}
