#pragma once

#include <QColor>
#include <QIcon>

// The inspector's symbols, drawn as paths so they need no icon theme.
namespace InspectorIcons {

enum class Symbol
{
    info,
    close,
    pencil,
};

QIcon icon(Symbol symbol, int size, const QColor &color);

} // namespace InspectorIcons
