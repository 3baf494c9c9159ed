/*
 * Finds cities by name through a sorted vector of folded names, each paired with the city's
 * position in m_cities. The constructor fills and sorts that vector, and the lookups only read it.
 * Both lookups fold their input just as the keys were folded, then search by halves: `search`
 * takes the run of keys beginning with the fragment, `named` the run equal to the name. They then
 * rank the cities found by country, and by population or distance.
 */
#include "model/CityIndex.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The index's keys and a looked-up key, compared alike.
const QString &keyOf(const std::pair<QString, int> &entry)
{
    return entry.first;
}
const QString &keyOf(const QString &key)
{
    return key;
}

} // namespace

CityIndex::CityIndex(QList<City> cities) : m_cities(std::move(cities))
{
    // Two keys per city is the most the loop can add, so the vector does not grow again.
    m_keys.reserve(size_t(m_cities.size()) * 2);
    for (int i = 0; i < m_cities.size(); ++i) {
        QString name = fold(m_cities[i].name);
        if (!m_cities[i].latinName.isEmpty()) {
            QString latin = fold(m_cities[i].latinName);
            // Names that fold alike get one key: "Orléans" and "Orleans" both become "orleans".
            if (latin != name)
                m_keys.emplace_back(std::move(latin), i);
        }
        m_keys.emplace_back(std::move(name), i);
    }
    // Pairs sort by name, then by city position. Both lookups rely on this order.
    std::sort(m_keys.begin(), m_keys.end());
}

QString CityIndex::fold(QStringView text)
{
    // Decomposing comes first, since "é" is a single letter until it is split into "e" and a mark
    // that can be dropped. "й" splits the same way and becomes "и".
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        folded.append(c);
    }
    return folded.toLower();
}

QList<City> CityIndex::search(QStringView fragment, const QString &country, qsizetype limit) const
{
    const QString key = fold(fragment.trimmed());
    // Every key begins with the empty string, so a blank fragment would otherwise return cities
    // that match nothing typed.
    if (key.isEmpty())
        return {};
    // Keys sharing a beginning stand next to each other, so the matches start here and end at the
    // first key without it.
    auto it = std::lower_bound(m_keys.cbegin(), m_keys.cend(), key,
                               [](const auto &entry, const QString &k) { return entry.first < k; });
    QList<int> found;
    for (; it != m_keys.cend() && it->first.startsWith(key); ++it)
        found.append(it->second);
    // A city whose Russian and Latin names both begin so is found once.
    std::sort(found.begin(), found.end());
    // std::unique drops only neighbouring repeats, hence the sort by position just before.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    // The position settles equal populations, which keeps the order the same from call to call.
    std::sort(found.begin(), found.end(), [&](int a, int b) {
        const bool inA = !country.isEmpty() && m_cities[a].country == country;
        const bool inB = !country.isEmpty() && m_cities[b].country == country;
        if (inA != inB)
            return inA;
        if (m_cities[a].population != m_cities[b].population)
            return m_cities[a].population > m_cities[b].population;
        return a < b;
    });
    QList<City> out;
    for (int i = 0; i < found.size() && i < limit; ++i)
        out.append(m_cities[found[i]]);
    return out;
}

std::optional<City> CityIndex::named(QStringView name, const QString &country, GeoCoordinate near) const
{
    const QString key = fold(name.trimmed());
    if (key.isEmpty())
        return std::nullopt;
    // equal_range puts the key on either side of the comparison, which is why keyOf takes both an
    // entry and a plain string.
    const auto [first, last] =
        std::equal_range(m_keys.cbegin(), m_keys.cend(), key,
                         [](const auto &a, const auto &b) { return keyOf(a) < keyOf(b); });
    // Great-circle distance by the haversine, compared as its inner term.
    const auto radians = [](double degrees) { return degrees * std::numbers::pi / 180; };
    const auto apart = [&](const City &city) {
        const double dLat = radians(city.coordinate.latitude - near.latitude);
        // The difference may pass 180 degrees: 179 against -179 gives 358, whose squared
        // half-angle sine equals that of 2.
        const double dLon = radians(city.coordinate.longitude - near.longitude);
        return std::pow(std::sin(dLat / 2), 2) + std::cos(radians(near.latitude)) *
                                                     std::cos(radians(city.coordinate.latitude)) *
                                                     std::pow(std::sin(dLon / 2), 2);
    };
    const City *best = nullptr;
    bool bestInCountry = false;
    double bestApart = 0;
    for (auto it = first; it != last; ++it) {
        const City &city = m_cities[it->second];
        const bool inCountry = !country.isEmpty() && city.country == country;
        const double distance = apart(city);
        // Country outranks distance, so a far namesake in `country` beats a near one abroad. With
        // an empty country distance alone decides.
        if (!best || inCountry > bestInCountry || (inCountry == bestInCountry && distance < bestApart)) {
            best = &city;
            bestInCountry = inCountry;
            bestApart = distance;
        }
    }
    return best ? std::optional<City>(*best) : std::nullopt;
}
