#include "window/PeopleSection.h"

#include "model/CanonicalText.h"
#include "model/JsonWriter.h"
#include "model/PlainTextOrder.h"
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
    const QList<Face> *faces = index.faceTables().ownerFaces().find(*id);
    const Person *found = index.people.find(*id);
    if (!faces || faces->isEmpty() || !found)
        return std::nullopt;
    return *found;
}

QString PeopleSection::peopleTitle() const
{
    if (const auto opened = person())
        return opened->name.isEmpty() ? QStringLiteral("Без имени") : opened->name;
    const QString &mode = m_view.peopleMode();
    if (mode == ContentView::suggestionsMode)
        return QStringLiteral("Подтвердить имена");
    if (mode == ContentView::ignoredMode)
        return QStringLiteral("Не распознавать");
    if (mode == ContentView::unnamedMode)
        return QStringLiteral("Люди без имени");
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
    const bool pending = showPending && m_store.index().faceTables().pending().value(id) > 0;
    m_view.setAutoPendingPerson(pending ? std::optional<QString>(id) : std::nullopt);
    m_view.setTab(ContentView::peopleTab);
    m_view.setSelectedPerson(id);
    m_view.setPeopleMode(ContentView::allMode);
    m_view.setSearch(QString());
    m_view.setExcludedFaceIDs({});
    if (pending)
        m_view.setPendingScrollRequest(m_view.pendingScrollRequest() + 1);
}

void PeopleSection::confirmGroup(const QString &personID) const
{
    QStringList owned;
    for (const Face &face : m_store.index().faceTables().ownerFaces().value(personID))
        owned.append(face.id);
    std::sort(owned.begin(), owned.end(),
              [](const QString &a, const QString &b) { return PlainTextOrder::less(a, b); });
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    QStringList unticked;
    for (const QString &id : std::as_const(owned))
        if (m_view.excludedFaceIDs().contains(id))
            unticked.append(id);
    m_store.runIDs(QStringLiteral("review"), owned, {personID, m_view.name(), jsonTextOfStrings(unticked)});
    m_view.setExcludedFaceIDs({});
}

QList<Photo> PeopleSection::slideshowPhotos() const
{
    const auto opened = person();
    if (!opened || opened->name.isEmpty() || m_view.peopleMode() == ContentView::ignoredMode)
        return {};
    const CatalogIndex &index = m_store.index();
    const QList<Face> faces = m_view.personFaceListCache().faces(
        index, opened->id, photoOrderOf(m_view.personByDate(), m_view.personAscending()));
    QList<Face> confirmed;
    std::copy_if(faces.begin(), faces.end(), std::back_inserter(confirmed),
                 [](const Face &face) { return face.confirmed != 0 && face.ignored == 0; });
    return index.photosOfFaces(confirmed);
}
