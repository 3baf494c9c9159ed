#include "mainwindow/GearMenu.h"

#include "kit/DesignFont.h"
#include "kit/PaletteSymbols.h"
#include "kit/SymbolPainter.h"

#include <QMenu>

GearMenu::GearMenu(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(symbolSize, symbolSize));
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Настройки и команды каталога"));
    setToolTip(QStringLiteral("Настройки и команды каталога"));
    PaletteSymbols::follow(*this, [this] {
        // The secondary label colour: the text colour at half strength.
        QColor color = PaletteSymbols::ink(*this, QPalette::WindowText);
        color.setAlphaF(0.55f);
        setIcon(SymbolPainter::gearIcon(symbolSize, color));
    });
    connect(this, &QToolButton::clicked, this, [this] { openMenu(); });
}

void GearMenu::update(QList<GearMenuEntry> entries, bool enabled)
{
    setEnabled(enabled);
    m_entries = std::move(entries);
}

QMenu *GearMenu::openMenu()
{
    if (!isEnabled() || !isVisible())
        return nullptr;
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(DesignFont::pixels(menu->font(), menuFontSize));
    // Items index the list the menu was built from, even if the owner replaces the entries while
    // the menu is open.
    const QList<GearMenuEntry> shown = m_entries;
    for (int i = 0; i < shown.size(); ++i) {
        const GearMenuEntry &entry = shown.at(i);
        if (entry.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction *item = menu->addAction(*entry.title);
        item->setData(i);
        connect(item, &QAction::triggered, this, [shown, i] {
            if (shown.at(i).action)
                shown.at(i).action();
        });
    }
    // Qt drops separators at the ends of a menu by default; every row of the list is shown.
    menu->setSeparatorsCollapsible(false);
    menu->ensurePolished();
    menu->adjustSize();
    menu->popup(mapToGlobal(popupLocation(rect(), menu->sizeHint().width())));
    m_menu = menu;
    return menu;
}

void GearMenu::invoke(int tag)
{
    if (tag < 0 || tag >= m_entries.size())
        return;
    if (const auto &action = m_entries.at(tag).action)
        action();
}

QPoint GearMenu::popupLocation(const QRect &buttonBounds, int menuWidth)
{
    return {buttonBounds.x() + buttonBounds.width() - menuWidth,
            buttonBounds.y() + buttonBounds.height() + 4};
}
