/*
 * These tests drive the window's confirmation dialogs, error alert and restore alert through state
 * instead of button clicks. A test puts a pending item or an error into view() or store(), asks
 * dialogs() what it would present, then calls a confirm or dismiss method. The outcome is read
 * back from the same state and from sentCommands(), the list of commands issued so far. That list
 * grows over a test, so the checks on it cover earlier steps too.
 */
#include "support/MainWindowFixture.h"

namespace {

using Confirmation = WindowDialogs::Confirmation;

class DialogsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        store().setData(sampleCatalog());
        // The returned reference is dropped on purpose: the call makes sure the window is reached
        // with the sample catalog already in the store, before a test body sets any view state.
        window();
    }
    WindowDialogs &dialogs() { return window().dialogs(); }
};

TEST_F(DialogsTest, ConfirmationsSendTheirCommandAndAdjustTheSelectionAtOnce)
{
    // One row per confirmation. The present step selects an item and makes that same item pending,
    // so that confirming has a selection to clear.
    struct Case
    {
        Confirmation which;
        std::function<void()> present;
        QStringList command;
        // A callable, not a stored bool, because the selection has to be read after confirm() has
        // run.
        std::function<bool()> selectionCleared;
    };
    const QList<Case> cases{
        {Confirmation::deletePeopleAlbum,
         [&] {
             view().setSelectedPeopleAlbum(QStringLiteral("pa1"));
             view().setDeletePeopleAlbum(
                 PeopleAlbum{.id = QStringLiteral("pa1"), .name = QStringLiteral("Семья")});
         },
         {QStringLiteral("delete-people-album"), QStringLiteral("pa1")},
         [&] { return !view().selectedPeopleAlbum(); }},
        {Confirmation::deleteAlbum,
         [&] {
             view().setSelectedAlbum(QStringLiteral("a1"));
             view().setDeleteAlbum(Album{.id = QStringLiteral("a1"), .name = QStringLiteral("Лето")});
         },
         {QStringLiteral("delete-album"), QStringLiteral("a1")},
         [&] { return !view().selectedAlbum(); }},
        {Confirmation::deletePerson,
         [&] {
             view().setSelectedPerson(QStringLiteral("h2"));
             view().setDeletePerson(fixture::person("h2", "Борис"));
         },
         {QStringLiteral("remove-person"), QStringLiteral("h2")},
         [&] { return !view().selectedPerson(); }},
        {Confirmation::archiveRoot,
         [&] {
             // Archiving a folder must drop the selected person as well as the selected folder, so
             // both are set here and both are checked below.
             view().setSelectedPerson(QStringLiteral("h1"));
             view().setSelectedRoot(QStringLiteral("r1"));
             // The expected command names r1, so this row relies on the first root of the sample
             // catalog having that id.
             view().setArchiveRoot(store().data().roots.first());
         },
         {QStringLiteral("archive-root"), QStringLiteral("r1")},
         [&] { return !view().selectedRoot() && !view().selectedPerson(); }},
    };
    QList<QStringList> expected;
    for (const Case &c : cases) {
        c.present();
        EXPECT_TRUE(dialogs().presented(c.which));
        dialogs().confirm(c.which);
        EXPECT_FALSE(dialogs().presented(c.which));
        // Checked before waitIdle(), so confirm() itself has to clear the selection; clearing it
        // only once the command has finished would fail here. The command name in the output tells
        // which row broke.
        EXPECT_TRUE(c.selectionCleared()) << c.command.first().toStdString();
        expected.append(c.command);
        // Lets the command finish before the next row starts. ASSERT ends the test on failure,
        // since later rows would otherwise run against a busy window.
        ASSERT_TRUE(waitIdle());
    }
    // Comparing whole lists checks the order and arguments, and also that each confirmation sent
    // exactly one command.
    EXPECT_EQ(sentCommands(), expected);
}

TEST_F(DialogsTest, DeletingAnotherAlbumKeepsTheSelectionAndCancelSendsNothing)
{
    view().setSelectedAlbum(QStringLiteral("a1"));
    // The pending album a2 differs from the selected a1, which is what separates this case from
    // the one where the selection is cleared.
    view().setDeleteAlbum(Album{.id = QStringLiteral("a2")});
    dialogs().dismiss(Confirmation::deleteAlbum);
    EXPECT_FALSE(view().deleteAlbum());
    EXPECT_TRUE(sentCommands().isEmpty());

    view().setDeleteAlbum(Album{.id = QStringLiteral("a2")});
    dialogs().confirm(Confirmation::deleteAlbum);
    EXPECT_EQ(view().selectedAlbum(), QStringLiteral("a1"));

    // Cleared while the button was pressed: nothing more is sent.
    dialogs().confirm(Confirmation::deleteAlbum);
    // The single command comes from the first confirm(), which also cleared the pending album; the
    // second call found none and left the count at 1.
    EXPECT_EQ(sentCommands().size(), 1);
}

TEST_F(DialogsTest, ConfirmationTexts)
{
    // A person whose name is empty is quoted as «», while a missing person, tested further down,
    // gets the fallback «Без имени».
    view().setDeletePerson(fixture::person("h3", ""));
    WindowDialogs::Text text = dialogs().text(Confirmation::deletePerson);
    EXPECT_EQ(text.title, QStringLiteral("Удалить группу человека?"));
    EXPECT_EQ(text.message,
              QStringLiteral("Группа «» будет удалена из списка. Лица вернутся в «Люди без имени». "
                             "Фотографии останутся на месте."));
    // ASSERT, because the lines below index both buttons.
    ASSERT_EQ(text.buttons.size(), 2);
    EXPECT_EQ(text.buttons[0].title, QStringLiteral("Удалить группу"));
    EXPECT_EQ(text.buttons[0].role, WindowDialogs::Button::Role::destructive);
    EXPECT_EQ(text.buttons[1].title, QStringLiteral("Отмена"));
    EXPECT_EQ(text.buttons[1].role, WindowDialogs::Button::Role::cancel);
    view().setDeletePerson(std::nullopt);
    EXPECT_TRUE(
        dialogs().text(Confirmation::deletePerson).message.startsWith(QStringLiteral("Группа «Без имени»")));

    // The message shows only the last path component, and the trailing slash must not make it
    // empty: "/media/disk/Фото 2020/" gives «Фото 2020».
    view().setArchiveRoot(Root{.id = QStringLiteral("r1"), .path = QStringLiteral("/media/disk/Фото 2020/")});
    text = dialogs().text(Confirmation::archiveRoot);
    EXPECT_EQ(text.title, QStringLiteral("Убрать папку из программы?"));
    EXPECT_EQ(text.message,
              QStringLiteral("Папка «Фото 2020» исчезнет из просмотра. Файлы на диске и разметка "
                             "сохранятся. Вернуть папку можно через шестерёнку → «Убранные папки…»."));
    EXPECT_EQ(text.buttons[0].title, QStringLiteral("Убрать из программы"));
    EXPECT_EQ(text.buttons[0].role, WindowDialogs::Button::Role::plain);

    // No album is pending here or for the next text, so both must be available without one;
    // neither message quotes a name.
    text = dialogs().text(Confirmation::deletePeopleAlbum);
    EXPECT_EQ(text.title, QStringLiteral("Удалить альбом людей?"));
    EXPECT_EQ(text.message,
              QStringLiteral("Исчезнет только альбом. Люди, их имена и фотографии сохранятся."));
    text = dialogs().text(Confirmation::deleteAlbum);
    EXPECT_EQ(text.title, QStringLiteral("Удалить альбом?"));
    EXPECT_EQ(text.message,
              QStringLiteral(
                  "Исчезнет только список фотографий альбома. Файлы, лица и другие альбомы сохранятся."));
}

TEST_F(DialogsTest, ErrorAlertWaitsForSheetsThatShowErrorsThemselves)
{
    // Each entry opens its sheet on true and closes it on false, whether the sheet is backed by a
    // flag or by an optional value.
    const QList<std::function<void(bool)>> sheets{
        [&](bool open) { view().setShowMergePeople(open); },
        [&](bool open) { view().setShowDuplicates(open); },
        [&](bool open) { view().setShowStorage(open); },
        [&](bool open) {
            view().setBatchMetadataDraft(open ? std::optional(BatchMetadataDraft{}) : std::nullopt);
        },
        [&](bool open) {
            PhotoSelection shown;
            shown.photo.id = QStringLiteral("p1");
            view().setPreview(open ? std::optional(shown) : std::nullopt);
        },
    };
    // Set once for the whole loop: the alert returning after each sheet closes shows that the
    // error was held back, not lost.
    store().setError(QStringLiteral("Нет доступа"));
    EXPECT_TRUE(dialogs().errorAlertPresented());
    for (const auto &sheet : sheets) {
        sheet(true);
        EXPECT_FALSE(dialogs().errorAlertPresented());
        sheet(false);
        EXPECT_TRUE(dialogs().errorAlertPresented());
    }
    const WindowDialogs::Text text = dialogs().errorAlertText();
    EXPECT_EQ(text.title, QStringLiteral("Не удалось завершить"));
    EXPECT_EQ(text.message, QStringLiteral("Нет доступа"));
    EXPECT_EQ(text.buttons.first().title, QStringLiteral("Понятно"));
    dialogs().dismissErrorAlert();
    // Dismissing removes the error from the store itself, so the alert has nothing left to show.
    EXPECT_FALSE(store().error());
    EXPECT_FALSE(dialogs().errorAlertPresented());
}

TEST_F(DialogsTest, RestoreAlertSendsRestoreWithTheFolderOnlyOnConfirmation)
{
    view().setRestorePath(QStringLiteral("/backups/2024"));
    EXPECT_TRUE(dialogs().restoreAlertPresented());
    const WindowDialogs::Text text = dialogs().restoreAlertText();
    EXPECT_EQ(text.title, QStringLiteral("Восстановить базу из резервной копии?"));
    // Cancel comes first in this alert, whereas the person confirmation lists it second.
    EXPECT_EQ(text.buttons[0].title, QStringLiteral("Отмена"));
    EXPECT_EQ(text.buttons[1].title, QStringLiteral("Восстановить"));
    dialogs().dismissRestoreAlert();
    EXPECT_FALSE(view().restorePath());
    dialogs().confirmRestore(); // cleared meanwhile: nothing is sent
    EXPECT_TRUE(sentCommands().isEmpty());

    view().setRestorePath(QStringLiteral("/backups/2024"));
    dialogs().confirmRestore();
    EXPECT_FALSE(view().restorePath());
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_EQ(sentCommands(),
              (QList<QStringList>{{QStringLiteral("restore"), QStringLiteral("/backups/2024")}}));
}

} // namespace
