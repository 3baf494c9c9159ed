/*
 * Decides which confirmation or alert is up, supplies its text and buttons, and carries out the
 * answer. No dialog state is kept here: a confirmation is up while the view holds the item it asks
 * about, the restore alert while the view holds a path, and the error alert depends on the store's
 * error. Confirming runs a store command for the held item, drops selections that pointed to it
 * and then clears the item, which closes the dialog; dismissing only clears it.
 */
#include "window/WindowDialogs.h"

#include "model/CanonicalText.h"
#include "model/DisplayedFileName.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"
#include "window/ContentView.h"

#include <QFileInfo>

namespace {

using Role = WindowDialogs::Button::Role;

const WindowDialogs::Button cancelButton{QStringLiteral("Отмена"), Role::cancel};

// With nothing selected the answer is false, so a missing selection never counts as the item being
// deleted.
bool sameID(const std::optional<QString> &selected, const QString &id)
{
    return selected && CanonicalText::equal(*selected, id);
}

} // namespace

WindowDialogs::WindowDialogs(ContentView &view, Store &store) : m_view(view), m_store(store) {}

const QList<WindowDialogs::Confirmation> &WindowDialogs::confirmations()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QList<Confirmation> all{Confirmation::deletePeopleAlbum, Confirmation::deleteAlbum,
                                         Confirmation::deletePerson, Confirmation::archiveRoot};
    return all;
}

bool WindowDialogs::presented(Confirmation which) const
{
    switch (which) {
    case Confirmation::deletePeopleAlbum:
        return m_view.deletePeopleAlbum().has_value();
    case Confirmation::deleteAlbum:
        return m_view.deleteAlbum().has_value();
    case Confirmation::deletePerson:
        return m_view.deletePerson().has_value();
    case Confirmation::archiveRoot:
        return m_view.archiveRoot().has_value();
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets
    // compilers warn when a new enumerator is left unhandled.
    return false;
}

WindowDialogs::Text WindowDialogs::text(Confirmation which) const
{
    switch (which) {
    case Confirmation::deletePeopleAlbum:
        return {QStringLiteral("Удалить альбом людей?"),
                QStringLiteral("Исчезнет только альбом. Люди, их имена и фотографии сохранятся."),
                {{QStringLiteral("Удалить альбом"), Role::destructive}, cancelButton}};
    case Confirmation::deleteAlbum:
        return {QStringLiteral("Удалить альбом?"),
                QStringLiteral(
                    "Исчезнет только список фотографий альбома. Файлы, лица и другие альбомы сохранятся."),
                {{QStringLiteral("Удалить альбом"), Role::destructive}, cancelButton}};
    case Confirmation::deletePerson: {
        // A group without a name is announced with its stored, empty name; "Без имени" stands only
        // for a dialog that has lost its person.
        const auto &person = m_view.deletePerson();
        const QString name = person ? person->name : QStringLiteral("Без имени");
        return {QStringLiteral("Удалить группу человека?"),
                QStringLiteral("Группа «%1» будет удалена из списка. Лица вернутся в «Люди без имени». "
                               "Фотографии останутся на месте.")
                    .arg(name),
                {{QStringLiteral("Удалить группу"), Role::destructive}, cancelButton}};
    }
    case Confirmation::archiveRoot: {
        const auto &root = m_view.archiveRoot();
        // Only the last part of the path is shown, so a root at /home/photos is named "photos". If
        // the root is already gone, the name is empty.
        const QString name = root ? DisplayedFileName::lastComponent(root->path) : QString();
        return {QStringLiteral("Убрать папку из программы?"),
                QStringLiteral("Папка «%1» исчезнет из просмотра. Файлы на диске и разметка сохранятся. "
                               "Вернуть папку можно через шестерёнку → «Убранные папки…».")
                    .arg(name),
                {{QStringLiteral("Убрать из программы"), Role::plain}, cancelButton}};
    }
    }
    return {};
}

// Each case takes its own copy of the held item, so the ID stays usable while the view's state
// changes. If the item is gone, no command runs and the dialog is still dismissed.
void WindowDialogs::confirm(Confirmation which)
{
    ContentView::Change change(m_view);
    switch (which) {
    case Confirmation::deletePeopleAlbum:
        if (const auto album = m_view.deletePeopleAlbum()) {
            m_store.run({Command::deletePeopleAlbum, album->id});
            // The selection is cleared only when it is the deleted album; deleting another one
            // leaves the open album open.
            if (sameID(m_view.selectedPeopleAlbum(), album->id))
                m_view.setSelectedPeopleAlbum(std::nullopt);
        }
        break;
    case Confirmation::deleteAlbum:
        if (const auto album = m_view.deleteAlbum()) {
            m_store.run({Command::deleteAlbum, album->id});
            if (sameID(m_view.selectedAlbum(), album->id))
                m_view.setSelectedAlbum(std::nullopt);
        }
        break;
    case Confirmation::deletePerson:
        if (const auto person = m_view.deletePerson()) {
            m_store.run({Command::removePerson, person->id});
            if (sameID(m_view.selectedPerson(), person->id))
                m_view.setSelectedPerson(std::nullopt);
        }
        break;
    case Confirmation::archiveRoot:
        if (const auto root = m_view.archiveRoot()) {
            m_store.run({Command::archiveRoot, root->id});
            if (sameID(m_view.selectedRoot(), root->id))
                m_view.setSelectedRoot(std::nullopt);
            // Unlike the root selection above, the selected person is cleared whichever root was
            // archived.
            m_view.setSelectedPerson(std::nullopt);
        }
        break;
    }
    // Comes last because it clears the very item that the case above reads its ID from.
    dismiss(which);
}

// Sends nothing to the store, so it serves for cancelling as well as for the end of confirm().
void WindowDialogs::dismiss(Confirmation which)
{
    switch (which) {
    case Confirmation::deletePeopleAlbum:
        m_view.setDeletePeopleAlbum(std::nullopt);
        break;
    case Confirmation::deleteAlbum:
        m_view.setDeleteAlbum(std::nullopt);
        break;
    case Confirmation::deletePerson:
        m_view.setDeletePerson(std::nullopt);
        break;
    case Confirmation::archiveRoot:
        m_view.setArchiveRoot(std::nullopt);
        break;
    }
}

// While one of these views is up the error stays in the store; if it is still set when the last of
// them closes, this alert becomes due.
bool WindowDialogs::errorAlertPresented() const
{
    // These sheets, the viewer among them, show the error in an alert of their own.
    return m_store.error().has_value() && !m_view.showMergePeople() && !m_view.showDuplicates() &&
           !m_view.showStorage() && !m_view.batchMetadataDraft() && !m_view.preview();
}

WindowDialogs::Text WindowDialogs::errorAlertText() const
{
    // With no error set the message is empty, so the text can be asked for at any time.
    return {QStringLiteral("Не удалось завершить"),
            m_store.error().value_or(QString()),
            {{QStringLiteral("Понятно"), Role::plain}}};
}

void WindowDialogs::dismissErrorAlert()
{
    // Clearing the store's error is what takes the alert down, since errorAlertPresented() reads
    // it.
    m_store.setError(std::nullopt);
}

bool WindowDialogs::restoreAlertPresented() const
{
    return m_view.restorePath().has_value();
}

WindowDialogs::Text WindowDialogs::restoreAlertText() const
{
    // The cancel button comes first here, while the confirmations above list it last.
    return {QStringLiteral("Восстановить базу из резервной копии?"),
            QStringLiteral("Текущий каталог будет заменён выбранной копией. Перед восстановлением приложение "
                           "сохранит его прежнюю версию. Фотографии на дисках не изменятся."),
            {cancelButton, {QStringLiteral("Восстановить"), Role::plain}}};
}

void WindowDialogs::confirmRestore()
{
    // The path is copied and sent before the alert is dismissed, because dismissing erases it from
    // the view. Without a path no restore is started.
    if (const auto path = m_view.restorePath())
        m_store.run({Command::restore, *path});
    dismissRestoreAlert();
}

void WindowDialogs::dismissRestoreAlert()
{
    m_view.setRestorePath(std::nullopt);
}
