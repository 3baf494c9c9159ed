/*
 * Lets screen readers walk a list that has no widgets per row. Qt asks the factory for the list's
 * interface, which numbers the entries, creates a child object when an index is first asked for
 * and afterwards hands out the same one. A child stores just its entry number and looks up the row
 * with each question, so after a change of rows it speaks for whatever now stands at that number.
 * Actions go back to the list's own activate() and openMenu().
 */
#include "sidebar/SidebarListAccessible.h"

#include "sidebar/SidebarList.h"

#include <QAccessibleActionInterface>
#include <QPointer>

namespace {

// One row, or a folder row's menu button, of a sidebar list.
class SidebarEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    SidebarEntryAccessible(SidebarList *list, int index) : m_list(list), m_index(index) {}

    // False once the list is gone or has become too short for this entry; the same object turns
    // valid again if the rows grow back.
    bool isValid() const override { return m_list && entry().row >= 0; }
    // The entry is only painted, so there is no object behind it; a reader reaches it through its
    // parent.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        const SidebarListAccessible::Entry e = entry();
        const SidebarRow &row = m_list->rows().at(e.row);
        if (kind == QAccessible::Name)
            return e.menu ? SidebarRow::menuAccessibleName(row) : row.title;
        if (kind == QAccessible::Description)
            return e.menu ? QString() : SidebarRow::accessibleDescription(row);
        if (kind == QAccessible::Help && e.menu)
            return QStringLiteral("Действия с папкой");
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const SidebarListAccessible::Entry e = entry();
        QRect local = e.menu ? m_list->menuButtonRect(e.row) : m_list->rowRect(e.row);
        // The folder's own button stops just before its menu button, so the two areas do not
        // overlap: 0 to 174 and 175 to 199 in a row 200 wide.
        if (!e.menu && m_list->rows().at(e.row).kind == SidebarRow::Kind::folder)
            local.setRight(m_list->menuButtonRect(e.row).left() - 1);
        return QRect(m_list->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        return entry().menu ? QAccessible::ButtonMenu : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const SidebarListAccessible::Entry e = entry();
        const SidebarRow &row = m_list->rows().at(e.row);
        // The keyboard rests on rows, never on a menu button, which is opened from its row with
        // the menu key. So a menu entry is neither focusable nor focused.
        state.focusable = !e.menu;
        state.focused = !e.menu && m_list->hasFocus() && m_list->currentRow() == e.row;
        state.invisible = !m_list->isVisible();
        // A group reports whether it is open, and the other rows whether they are highlighted.
        if (e.menu)
            state.hasPopup = true;
        else if (row.kind == SidebarRow::Kind::group) {
            state.expandable = true;
            state.expanded = !row.collapsed;
            state.collapsed = row.collapsed;
        } else {
            state.selectable = true;
            state.selected = row.active;
        }
        return state;
    }

    // The cast has to come before the conversion to void *: the action interface is the second
    // base class, and its address differs from that of the object.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {entry().menu ? showMenuAction() : pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    // An entry answers only the one action it names in actionNames(); other names do nothing.
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        const SidebarListAccessible::Entry e = entry();
        if (e.menu && name == showMenuAction())
            m_list->openMenu(e.row, true);
        else if (!e.menu && name == pressAction())
            m_list->activate(e.row);
    }

private:
    // Rebuilds the entries at each call, which keeps the answer in step with the rows. A vanished
    // list or a number past the end gives the default entry with row -1, the mark isValid() tests
    // for.
    SidebarListAccessible::Entry entry() const
    {
        if (!m_list)
            return {};
        const QList<SidebarListAccessible::Entry> all = SidebarListAccessible::entries(*m_list);
        return m_index < all.size() ? all[m_index] : SidebarListAccessible::Entry{};
    }

    // Becomes null when the list is destroyed, so an entry still held elsewhere turns invalid
    // instead of dangling.
    QPointer<SidebarList> m_list;
    int m_index;
};

// Returning null for every other class lets Qt go on to its other factories. The widget check
// precedes the static_cast.
QAccessibleInterface *sidebarListFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("SidebarList") && object && object->isWidgetType())
        return new SidebarListAccessible(static_cast<SidebarList *>(object));
    return nullptr;
}

} // namespace

SidebarListAccessible::SidebarListAccessible(SidebarList *list) : QAccessibleWidget(list, QAccessible::List)
{
}

// The registered children belong to Qt's accessibility cache, so they are released through it by
// id and not deleted directly.
SidebarListAccessible::~SidebarListAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
}

void SidebarListAccessible::install()
{
    // A function's static is initialised once, so the factory is registered a single time however
    // many lists are built.
    static const bool installed = [] {
        QAccessible::installFactory(sidebarListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// Sets the numbering that all child indexes rely on. A group, a folder and an item give four
// entries: row 0, row 1, the menu of row 1, row 2.
QList<SidebarListAccessible::Entry> SidebarListAccessible::entries(const SidebarList &list)
{
    QList<Entry> all;
    for (qsizetype row = 0; row < list.rows().size(); ++row) {
        all.append({int(row), false});
        if (list.rows()[row].kind == SidebarRow::Kind::folder)
            all.append({int(row), true});
    }
    return all;
}

// The entry of the row itself, not of its menu button: in the example above row 2 is entry 3. A
// row that does not exist gives -1.
int SidebarListAccessible::entryOfRow(const SidebarList &list, int row)
{
    const QList<Entry> all = entries(list);
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i].row == row && !all[i].menu)
            return int(i);
    return -1;
}

SidebarList *SidebarListAccessible::list() const
{
    return static_cast<SidebarList *>(widget());
}

int SidebarListAccessible::childCount() const
{
    return int(entries(*list()).size());
}

QAccessibleInterface *SidebarListAccessible::child(int index) const
{
    // Checked before the lookup, because m_children may still hold children from a time when the
    // list was longer.
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = m_children.constFind(index); found != m_children.cend())
        return QAccessible::accessibleInterface(*found);
    auto *entry = new SidebarEntryAccessible(list(), index);
    // Registering hands the ownership to Qt; keeping the id makes the next call return the same
    // object, which indexOfChild() needs to recognise it by pointer.
    m_children.insert(index, QAccessible::registerAccessibleInterface(entry));
    return entry;
}

// Searches the children made so far, so an interface that did not come from child() gives -1.
int SidebarListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    return -1;
}

QAccessibleInterface *SidebarListAccessible::childAt(int x, int y) const
{
    const QPoint local = list()->mapFromGlobal(QPoint(x, y));
    const int row = list()->rowAt(local);
    if (row < 0)
        return nullptr;
    const int entry = entryOfRow(*list(), row);
    // The menu entry directly follows its folder's entry, hence the + 1. For other kinds of row
    // the button rectangle is null and contains no point.
    return child(list()->menuButtonRect(row).contains(local) ? entry + 1 : entry);
}

// Answers nothing before a row is current or while the focus is elsewhere, matching the focused
// state of the entries.
QAccessibleInterface *SidebarListAccessible::focusChild() const
{
    if (!list()->hasFocus() || list()->currentRow() < 0)
        return nullptr;
    return child(entryOfRow(*list(), list()->currentRow()));
}
