#pragma once

#include "mainwindow/GroupedActionFlow.h"

#include <QList>

class QMenu;

// The menu of a toolbar's collapsed controls, made afresh each time it opens so it offers what the
// controls offer at that moment, in their order: a group's title is a section (a group without one
// follows a separator), a button an entry that clicks it (enabled, marked and with the help text as
// the button), a text a line that cannot be chosen, and a group of buttons (the sort pair) one entry
// per button.
class OverflowMenu
{
public:
    static void fill(QMenu &menu, const QList<GroupedActionFlow::Collapsed> &controls);
};
