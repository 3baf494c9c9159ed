/*
 * Decides the heading panel's content from the current window state and store, without changing
 * either. `make` starts from a default HeadingContent, lets one of two helpers fill the rows for
 * the open section, then adds the suggestions banner and the folder status common to both. Rows
 * that do not apply keep their defaults, hidden or without a value, so nothing carries over from
 * an earlier call.
 */
#include "window/HeadingRules.h"

#include "model/CanonicalText.h"
#include "model/CountText.h"
#include "model/PlainTextOrder.h"
#include "store/Store.h"
#include "store/SyncPreferences.h"
#include "window/ContentView.h"
#include "window/PeopleSection.h"
#include "window/PhotosSection.h"

#include <algorithm>

namespace {

void makePeopleRows(HeadingContent &content, const ContentView &view, const Store &store,
                    const PeopleSection &people)
{
    const CatalogIndex &index = store.index();
    const bool ignored = view.peopleMode() == ContentView::ignoredMode;
    const auto person = people.person();
    content.title = people.peopleTitle();
    content.hint = people.peopleInstructions();
    // Merging needs at least two active people and an idle store.
    content.mergeEnabled = !store.busy() && index.activePeople.size() >= 2;
    content.showsTitleMerge = !ignored && !person;
    // The naming and sort rows belong to an opened person outside the ignored mode; otherwise
    // their fields stay at the defaults.
    if (ignored || !person)
        return;
    const FaceGroup owned = index.faceTables().ownerFaces().value(person->id);
    qint64 ticked = 0;
    qint64 waiting = 0;
    // The two counts are independent, so one face can be in both. Of five faces with three
    // excluded and one unconfirmed, the text reads 2 of 5 and the jump title shows 1.
    for (const Face &face : owned) {
        if (!view.excludedFaceIDs().contains(face.id))
            ++ticked;
        if (face.confirmed == 0)
            ++waiting;
    }
    content.showsNamingRow = true;
    // The same rule as the button of the review header and Return in the field: the backend names
    // nobody with a blank name, so the button would do nothing.
    content.confirmEnabled = people.canConfirmGroup();
    content.tickedText = QStringLiteral("Отмечено: %1 из %2").arg(ticked).arg(owned.size());
    // An unnamed person gets neither the sort row nor the jump title, even with faces waiting.
    if (person->name.isEmpty())
        return;
    content.showsPersonSortRow = true;
    if (waiting > 0)
        content.pendingJumpTitle = QStringLiteral("К подтверждению: %1 ↓").arg(waiting);
}

void makePhotosRows(HeadingContent &content, const ContentView &view, const Store &store,
                    const PhotosSection &photos)
{
    const qsizetype shown = photos.shownPhotoIDs().size();
    content.title = photos.photoTitle();
    content.hint = countText(shown, Nouns::photos) + HeadingRules::photosHintSuffix;
    const auto &joint = view.jointPeople();
    content.jointPeopleTitle = QStringLiteral("Совместные фото");
    if (!joint.isEmpty())
        content.jointPeopleTitle += QStringLiteral(" · ") + QString::number(joint.size());
    content.yearsTitle = view.showYears() ? QStringLiteral("Скрыть годы") : QStringLiteral("По годам");
    if (const auto &place = view.placeFilter())
        content.placeTitle = place->title;
    if (!joint.isEmpty()) {
        QStringList names;
        // An id the index does not hold adds no name to the list.
        for (const QString &id : joint)
            if (const Person *person = store.index().people.find(id))
                names.append(person->name);
        // Sorting by canonical key makes the order depend on the names alone, not on the order in
        // which the ids were held.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return PlainTextOrder::less(CanonicalText::key(a), CanonicalText::key(b));
        });
        content.jointPeopleNames = QStringLiteral("На фото все: ") + names.join(QStringLiteral(", "));
    }
    content.showsYearStrip = view.showYears();
    // The reset control stands in for the year strip: it appears only while a year is chosen and
    // the strip is hidden.
    content.showsResetYear = view.selectedYear().has_value() && !view.showYears();
    const qsizetype checked = view.checkedPhotos().size();
    content.selectionTitle = QStringLiteral("Отмечено: ") + QString::number(checked);
    content.selectAllEnabled = shown > 0;
    content.showsCheckedActions = checked > 0;
    content.toAlbumEnabled = !store.busy();
    content.inAlbum = view.selectedAlbum().has_value();
    // Both conditions are needed, since without an open album there is nothing to remove the
    // checked photos from.
    content.showsRemoveFromAlbum = checked > 0 && content.inAlbum;
    content.removeFromAlbumEnabled = !store.busy();
}

} // namespace

HeadingContent HeadingRules::make(const ContentView &view, const Store &store, const PhotosSection &photos,
                                  const PeopleSection &people)
{
    HeadingContent content;
    // Any tab other than Photos gets the People rows.
    content.photosSection = view.tab() == ContentView::photosTab;
    if (content.photosSection)
        makePhotosRows(content, view, store, photos);
    else
        makePeopleRows(content, view, store, people);

    const qsizetype suggested = store.index().faceTables().suggestedFaces().size();
    // The mode alone is not enough, because it is kept apart from the tab; the banner is hidden
    // only while the suggestions are really on screen.
    const bool reviewingSuggestions =
        view.tab() == ContentView::peopleTab && view.peopleMode() == ContentView::suggestionsMode;
    if (suggested > 0 && !reviewingSuggestions)
        content.suggestionsBanner = QStringLiteral("Есть предложения имён: %1").arg(suggested);

    content.showsStatusPanel = !store.data().roots.isEmpty();
    content.showsSpinner = store.syncing();
    // A suggestion refresh is named only while the store is syncing; otherwise the text sums up
    // the folder-check preferences.
    if (store.syncing())
        content.statusText = store.refreshingSuggestions() ? QStringLiteral("Подбор совпадений в фоне…")
                                                           : QStringLiteral("Синхронизация…");
    else
        content.statusText = QStringLiteral("Проверка папок: ") + store.syncPreferences().summary();
    content.checkChangesEnabled = !store.busy() && !store.syncing();
    if (const qint64 items = itemsToCheck(store); items >= 1)
        content.checkLinksTitle = QStringLiteral("Проверить связи: %1").arg(items);
    return content;
}

qint64 HeadingRules::itemsToCheck(const Store &store)
{
    // An absent list of missing photos counts as zero, and so does an unset review mark below. Two
    // missing and three marked photos give 5, while a total of 0 leaves the link-check title
    // unset.
    qint64 items = store.data().missingPhotos ? store.data().missingPhotos->size() : 0;
    for (const Photo &photo : store.data().photos)
        if (photo.needsReview.value_or(false))
            ++items;
    return items;
}
