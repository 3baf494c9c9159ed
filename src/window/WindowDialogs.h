#pragma once

#include <QList>
#include <QString>

class ContentView;
class Store;

// The main window's four confirmations and two alerts. Each is presented while one field of the
// window state holds a value; every way of closing it clears that field. The texts and the commands
// the confirming buttons send live here, apart from the message boxes that show them.
class WindowDialogs
{
public:
    enum class Confirmation
    {
        deletePeopleAlbum,
        deleteAlbum,
        deletePerson,
        archiveRoot,
    };

    struct Button
    {
        enum class Role
        {
            plain,
            destructive,
            cancel,
        };
        QString title;
        Role role = Role::plain;
    };

    struct Text
    {
        QString title;
        QString message;
        // In the order they are shown; the confirming button first, the cancel button last.
        QList<Button> buttons;
    };

    WindowDialogs(ContentView &view, Store &store);

    static const QList<Confirmation> &confirmations();
    bool presented(Confirmation which) const;
    Text text(Confirmation which) const;
    // Sends the confirmation's command for the item its field holds, adjusts the selection at once
    // and clears the field; with the field already empty it only clears it.
    void confirm(Confirmation which);
    // "Отмена" or any other way of closing.
    void dismiss(Confirmation which);

    // "Не удалось завершить": the store's error while none of the sheets that show the error
    // themselves (merge people, duplicates, storage, batch metadata) is open.
    bool errorAlertPresented() const;
    Text errorAlertText() const;
    // However the alert closes, the error is cleared, so the same text later shows again.
    void dismissErrorAlert();

    // "Восстановить базу из резервной копии?" while a backup folder is chosen.
    bool restoreAlertPresented() const;
    Text restoreAlertText() const;
    // "Восстановить": sends "restore" with the folder, then clears it.
    void confirmRestore();
    void dismissRestoreAlert();

private:
    ContentView &m_view;
    Store &m_store;
};
