/*
 * Presents an open person's faces to the card list as one flat, indexed sequence. reload rebuilds
 * that sequence from the catalog index, and the other methods only read positions in it, so an
 * index holds good until the next reload. The header is an empty slot in m_items whose position is
 * also kept in m_header; the two must change together. Answers given on a card or in its menu go
 * out through PeopleDecisions.
 */
#include "people/PersonFacesSource.h"

#include "people/FaceCardRules.h"
#include "people/PendingHeaderRules.h"
#include "store/Store.h"
#include "window/MainWindowController.h"

PersonFacesSource::PersonFacesSource(MainWindowController &window, PeopleDecisions &decisions)
    : m_window(window), m_decisions(decisions)
{
}

void PersonFacesSource::reload(const Person &person)
{
    ContentView &view = m_window.view();
    // This must come before m_person is overwritten below: the comparison needs the person shown
    // until now.
    if (person.id != m_person.id)
        forgetTypedTexts();
    // A face ticked again drops the name typed for it: unticked anew, its field starts empty.
    const QSet<QString> &unticked = view.excludedFaceIDs();
    forgetTypedTexts([&unticked](const QString &face) { return !unticked.contains(face); });
    m_person = person;
    const CatalogIndex &index = m_window.store().index();
    const PhotoOrder order = photoOrderOf(view.personByDate(), view.personAscending());
    m_items.clear();
    m_header.reset();
    const QList<Face> confirmed = view.shares().personFaceListCache.faces(index, person.id, order, 1);
    const QList<Face> pending = view.shares().personFaceListCache.faces(index, person.id, order, 0);
    m_items.reserve(confirmed.size() + pending.size() + 1);
    for (const Face &face : confirmed)
        m_items.append(face);
    m_pendingCount = pending.size();
    if (PendingHeaderRules::shown(person, m_window.people().faces(person.id))) {
        // The size before the append is the header's own index. With 3 confirmed and 2 pending
        // faces the header sits at 3, the pending faces at 4 and 5, and count() is 6.
        m_header = m_items.size();
        m_items.append(std::nullopt);
    }
    for (const Face &face : pending)
        m_items.append(face);
}

std::optional<Face> PersonFacesSource::faceAt(qsizetype index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : std::nullopt;
}

CardContent PersonFacesSource::content(qsizetype index, double width) const
{
    const ContentView &view = m_window.view();
    Store &store = m_window.store();
    // An empty m_header equals no index, so without a header each item takes the face branch. The
    // index must lie within the list, since the slot is dereferenced below.
    if (index == m_header)
        return PendingHeaderRules::content(m_pendingCount, store.busy(), view.name(), width);
    const Face &face = *m_items[index];
    return FaceCardRules::content(
        FaceCardRules::state(face, m_person, store, view.excludedFaceIDs().contains(face.id)), width,
        view.size());
}

QString PersonFacesSource::fieldOwner(qsizetype index) const
{
    return index == m_header ? key(index) : m_items[index]->id;
}

QString PersonFacesSource::key(qsizetype index) const
{
    if (index == m_header)
        return QStringLiteral("pending-faces");
    const Face &face = *m_items[index];
    // An unticked face's name field lives as long as the face stays unticked.
    const bool unticked = m_window.view().excludedFaceIDs().contains(face.id);
    return FaceCardRules::identity(face) + (unticked ? QStringLiteral(":unticked") : QString());
}

void PersonFacesSource::activate(qsizetype index, CardAction action, const QString &fieldText)
{
    if (index < 0 || index >= m_items.size())
        return;
    // The header has no face, so its actions are performed with a default Face and must rely on
    // the person alone.
    m_decisions.perform(action, m_person, m_items[index].value_or(Face{}), fieldText);
}

QList<ContextMenuEntry> PersonFacesSource::menu(qsizetype index) const
{
    if (index < 0 || index >= m_items.size() || !m_items[index])
        return {};
    QList<ContextMenuEntry> entries;
    const Face face = *m_items[index];
    // Each command holds its own copies of the person and face, so an open menu still acts on the
    // face it was opened for after a reload. The decisions object is held by pointer and must
    // outlive the menu.
    for (const CardMenuEntry &entry : FaceCardRules::menu(face, m_person, m_window.store().busy()))
        entries.append(ContextMenuEntry::command(
            entry.title,
            [decisions = &m_decisions, action = entry.action, person = m_person, face] {
                decisions->perform(action, person, face);
            },
            entry.enabled));
    return entries;
}
