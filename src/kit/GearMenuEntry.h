#pragma once

#include <QString>
#include <functional>
#include <optional>

// One row of the gear menu: a titled command, or (without a title) a separator.
struct GearMenuEntry
{
    std::optional<QString> title;
    std::function<void()> action;

    static GearMenuEntry command(const QString &title, std::function<void()> action)
    {
        return {title, std::move(action)};
    }
    static GearMenuEntry separator() { return {}; }
    bool isSeparator() const { return !title.has_value(); }
};
