/*
 * Builds a person's context menu as a list of entries whose actions run later, when one is chosen.
 * Most actions only set state on the view, such as a draft or the person to edit or delete;
 * leaving an album goes straight to the store as a command. Which entries appear depends on the
 * person's name and the selected people album.
 */
#include "window/PersonMenu.h"

#include "store/BackendProtocol.h"
#include "store/Store.h"
#include "window/ContentView.h"
#include "window/PeopleSection.h"

PersonMenu::PersonMenu(ContentView &view, Store &store, const PeopleSection &people)
    : m_view(view), m_store(store), m_people(people)
{
}

QList<ContextMenuEntry> PersonMenu::entries(const Person &person) const
{
    QList<ContextMenuEntry> entries;
    // The actions capture this pointer and copies of the data, not the PersonMenu itself, so they
    // can outlive it. The view, store and people section still have to exist when an action runs.
    ContentView *view = &m_view;
    if (!person.name.isEmpty()) {
        entries.append(ContextMenuEntry::command(QStringLiteral("Добавить в альбом людей…"), [view, person] {
            PeopleAlbumDraft draft;
            draft.people = {person.id};
            view->setPeopleAlbumDraft(draft);
        }));
    }
    if (const auto album = m_view.selectedPeopleAlbum()) {
        Store *store = &m_store;
        entries.append(
            ContextMenuEntry::command(QStringLiteral("Убрать из альбома людей"), [store, person, album] {
                store->runIDs(Command::removePeopleAlbumMembers, {person.id}, {*album});
            }));
    }
    entries.append(ContextMenuEntry::command(QStringLiteral("Переименовать…"),
                                             [view, person] { view->setEditPerson(person); }));
    const PeopleSection *people = &m_people;
    entries.append(ContextMenuEntry::command(QStringLiteral("Объединить группы…"), [view, people, person] {
        ContentView::Change change(*view);
        // Opening the person comes first, as it resets mode, search and excluded faces; the false
        // keeps it from scrolling to pending faces.
        people->goToPerson(person.id, false);
        view->setShowMergePeople(true);
    }));
    entries.append(ContextMenuEntry::divider());
    ContextMenuEntry remove = ContextMenuEntry::command(QStringLiteral("Удалить…"),
                                                        [view, person] { view->setDeletePerson(person); });
    // The flag is set before append, which stores a copy of the entry.
    remove.destructive = true;
    entries.append(remove);
    return entries;
}
