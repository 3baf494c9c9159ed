#include "model/PhotoSearchTexts.h"

#include "model/ParallelTasks.h"
#include "model/PhotoTextSearch.h"

#include <QStringMatcher>
#include <algorithm>

namespace {

// The place texts of two location lists are the same to the last code unit, so are the tables made
// of them.
bool samePlaceTexts(const std::optional<QList<PhotoLocation>> &a,
                    const std::optional<QList<PhotoLocation>> &b)
{
    if (!a || !b || a->size() != b->size())
        return false;
    if (a->isSharedWith(*b))
        return true;
    return ParallelTasks::allOf(a->size(), [&](int, qsizetype i) {
        const PhotoLocation &x = (*a)[i];
        const PhotoLocation &y = (*b)[i];
        return x.photo == y.photo && x.country() == y.country() && x.region() == y.region() &&
               x.city() == y.city() && x.location.place == y.location.place;
    });
}

} // namespace

PhotoSearchTexts::PhotoSearchTexts(const QList<Photo> &photos,
                                   const std::optional<QList<PhotoLocation>> &locations,
                                   const PhotoSearchTexts *previous, bool samePhotos)
    : m_locations(locations)
{
    joinPlaceTexts(locations, previous);
    if (previous && samePhotos && previous->m_placeTexts == m_placeTexts) {
        m_texts = previous->m_texts;
        m_starts = previous->m_starts;
        m_ids = previous->m_ids;
        return;
    }
    layOut(photos);
}

PhotoSearchTexts::PhotoSearchTexts(const QList<Photo> &photos,
                                   const std::optional<QList<PhotoLocation>> &locations,
                                   const PhotoSearchTexts &previous,
                                   const std::vector<qsizetype> &changedPlaces)
    : m_locations(locations)
{
    joinPlaceTexts(locations, &previous);
    if (!(previous.m_placeTexts == m_placeTexts) || previous.m_ids.size() != photos.size()) {
        layOut(photos);
        return;
    }
    m_ids = previous.m_ids;
    m_starts = previous.m_starts;
    // The texts stand in list order: the changed ones are spliced in, the others moved along.
    QString joined;
    qsizetype copiedTo = 0;
    qsizetype shift = 0;
    qsizetype next = 0;
    for (const qsizetype place : changedPlaces) {
        const QString text = textOf(photos[place], joined);
        const qsizetype start = previous.m_starts[place];
        const qsizetype end = previous.m_starts[place + 1];
        m_texts.append(QStringView(previous.m_texts).sliced(copiedTo, start - copiedTo));
        m_texts.append(text).append(QChar(0));
        copiedTo = end;
        for (; next <= place; ++next)
            m_starts[next] += shift;
        shift += text.size() + 1 - (end - start);
    }
    m_texts.append(QStringView(previous.m_texts).sliced(copiedTo));
    for (; next < m_starts.size(); ++next)
        m_starts[next] += shift;
}

QString PhotoSearchTexts::textOf(const Photo &photo, QString &joined) const
{
    const QString *place = m_placeTexts.find(photo.id);
    joined.resize(0);
    joined.append(photo.rel).append(u'\n');
    if (photo.searchText)
        joined.append(*photo.searchText);
    joined.append(u'\n');
    if (place)
        joined.append(*place);
    return PhotoTextSearch::normalized(joined);
}

void PhotoSearchTexts::joinPlaceTexts(const std::optional<QList<PhotoLocation>> &locations,
                                      const PhotoSearchTexts *previous)
{
    if (previous && samePlaceTexts(previous->m_locations, locations)) {
        m_placeTexts = previous->m_placeTexts;
    } else if (locations) {
        for (const PhotoLocation &entry : *locations) {
            // Names derived from the point are searched as shown.
            const QString &country = entry.country(), &region = entry.region(), &city = entry.city();
            const QString &place = entry.location.place;
            // A record of a photo read and found without a place (most of an archive's) adds nothing to
            // search through, and no text is kept for it; the photo's last record decides, as before.
            if (country.isEmpty() && region.isEmpty() && city.isEmpty() && place.isEmpty())
                m_placeTexts.remove(entry.photo);
            else
                m_placeTexts.insert(entry.photo, country + u'\n' + region + u'\n' + city + u'\n' + place);
        }
    }
}

void PhotoSearchTexts::layOut(const QList<Photo> &photos)
{
    const qsizetype count = photos.size();
    const int parts = ParallelTasks::partsFor(count);
    QList<QString> texts(count);
    ParallelTasks::forEachPart(parts, [&](int part) {
        const auto [first, second] = ParallelTasks::piece(count, parts, part);
        QString joined;
        for (qsizetype i = first; i < second; ++i)
            texts[i] = textOf(photos[i], joined);
    });
    // Of a repeated id the last text counts.
    IdMap<qsizetype> lastOf;
    lastOf.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        lastOf.insert(photos[i].id, i);

    // Laid out in list order, unless a repeated id made a later text replace an earlier one.
    const bool unique = lastOf.size() == count;
    qsizetype length = 0;
    for (const qsizetype i : lastOf)
        length += texts[i].size() + 1;
    m_texts.reserve(length);
    m_starts.reserve(lastOf.size() + 1);
    m_ids.reserve(lastOf.size());
    const auto append = [this](const QString &id, const QString &text) {
        m_starts.append(m_texts.size());
        m_ids.append(id);
        m_texts.append(text).append(QChar(0));
    };
    if (unique) {
        for (qsizetype i = 0; i < count; ++i)
            append(CanonicalText::key(photos[i].id), texts[i]);
    } else {
        for (auto it = lastOf.begin(); it != lastOf.end(); ++it)
            append(it.key(), texts[it.value()]);
    }
    m_starts.append(m_texts.size());
}

IdMap<QString> PhotoSearchTexts::byPhoto() const
{
    IdMap<QString> texts;
    texts.reserve(m_ids.size());
    for (qsizetype i = 0; i < m_ids.size(); ++i)
        texts.insert(m_ids[i], m_texts.sliced(m_starts[i], m_starts[i + 1] - m_starts[i] - 1));
    return texts;
}

template <typename Found> void PhotoSearchTexts::forEachTextMatching(const QString &needle, Found found) const
{
    const QStringMatcher matcher(needle, Qt::CaseSensitive);
    qsizetype from = 0;
    while (from < m_texts.size()) {
        const qsizetype at = matcher.indexIn(m_texts, from);
        if (at < 0)
            break;
        const qsizetype text = std::upper_bound(m_starts.begin(), m_starts.end(), at) - m_starts.begin() - 1;
        const qsizetype end = m_starts[text + 1] - 1;
        if (at + needle.size() <= end) {
            found(text);
            from = end + 1;
        } else {
            // The match runs into the next text: look again from the next position.
            from = at + 1;
        }
    }
}

IdSet PhotoSearchTexts::photosMatching(const QString &needle) const
{
    IdSet found;
    forEachTextMatching(needle, [&](qsizetype text) { found.insert(m_ids[text]); });
    return found;
}

std::vector<qsizetype> PhotoSearchTexts::placesMatching(const QString &needle) const
{
    // With unique ids the texts are laid out in list order, so a text's number is its photo's place.
    std::vector<qsizetype> places;
    forEachTextMatching(needle, [&](qsizetype text) { places.push_back(text); });
    return places;
}
