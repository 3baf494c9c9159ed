#include "app/KestrelaMenuBar.h"

#include "model/CanonicalText.h"
#include "store/BackendCommand.h"
#include "store/Store.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>

namespace {

bool needsMenuPhotos(const MenuItemSpec &item)
{
    return item.command == MenuCommand::forward;
}

} // namespace

KestrelaMenuBar::KestrelaMenuBar(QObject *parent) : QObject(parent) {}

QMenuBar *KestrelaMenuBar::menuBar() const
{
    return m_menuBar;
}

void KestrelaMenuBar::install(QMenuBar *menuBar)
{
    if (!inPlace(menuBar))
        build(menuBar);
    validateKeyedItems();
}

void KestrelaMenuBar::setStore(Store *store)
{
    m_store = store;
    if (m_store) {
        for (auto signal : {&Store::busyChanged, &Store::syncingChanged, &Store::recyclingChanged,
                            &Store::undoTitleChanged}) {
            connect(m_store, signal, this, &KestrelaMenuBar::validateKeyedItems, Qt::UniqueConnection);
        }
    }
    validateKeyedItems();
}

bool KestrelaMenuBar::inPlace(QMenuBar *menuBar) const
{
    if (!m_menuBar || m_menuBar != menuBar)
        return false;
    QStringList titles;
    for (const QAction *top : menuBar->actions()) {
        if (top->isVisible())
            titles << top->text();
    }
    return titles == MenuBarLayout::visibleTitles();
}

void KestrelaMenuBar::build(QMenuBar *menuBar)
{
    menuBar->clear();
    m_items.clear();
    for (const MenuSpec &spec : MenuBarLayout::menus()) {
        QMenu *menu = menuBar->addMenu(spec.title);
        menu->setTitle(spec.title);
        QList<MenuItemSpec> delegateItems;
        for (const MenuItemSpec &item : spec.items) {
            if (item.isSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(item.title);
            if (!item.key.isEmpty()) {
                action->setShortcut(item.key.keySequence());
                // Menu key equivalents work in every window of the application, as on the design's
                // platform; the key monitor still sees keys first.
                action->setShortcutContext(Qt::ApplicationShortcut);
            }
            if (item.action)
                action->setData(rawValue(*item.action));
            m_items.insert(action, item);
            connect(action, &QAction::triggered, this, [this, item] { choose(item); });
            if (item.targetsDelegate())
                delegateItems << item;
        }
        connect(menu, &QMenu::aboutToShow, this, [this, delegateItems] { validateItems(delegateItems); });
        // Once the menu has gone (the hide comes before the menu bar takes the focus back).
        connect(menu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, &KestrelaMenuBar::returnFocusAfterEscape); });
        if (spec.hidden) {
            menu->menuAction()->setVisible(false);
            // A hidden menu's shortcuts still have to reach the windows.
            if (QWidget *window = menuBar->window())
                window->addActions(menu->actions());
        }
    }
    m_menuBar = menuBar;
}

void KestrelaMenuBar::returnFocusAfterEscape()
{
    // Escape in an open menu leaves Qt's menu bar in keyboard navigation with the focus, so the
    // next Return would open a menu; a second Escape is what gives the focus back where it was.
    if (!m_menuBar || !m_menuBar->hasFocus())
        return;
    const QAction *active = m_menuBar->activeAction();
    if (active && active->menu() && active->menu()->isVisible())
        return;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(m_menuBar, &escape);
}

QAction *KestrelaMenuBar::actionFor(MenuCommand command, std::optional<KestrelaMenuAction> action) const
{
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.value().command == command && it.value().action == action)
            return it.key();
    }
    return nullptr;
}

MenuValidationState KestrelaMenuBar::validationState(bool withMenuPhotos) const
{
    MenuValidationState state;
    if (!m_store)
        return state;
    state.hasStore = true;
    state.busy = m_store->busy();
    state.readingForInspector = BackendCommand({m_store->runningCommand()}).row().holdsNoPhotoItemBack;
    state.syncing = m_store->syncing();
    state.recycling = m_store->recycling();
    state.undoTitle = m_store->undoTitle();
    const QStringList &ids = m_store->menuPhotoIDs();
    if (!withMenuPhotos || ids.isEmpty())
        return state;
    // The menu's photos are few; one pass over the catalog finds them and their folders.
    const Catalog &catalog = m_store->data();
    QHash<QString, const Photo *> photos;
    for (const QString &id : ids)
        photos.insert(CanonicalText::key(id), nullptr);
    for (const Photo &photo : catalog.photos) {
        const auto it = photos.find(CanonicalText::key(photo.id));
        if (it != photos.end() && !it.value())
            it.value() = &photo;
    }
    QHash<QString, bool> rootsOnline;
    for (const Root &root : catalog.roots)
        rootsOnline.insert(CanonicalText::key(root.id), root.online);
    for (const QString &id : ids) {
        const Photo *photo = photos.value(CanonicalText::key(id));
        if (!photo)
            continue;
        MenuValidationState::Photo entry;
        entry.folderOnline = rootsOnline.value(CanonicalText::key(photo->root), false);
        entry.needsReview = photo->needsReview.value_or(false);
        state.menuPhotos << entry;
    }
    return state;
}

MenuItemValidation KestrelaMenuBar::validate(const MenuItemSpec &item) const
{
    if (!item.targetsDelegate())
        return {true, std::nullopt};
    return validateMenuItem(item, validationState(needsMenuPhotos(item)));
}

void KestrelaMenuBar::validateItems(const QList<MenuItemSpec> &items)
{
    const MenuValidationState state =
        validationState(std::any_of(items.begin(), items.end(), needsMenuPhotos));
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (!items.contains(it.value()))
            continue;
        const MenuItemValidation result = validateMenuItem(it.value(), state);
        it.key()->setEnabled(result.enabled);
        if (result.title)
            it.key()->setText(*result.title);
    }
}

void KestrelaMenuBar::validateKeyedItems()
{
    // Items with a key equivalent must be right before their menu is ever opened.
    QList<MenuItemSpec> keyed;
    for (const MenuItemSpec &item : std::as_const(m_items)) {
        if (!item.key.isEmpty() && item.targetsDelegate())
            keyed << item;
    }
    validateItems(keyed);
}

void KestrelaMenuBar::choose(const MenuItemSpec &item)
{
    // A key equivalent may fire after the state changed since the last validation.
    if (validate(item).enabled)
        Q_EMIT chosen(item);
}
