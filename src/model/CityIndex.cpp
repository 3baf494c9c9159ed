#include "model/CityIndex.h"

#include <algorithm>
#include <cmath>
#include <numbers>

CityIndex::CityIndex(QList<City> cities) : m_cities(std::move(cities))
{
    m_keys.reserve(size_t(m_cities.size()) * 2);
    for (int i = 0; i < m_cities.size(); ++i) {
        QString name = fold(m_cities[i].name);
        if (!m_cities[i].latinName.isEmpty()) {
            QString latin = fold(m_cities[i].latinName);
            if (latin != name)
                m_keys.emplace_back(std::move(latin), i);
        }
        m_keys.emplace_back(std::move(name), i);
    }
    std::sort(m_keys.begin(), m_keys.end());
}

QString CityIndex::fold(QStringView text)
{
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
    if (key.isEmpty())
        return {};
    auto it = std::lower_bound(m_keys.cbegin(), m_keys.cend(), key,
                               [](const auto &entry, const QString &k) { return entry.first < k; });
    QList<int> found;
    for (; it != m_keys.cend() && it->first.startsWith(key); ++it)
        found.append(it->second);
    // A city whose Russian and Latin names both begin so is found once.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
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

std::optional<City> CityIndex::nearest(GeoCoordinate point) const
{
    // Great-circle distance by the haversine; the index is small enough to scan.
    const auto radians = [](double degrees) { return degrees * std::numbers::pi / 180; };
    std::optional<City> best;
    double bestDistance = 0;
    for (const City &city : m_cities) {
        const double dLat = radians(city.coordinate.latitude - point.latitude);
        const double dLon = radians(city.coordinate.longitude - point.longitude);
        const double a = std::pow(std::sin(dLat / 2), 2) + std::cos(radians(point.latitude)) *
                                                               std::cos(radians(city.coordinate.latitude)) *
                                                               std::pow(std::sin(dLon / 2), 2);
        if (!best || a < bestDistance) {
            best = city;
            bestDistance = a;
        }
    }
    return best;
}
