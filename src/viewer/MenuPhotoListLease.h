#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Store;

// The menu's photo list while a viewer is open: the viewer writes [shown photo] and, when it goes,
// gives back the list it found, unless someone else set one since. Its own list is told by identity
// (`QList::isSharedWith`), so a recomputed list with the same ids counts as someone else's.
class MenuPhotoListLease
{
public:
    explicit MenuPhotoListLease(Store &store) : m_store(store) {}
    ~MenuPhotoListLease();
    MenuPhotoListLease(const MenuPhotoListLease &) = delete;
    MenuPhotoListLease &operator=(const MenuPhotoListLease &) = delete;

    void write(const QString &photoID);

private:
    Store &m_store;
    std::optional<QStringList> m_before;
    QStringList m_written;
};
