#pragma once

#include "files/FileOperationError.h"
#include "model/PhotoTrashPlan.h"

#include <optional>

// Records where each file of a trash plan went. With a receipts file every receipt is appended to it
// and synchronised before the next file is touched; without one the receipt joins the plan's
// completed list and the whole plan is rewritten to its journal, atomically. Used by one worker.
class TrashReceipts
{
public:
    explicit TrashReceipts(PhotoTrashPlan plan) : m_plan(std::move(plan)) {}

    // Whether receipts can be recorded at all, asked before the first file moves: a plan whose
    // receipts would all be refused must move nothing. In journal mode the journal is rewritten
    // unchanged, which is the very write every receipt needs.
    std::optional<FileOperationError> readiness();
    std::optional<FileOperationError> record(const PhotoTrashReceipt &receipt);

    // The working copy: the plan as received, with the journal mode's receipts added.
    const PhotoTrashPlan &plan() const { return m_plan; }

private:
    std::optional<FileOperationError> receiptsFileRule() const;
    std::optional<FileOperationError> append(const QByteArray &line) const;
    std::optional<FileOperationError> writeJournal() const;

    PhotoTrashPlan m_plan;
};
