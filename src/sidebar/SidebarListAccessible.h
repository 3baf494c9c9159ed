#pragma once

#include <QAccessibleWidget>
#include <QHash>

class SidebarList;

// The painted sidebar list as screen readers see it: one button per row, and for a folder row a
// second one, its menu button, right after it. The entries are read from the list's rows when asked,
// so they follow every change of the rows.
class SidebarListAccessible : public QAccessibleWidget
{
public:
    explicit SidebarListAccessible(SidebarList *list);
    ~SidebarListAccessible() override;

    // Makes Qt ask this class for every SidebarList; idempotent.
    static void install();

    struct Entry
    {
        int row = -1;
        bool menu = false;
    };
    static QList<Entry> entries(const SidebarList &list);
    static int entryOfRow(const SidebarList &list, int row);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    SidebarList *list() const;

    mutable QHash<int, QAccessible::Id> m_children;
};
