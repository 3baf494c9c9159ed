#pragma once

#include "kit/ContextMenuEntry.h"

#include <QList>

class QMenu;

// Fills a menu from entry values: titles, dividers, disabled and destructive entries, submenus.
class ContextMenuBuilder
{
public:
    static void fill(QMenu &menu, const QList<ContextMenuEntry> &entries);
};
