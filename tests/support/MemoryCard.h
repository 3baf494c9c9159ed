#pragma once

#include <QString>

// A memory card or USB stick as users mount them, inside a test's private mount namespace
// (KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE): exFAT through exfat-fuse over a loop device, FAT32
// through fusefat and NTFS through ntfs-3g, each over a 64 MiB image. Unmounted (and its loop device
// detached) when the object goes.
class MemoryCard
{
public:
    enum class Kind
    {
        exfat,
        fat,
        ntfs
    };

    MemoryCard(Kind kind, const QString &image) : m_kind(kind), m_image(image) {}
    MemoryCard(const MemoryCard &) = delete;
    MemoryCard &operator=(const MemoryCard &) = delete;
    ~MemoryCard();

    // Empty when the card is mounted at `mount`; else why not (a tool missing, no loop device).
    QString mountAt(const QString &mount);
    // Pulls the card out as a user does: its FUSE process ends, its mount stays, dead. Whether it went.
    bool pull();

    static QString name(Kind kind);

private:
    Kind m_kind;
    QString m_image;
    QString m_device;
    QString m_mount;
};
