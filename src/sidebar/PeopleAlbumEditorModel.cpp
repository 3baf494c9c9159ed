/*
 * Keeps the editable state of the people-album form and turns it into one store command. The
 * ticked ids live apart from the list shown, so a search narrows available without changing what
 * gets saved. save asks saveEnabled again itself and, when refused, checks the destination against
 * the catalog.
 */
#include "sidebar/PeopleAlbumEditorModel.h"

#include "store/BackendProtocol.h"
#include "store/Store.h"

PeopleAlbumEditorModel::PeopleAlbumEditorModel(PeopleAlbumDraft draft) : m_draft(std::move(draft))
{
    // An existing album wins over people handed in: its name and members are the starting point,
    // and the draft's own people are not read.
    if (m_draft.album) {
        m_name = m_draft.album->name;
        m_selected = QSet<QString>(m_draft.album->people.cbegin(), m_draft.album->people.cend());
    } else {
        m_selected = QSet<QString>(m_draft.people.cbegin(), m_draft.people.cend());
    }
}

QString PeopleAlbumEditorModel::title() const
{
    return m_draft.album ? QStringLiteral("Изменить альбом людей") : QStringLiteral("Альбом людей");
}

void PeopleAlbumEditorModel::setTicked(const QString &personID, bool ticked)
{
    if (ticked)
        m_selected.insert(personID);
    else
        m_selected.remove(personID);
}

QList<Person> PeopleAlbumEditorModel::available(const CatalogIndex &index) const
{
    const auto &owners = index.faceTables().ownerFaces();
    QList<Person> people;
    for (const Person &person : index.namedPeople)
        if (owners.contains(person.id) &&
            (m_search.isEmpty() || person.name.contains(m_search, Qt::CaseInsensitive)))
            people.append(person);
    return people;
}

QList<PeopleAlbum> PeopleAlbumEditorModel::albums(const Catalog &catalog)
{
    return catalog.peopleAlbums.value_or(QList<PeopleAlbum>());
}

void PeopleAlbumEditorModel::catalogChanged(const Catalog &catalog)
{
    m_destination.forgetUnlessIn(albums(catalog));
}

bool PeopleAlbumEditorModel::saveEnabled(const Store &store) const
{
    return m_destination.allowsSave(albums(store.data()), m_name, store.busy());
}

bool PeopleAlbumEditorModel::save(Store &store)
{
    if (!saveEnabled(store)) {
        catalogChanged(store.data());
        return false;
    }
    // An edited album passes its own id to target, a new one an empty string.
    const auto [id, name] =
        m_destination.target(albums(store.data()), m_draft.album ? m_draft.album->id : QString(), m_name);
    const QString command = m_draft.album ? Command::replacePeopleAlbum : Command::savePeopleAlbum;
    // Coming from a set, the ids have no duplicates and no fixed order.
    store.runIDs(command, QStringList(m_selected.cbegin(), m_selected.cend()), {id, name});
    return true;
}
