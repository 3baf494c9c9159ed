#pragma once

#include "kit/GearMenuEntry.h"

#include <QList>
#include <QPointer>
#include <QToolButton>

class QMenu;

// The gear button at the end of the top bar. Its menu is built anew from the current entries each
// time it opens, so it always shows the main window's present list; every item carries the index
// of its entry in that list.
class GearMenu : public QToolButton
{
    Q_OBJECT
public:
    explicit GearMenu(QWidget *parent = nullptr);

    // Called whenever the owner's state changes.
    void update(QList<GearMenuEntry> entries, bool enabled);
    const QList<GearMenuEntry> &entries() const { return m_entries; }

    // Builds the menu from the entries and pops it up below the button; nothing while the button
    // is not shown in a window. Answers the menu it opened.
    QMenu *openMenu();
    // Carries out the entry with the given index of the list the menu was built from.
    void invoke(int tag);

    // Where the menu's top-left corner goes, in the button's coordinates: 4 pixels below the
    // button, its right edge on the button's right edge.
    static QPoint popupLocation(const QRect &buttonBounds, int menuWidth);

    static constexpr int symbolSize = 23;
    static constexpr int menuFontSize = 15;

private:
    QList<GearMenuEntry> m_entries;
    QPointer<QMenu> m_menu;
};
