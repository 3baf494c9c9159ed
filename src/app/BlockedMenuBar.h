#pragma once

#include "app/X11WindowEvents.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;

// While a sheet or an alert blocks its window, Qt lets no click reach the window's menu bar; the
// program must still be quit from there. On X11 this hears a press on the blocked menu bar and opens
// the menu under the pointer. Whatever menu opens meanwhile offers only the quit item: the others
// would act on the window behind the sheet. Their states come back as the menu closes.
class BlockedMenuBar : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    BlockedMenuBar(QMenuBar &menuBar, QAction &quit, QObject *parent = nullptr);
    ~BlockedMenuBar() override;

    bool blocked() const { return m_blocked; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool openMenuUnderPointer();
    void offerOnlyQuit(QMenu &menu);
    void restore();

    QMenuBar &m_menuBar;
    QPointer<QAction> m_quit;
    X11WindowEvents::Codes m_codes;
    bool m_blocked = false;
    // The items' states before a menu opened over a blocked window.
    QHash<QAction *, bool> m_enabledBefore;
};
