#pragma once

#include "app/MenuBarLayout.h"
#include "app/MenuValidation.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QAction;
class QMenuBar;
class Store;

// The menu bar built from `MenuBarLayout` into a QMenuBar, with the enablement of its items kept to
// the store's state. Choosing an enabled item reports it; what it does is the delegate's business.
class KestrelaMenuBar : public QObject
{
    Q_OBJECT
public:
    explicit KestrelaMenuBar(QObject *parent = nullptr);

    // Builds the items into `menuBar` unless a complete menu bar is in place there already.
    void install(QMenuBar *menuBar);
    // The store the rules read; items with a key equivalent follow its changes.
    void setStore(Store *store);

    QMenuBar *menuBar() const;
    QAction *actionFor(MenuCommand command, std::optional<KestrelaMenuAction> action = std::nullopt) const;

    MenuItemValidation validate(const MenuItemSpec &item) const;
    // The store's state for the rules; the menu's photos are looked up only when asked for, since
    // that walks the catalog.
    MenuValidationState validationState(bool withMenuPhotos = true) const;

Q_SIGNALS:
    // An item was chosen and is enabled for the state as it is now.
    void chosen(const MenuItemSpec &item);

private:
    bool inPlace(QMenuBar *menuBar) const;
    void build(QMenuBar *menuBar);
    void choose(const MenuItemSpec &item);
    void validateItems(const QList<MenuItemSpec> &items);
    void validateKeyedItems();
    void returnFocusAfterEscape();

    QPointer<Store> m_store;
    QPointer<QMenuBar> m_menuBar;
    QHash<QAction *, MenuItemSpec> m_items;
};
