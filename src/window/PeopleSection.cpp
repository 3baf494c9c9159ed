/*
 * Derives what the People section shows from the view's state and the store's index, and turns the
 * user's answers about faces into store commands. The selected person, mode, people album and
 * search text live in the view, so the methods are const and read them afresh on each call.
 * Navigation methods write that state inside a ContentView::Change, closing the inline viewer
 * before they switch tabs. Confirming and rejecting collect a person's face ids from the index's
 * owner table and send them with runIDs.
 */
#include "window/PeopleSection.h"

#include "model/CanonicalText.h"
#include "model/JsonWriter.h"
#include "model/PhotoTextSearch.h"
#include "model/PlainTextOrder.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"
#include "window/ContentView.h"
#include "window/PhotosSection.h"

#include <algorithm>
#include <iterator>

PeopleSection::PeopleSection(ContentView &view, Store &store, const PhotosSection &photos)
    : m_view(view), m_store(store), m_photos(photos)
{
}

std::optional<Person> PeopleSection::person() const
{
    const auto &id = m_view.selectedPerson();
    if (!id)
        return std::nullopt;
    const CatalogIndex &index = m_store.index();
    const Person *found = index.people.find(*id);
    // A person known to the index but without faces counts as not opened, so the title, the hint
    // and the slideshow treat a stale selection like no selection.
    if (index.faceTables().ownerFaces().count(*id) == 0 || !found)
        return std::nullopt;
    return *found;
}

QString PeopleSection::peopleTitle() const
{
    // The opened person wins over the mode, so a group opened from the unnamed list is titled as a
    // person and not as the list.
    if (const auto opened = person())
        return opened->name.isEmpty() ? QStringLiteral("Без имени") : opened->name;
    const QString &mode = m_view.peopleMode();
    if (mode == ContentView::suggestionsMode)
        return QStringLiteral("Подтвердить имена");
    if (mode == ContentView::ignoredMode)
        return QStringLiteral("Не распознавать");
    if (mode == ContentView::unnamedMode)
        return QStringLiteral("Люди без имени");
    // An album id that matches no album falls through to the section's general title.
    if (const auto &albumID = m_view.selectedPeopleAlbum(); albumID && m_store.data().peopleAlbums)
        for (const PeopleAlbum &album : *m_store.data().peopleAlbums)
            if (CanonicalText::equal(album.id, *albumID))
                return album.name;
    return QStringLiteral("Люди");
}

QString PeopleSection::peopleInstructions() const
{
    const bool opened = person().has_value();
    const QString &mode = m_view.peopleMode();
    if (!opened && mode == ContentView::allMode)
        return QStringLiteral("Нажми на человека, чтобы открыть его фотографии.");
    // The suggestions and ignored hints apply with or without an opened person, while those for
    // the "all" and unnamed modes need the list itself. A person opened in either of these two
    // modes therefore gets the last hint, about ticking faces.
    if (mode == ContentView::suggestionsMode)
        return QStringLiteral("Программа предполагает имя. Подтверди или отклони каждый вариант.");
    if (mode == ContentView::ignoredMode)
        return QStringLiteral("Эти лица скрыты из групп и не участвуют в подборе совпадений");
    if (!opened && mode == ContentView::unnamedMode)
        return QStringLiteral("Одно лицо — подпиши здесь. Два и больше — открой группу и проверь лица.");
    return QStringLiteral("Сними галочки с лишних лиц. Выбери имя и подтверди отмеченные.");
}

void PeopleSection::showPeopleList() const
{
    ContentView::Change change(m_view);
    // The viewer is closed while the old tab is still set. After setTab(peopleTab), closing a
    // viewer opened in Photos would take the People branch of closeInlinePreview and drop the
    // selected photo and the inspector too.
    m_photos.closeInlinePreview();
    m_view.setTab(ContentView::peopleTab);
    m_view.setPeopleMode(ContentView::allMode);
    m_view.setSelectedPerson(std::nullopt);
    m_view.setSelectedPeopleAlbum(std::nullopt);
    m_view.setSearch(QString());
}

void PeopleSection::goToPerson(const QString &id, bool showPending) const
{
    ContentView::Change change(m_view);
    m_photos.closeInlinePreview();
    m_view.setShowInspector(false);
    m_view.setSelectedPhotoID(std::nullopt);
    // The caller's wish counts only if the person has pending faces: with showPending true and a
    // count of 0, the automatic target is cleared and no scroll is requested.
    const bool pending = showPending && m_store.index().faceTables().pending().value(id) > 0;
    m_view.setAutoPendingPerson(pending ? std::optional<QString>(id) : std::nullopt);
    m_view.setTab(ContentView::peopleTab);
    m_view.setSelectedPerson(id);
    m_view.setPeopleMode(ContentView::allMode);
    m_view.setSearch(QString());
    m_view.setExcludedFaceIDs({});
    // A counter and not a flag, so asking again for the same person is still a change: 3 becomes
    // 4.
    if (pending)
        m_view.setPendingScrollRequest(m_view.pendingScrollRequest() + 1);
}

bool PeopleSection::canConfirmGroup() const
{
    return !m_store.busy() && !m_view.name().trimmed().isEmpty();
}

void PeopleSection::confirmGroup(const QString &personID) const
{
    // Return in the heading's field reaches here as well as the button, so the button's rule is kept
    // here too: a blank name or a busy store sends nothing.
    if (!canConfirmGroup())
        return;
    QStringList owned;
    for (const Face &face : m_store.index().faceTables().ownerFaces().value(personID))
        owned.append(face.id);
    // Sorting comes first because std::unique drops only neighbouring duplicates: b, a, b is
    // sorted to a, b, b and then cut to a, b.
    std::sort(owned.begin(), owned.end(),
              [](const QString &a, const QString &b) { return PlainTextOrder::less(a, b); });
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    QStringList unticked;
    // The excluded set may hold faces of other people, so only this person's are sent. With owned
    // a, b, c and excluded b, x, the unticked list is just b.
    for (const QString &id : std::as_const(owned))
        if (m_view.excludedFaceIDs().contains(id))
            unticked.append(id);
    // The user's unticked faces stay when nothing could be sent.
    if (m_store.runIDs(Command::review, owned, {personID, m_view.name(), jsonTextOfStrings(unticked)}))
        m_view.setExcludedFaceIDs({});
}

void PeopleSection::rejectPending(const QString &personID) const
{
    QStringList pending;
    for (const Face &face : m_store.index().faceTables().ownerFaces().value(personID))
        if (face.confirmed == 0)
            pending.append(face.id);
    // With nothing awaiting an answer no command is sent and the ticks stay untouched.
    if (pending.isEmpty())
        return;
    m_store.runIDs(Command::rejectGroupPending, pending, {personID});
    QSet<QString> excluded = m_view.excludedFaceIDs();
    // Only the faces just rejected leave the excluded set, and the user's unticked confirmed faces
    // stay. Excluded a, b with pending b, c leaves a.
    for (const QString &id : std::as_const(pending))
        excluded.remove(id);
    m_view.setExcludedFaceIDs(excluded);
}

QList<Person> PeopleSection::shownPeople() const
{
    const CatalogIndex &index = m_store.index();
    const FaceGroups &owners = index.faceTables().ownerFaces();
    const QString &mode = m_view.peopleMode();
    QList<Person> people;
    if (mode == ContentView::unnamedMode) {
        for (const Person &person : index.activePeople)
            if (person.name.isEmpty())
                people.append(person);
    } else {
        // Every mode except the unnamed one starts here, the ignored mode included. Named people
        // without faces are dropped, in line with person(), which would not open them.
        for (const Person &person : index.namedPeople)
            if (owners.contains(person.id))
                people.append(person);
    }
    // The album narrows the list only in the "all" mode. If the selected id matches no album, the
    // loop ends without removing anyone and the full list stays.
    if (mode == ContentView::allMode && m_view.selectedPeopleAlbum() && m_store.data().peopleAlbums) {
        for (const PeopleAlbum &album : *m_store.data().peopleAlbums) {
            if (!CanonicalText::equal(album.id, *m_view.selectedPeopleAlbum()))
                continue;
            const IdSet members = IdSet::of(album.people);
            people.removeIf([&](const Person &person) { return !members.contains(person.id); });
            break;
        }
    }
    if (mode == ContentView::suggestionsMode) {
        const IdMap<qint64> &pending = index.faceTables().pending();
        people.removeIf([&](const Person &person) { return pending.value(person.id) <= 0; });
    }
    if (!m_view.search().isEmpty()) {
        // The search text and the names go through the same normalization, so they are compared in
        // one form. Text that normalizes to nothing is contained in every name and so removes
        // nobody.
        const QString needle = PhotoTextSearch::normalized(m_view.search());
        static const QString unnamed = PhotoTextSearch::normalized(QStringLiteral("Без имени"));
        people.removeIf([&](const Person &person) {
            if (PhotoTextSearch::normalized(person.name).contains(needle))
                return false;
            // Unnamed groups are found by the label shown in place of a name: typing part of it,
            // such as "имени", keeps them. A named person is matched by the name alone.
            return !(person.name.isEmpty() && unnamed.contains(needle));
        });
    }
    return people;
}

QList<Face> PeopleSection::faces(const QString &personID) const
{
    return m_store.index().faceTables().ownerFaces().value(personID).toList();
}

qint64 PeopleSection::pending(const QString &personID) const
{
    return m_store.index().faceTables().pending().value(personID);
}

std::optional<Face> PeopleSection::portrait(const Person &person, const QList<Face> &faces)
{
    if (faces.isEmpty())
        return std::nullopt;
    if (person.portraitFace)
        for (const Face &face : faces)
            if (face.confirmed == 1 && CanonicalText::equal(face.id, *person.portraitFace))
                return face;
    return faces.first();
}

void PeopleSection::openUnnamedPerson(const QString &id) const
{
    ContentView::Change change(m_view);
    // The position is worked out before the search is cleared below, because shownPeople filters
    // by the search text. Taken later, the ids would be those of the full list and not of the list
    // the user clicked in.
    if (m_view.peopleMode() == ContentView::unnamedMode) {
        QList<QString> ids;
        for (const Person &person : shownPeople())
            ids.append(person.id);
        m_view.setUnnamedReturnPosition(PeopleListReturnPosition::make(id, ids));
    }
    m_view.setSelectedPerson(id);
    m_view.setSearch(QString());
}

void PeopleSection::openFace(const Face &face) const
{
    const Photo *photo = m_store.index().photos.find(face.photo);
    if (!photo)
        return;
    const bool inIgnored =
        m_view.tab() == ContentView::peopleTab && m_view.peopleMode() == ContentView::ignoredMode;
    // The id list is asked for only in the Photos section. A photo hidden there by a filter is not
    // in it and opens in the viewer sheet, as there is no place for it in the grid.
    const bool inGrid =
        m_view.tab() == ContentView::photosTab && m_photos.shownPhotoIDs().contains(photo->id);
    if (inIgnored || inGrid)
        m_photos.openInlinePreview(*photo, face.id);
    else
        m_view.setPreview(PhotoSelection{.photo = *photo, .faceID = face.id});
}

void PeopleSection::openPersonPhoto(const Face &face) const
{
    if (const Photo *photo = m_store.index().photos.find(face.photo))
        m_photos.openInlinePreview(*photo);
}

QList<Photo> PeopleSection::slideshowPhotos() const
{
    const auto opened = person();
    // Without these checks an unnamed group or the ignored faces would start a slideshow. The
    // dispatcher takes the empty list as a reason not to open one.
    if (!opened || opened->name.isEmpty() || m_view.peopleMode() == ContentView::ignoredMode)
        return {};
    const CatalogIndex &index = m_store.index();
    const QList<Face> faces = m_view.shares().personFaceListCache.faces(
        index, opened->id, photoOrderOf(m_view.personByDate(), m_view.personAscending()));
    QList<Face> confirmed;
    // Faces are filtered before they are turned into photos, so a photo on which the person is
    // only proposed, or whose face is ignored, does not get in through that face.
    std::copy_if(faces.begin(), faces.end(), std::back_inserter(confirmed),
                 [](const Face &face) { return face.confirmed != 0 && face.ignored == 0; });
    return index.photosOfFaces(confirmed);
}
