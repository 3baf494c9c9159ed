#pragma once

#include <QList>
#include <QString>
#include <optional>

// One file a trash plan may move, with the SHA-256 (64 lowercase hex digits) of the content the user
// confirmed.
struct PhotoTrashItem
{
    QString id = {};
    QString path = {};
    QString hash = {};
};

// Proof that one photo went to the Trash; trash is empty when the system gave no path.
struct PhotoTrashReceipt
{
    QString id = {};
    QString trash = {};
};

// The backend's plan for moving originals to the Trash.
struct PhotoTrashPlan
{
    // Opaque identity; names the receipts file and is sent back when the run is over.
    QString token = {};
    QString journal = {};
    // In processing order.
    QList<PhotoTrashItem> items = {};
    QList<PhotoTrashReceipt> completed = {};
    // When present receipts are appended to this file; otherwise they go into completed and the
    // journal is rewritten.
    std::optional<QString> receipts = {};
};
