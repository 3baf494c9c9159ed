/*
 * Describes the menu bar as plain data: menus in order, each with rows that carry a command, a
 * title, an optional action and a key. The helpers at the top make the kinds of row, and menus()
 * assembles them into one shared list. Rows made by forward() share a single command and differ by
 * their action, so code that handles them must look at the action too. targetsDelegate() tells the
 * delegate's rows from window rows and separators.
 */
#include "app/MenuBarLayout.h"

namespace {

MenuItemSpec item(MenuCommand command, const char *title, KeyEquivalent key = KeyEquivalent::none())
{
    return {command, QString::fromUtf8(title), std::nullopt, key};
}

MenuItemSpec forward(const char *title, KestrelaMenuAction action)
{
    return {MenuCommand::forward, QString::fromUtf8(title), action, KeyEquivalent::none()};
}

MenuItemSpec separator()
{
    // A default MenuItemSpec already has the separator command, so the empty initialiser is a
    // complete row.
    return {};
}

QList<MenuItemSpec> photoMenu()
{
    const struct
    {
        const char *title;
        KestrelaMenuAction action;
    } rows[] = {
        {"Добавить в альбом…", KestrelaMenuAction::addToAlbum},
        {"Открыть фотографию", KestrelaMenuAction::openPhoto},
        {"Переименовать файл…", KestrelaMenuAction::renamePhoto},
        {"Показать в файловом менеджере", KestrelaMenuAction::revealPhoto},
        {"Повернуть по часовой стрелке", KestrelaMenuAction::rotateClockwise},
        {"Повернуть против часовой стрелки", KestrelaMenuAction::rotateCounterclockwise},
        {"Редактирование метаданных", KestrelaMenuAction::editMetadata},
        {"Удалить фотографию…", KestrelaMenuAction::deletePhoto},
    };
    QList<MenuItemSpec> items;
    for (const auto &row : rows) {
        // The eight rows become eleven items: four rows, a separator, the two rotations, a
        // separator, the metadata row, a separator, and deletion on its own at the end.
        items.append(forward(row.title, row.action));
        if (MenuBarLayout::separatorFollows(row.action))
            items.append(separator());
    }
    return items;
}

} // namespace

// A command added to the enum counts as the delegate's through the default branch; one meant for
// the focused window has to be listed here.
bool MenuItemSpec::targetsDelegate() const
{
    switch (command) {
    case MenuCommand::separator:
    case MenuCommand::minimizeWindow:
    case MenuCommand::closeWindow:
    case MenuCommand::toggleFullScreen:
        return false;
    default:
        return true;
    }
}

bool MenuBarLayout::separatorFollows(KestrelaMenuAction action)
{
    return action == KestrelaMenuAction::revealPhoto ||
           action == KestrelaMenuAction::rotateCounterclockwise || action == KestrelaMenuAction::editMetadata;
}

// Repeats the titles of the menus below that are not marked hidden, so renaming, adding or hiding
// a menu there means changing this list as well.
QStringList MenuBarLayout::visibleTitles()
{
    return {QStringLiteral("Kestrela"), QStringLiteral("Файл"), QStringLiteral("Фото"),
            QStringLiteral("Справка")};
}

const QList<MenuSpec> &MenuBarLayout::menus()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls.
    static const QList<MenuSpec> menus{
        {QStringLiteral("Kestrela"),
         {
             item(MenuCommand::about, "О программе"),
             item(MenuCommand::settings, "Настройки…", KeyEquivalent::withCommand(u',')),
             separator(),
             item(MenuCommand::quit, "Завершить Kestrela", KeyEquivalent::withCommand(u'q')),
         }},
        {QStringLiteral("Файл"),
         {
             item(MenuCommand::undoLast, "Отменить", KeyEquivalent::withCommand(u'z')),
             separator(),
             forward("Скопировать…", KestrelaMenuAction::copyPhoto),
             separator(),
             item(MenuCommand::addFolders, "Добавить папки…", KeyEquivalent::withCommand(u'o')),
             item(MenuCommand::sync, "Проверить связи и новые фотографии"),
             forward("Дополнить поисковый индекс…", KestrelaMenuAction::indexPhotoText),
             forward("Связи с файлами…", KestrelaMenuAction::links),
             separator(),
             item(MenuCommand::backup, "Создать резервную копию базы…"),
             forward("Восстановить из резервной копии базы…", KestrelaMenuAction::restore),
         }},
        {QStringLiteral("Фото"), photoMenu()},
        {QStringLiteral("Справка"), {item(MenuCommand::guide, "Справка Kestrela")}},
        {QStringLiteral("Окно"),
         {
             item(MenuCommand::minimizeWindow, "Свернуть окно", KeyEquivalent::withCommand(u'm')),
             item(MenuCommand::closeWindow, "Закрыть окно", KeyEquivalent::withCommand(u'w')),
             item(MenuCommand::toggleFullScreen, "Полноэкранный режим",
                  KeyEquivalent::withControlCommand(u'f')),
         },
         true},
    };
    return menus;
}
