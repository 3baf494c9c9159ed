/*
 * Pins the whole menu bar as data: titles, item order, separators, forwarded actions and
 * shortcuts. The first test turns each menu into rows of text through describe() and compares them
 * with a written table, so adding, moving or renaming an item means editing that table too. The
 * second walks the same menus for rules that text rows can't show, namely which items carry an
 * action and which are aimed at the window. The last checks how key equivalents become Qt key
 * sequences.
 */
#include "app/MenuBarLayout.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// One row of a menu as the test writes it: "-" for a separator, else the title, the forwarded
// action's raw value or the command, and the shortcut as Qt prints it.
QStringList describe(const MenuSpec &menu)
{
    QStringList rows;
    for (const MenuItemSpec &item : menu.items) {
        if (item.isSeparator()) {
            rows << QStringLiteral("-");
            continue;
        }
        QString row = item.title;
        if (item.action)
            row += QStringLiteral(" > ") + rawValue(*item.action);
        // PortableText keeps the row the same in every locale, so Quit reads "Завершить Kestrela
        // [Ctrl+Q]" wherever the test runs.
        if (!item.key.isEmpty())
            row += QStringLiteral(" [") + item.key.keySequence().toString(QKeySequence::PortableText) + u']';
        rows << row;
    }
    return rows;
}

} // namespace

TEST(MenuBarLayout, MenusTheirItemsSeparatorsAndShortcuts)
{
    const QList<MenuSpec> &menus = MenuBarLayout::menus();
    // Has to stop the test on a mismatch: the loop below indexes the two five-entry lists by menu
    // position, and a sixth menu would read past their ends.
    ASSERT_EQ(menus.size(), 5);
    const QList<QStringList> expected{
        {"О программе", "Настройки… [Ctrl+,]", "-", "Завершить Kestrela [Ctrl+Q]"},
        {"Отменить [Ctrl+Z]", "-", "Скопировать… > copyPhoto", "-", "Добавить папки… [Ctrl+O]",
         "Проверить связи и новые фотографии", "Дополнить поисковый индекс… > indexPhotoText",
         "Связи с файлами… > links", "-", "Создать резервную копию базы…",
         "Восстановить из резервной копии базы… > restore"},
        {"Добавить в альбом… > addToAlbum", "Открыть фотографию > openPhoto",
         "Переименовать файл… > renamePhoto", "Показать в файловом менеджере > revealPhoto", "-",
         "Повернуть по часовой стрелке > rotateClockwise",
         "Повернуть против часовой стрелки > rotateCounterclockwise", "-",
         "Редактирование метаданных > editMetadata", "-", "Удалить фотографию… > deletePhoto"},
        {"Справка Kestrela"},
        {"Свернуть окно [Ctrl+M]", "Закрыть окно [Ctrl+W]", "Полноэкранный режим [Meta+Ctrl+F]"},
    };
    const QStringList titles{"Kestrela", "Файл", "Фото", "Справка", "Окно"};
    for (int i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(menus[i].title, titles[i]);
        EXPECT_EQ(describe(menus[i]), expected[i]) << titles[i].toStdString();
        // Only the last menu, "Окно", is hidden, which is why visibleTitles() must equal the first
        // four titles.
        EXPECT_EQ(menus[i].hidden, i == 4);
    }
    EXPECT_EQ(MenuBarLayout::visibleTitles(), titles.mid(0, 4));
}

TEST(MenuBarLayout, TwelveActionsAreForwardedOnceEachAndWindowItemsGoToTheWindow)
{
    QList<KestrelaMenuAction> forwarded;
    for (const MenuSpec &menu : MenuBarLayout::menus()) {
        for (const MenuItemSpec &item : menu.items) {
            // Comparing the two booleans checks both directions: a forward item without an action
            // fails, and so does an action on an item with another command.
            EXPECT_EQ(item.command == MenuCommand::forward, item.action.has_value())
                << item.title.toStdString();
            if (item.action)
                forwarded << *item.action;
            const bool windowItem = menu.title == QStringLiteral("Окно");
            if (!item.isSeparator()) {
                EXPECT_EQ(item.targetsDelegate(), !windowItem) << item.title.toStdString();
            }
        }
    }
    EXPECT_EQ(forwarded.size(), 12);
    // The set drops duplicates. If one action appeared twice and another were missing, the list
    // would still hold 12, but the set only 11.
    EXPECT_EQ(QSet<KestrelaMenuAction>(forwarded.begin(), forwarded.end()).size(), 12);
    for (KestrelaMenuAction notInMenu : {KestrelaMenuAction::photos, KestrelaMenuAction::selectAll,
                                         KestrelaMenuAction::editDate, KestrelaMenuAction::settings})
        EXPECT_FALSE(forwarded.contains(notInMenu));
}

TEST(KeyEquivalent, CommandMapsToCtrlAndControlToMeta)
{
    EXPECT_EQ(KeyEquivalent::withCommand(u'q').keySequence(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(KeyEquivalent::withControlCommand(u'f').keySequence(),
              QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F));
    // Modifiers are added by setting fields on a finished equivalent, and each must join Ctrl
    // instead of replacing it.
    KeyEquivalent redo = KeyEquivalent::withCommand(u'z');
    redo.shift = true;
    EXPECT_EQ(redo.keySequence(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    KeyEquivalent option = KeyEquivalent::withCommand(u'z');
    option.option = true;
    EXPECT_EQ(option.keySequence(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    EXPECT_TRUE(KeyEquivalent::none().keySequence().isEmpty());
}
