#pragma once

#include "model/PhotoTrashPlan.h"

#include <functional>
#include <optional>

// Hands the trash plans the backend prepares to the file operations, which move the photo files and
// set their handler only after the store exists: a plan that comes first waits, and the handler
// receives it when set, once.
class PhotoTrashHandoff
{
public:
    using Handler = std::function<void(const PhotoTrashPlan &)>;

    void recycle(const PhotoTrashPlan &plan);
    void setHandler(Handler handler);
    const std::optional<PhotoTrashPlan> &pending() const { return m_pending; }

private:
    Handler m_handler;
    std::optional<PhotoTrashPlan> m_pending;
};
