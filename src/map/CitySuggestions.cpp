/*
 * Turns typed text into settlement proposals and a picked proposal into a ShootingLocation. The
 * gazetteer builds its index on the thread pool and installs it on the application's thread, then
 * emits loaded. A query stores its text and country before run searches; if the index is not there
 * yet, a waiting flag makes loaded run the latest query. Listeners read results and error after
 * each changed signal.
 */
#include "map/CitySuggestions.h"

#include "map/GeonamesCities.h"
#include "model/GraphemeClusters.h"
#include "model/JoinedTexts.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

// Created once and never deleted, so references to it stay valid until the process ends.
CityGazetteer &CityGazetteer::shared()
{
    static CityGazetteer *gazetteer = [] {
        auto *made = new CityGazetteer;
        made->startLoading();
        return made;
    }();
    return *gazetteer;
}

CityGazetteer::CityGazetteer(QList<City> cities, QObject *parent)
    : QObject(parent), m_index(std::make_shared<const CityIndex>(std::move(cities)))
{
}

void CityGazetteer::startLoading()
{
    QPointer<CityGazetteer> self(this);
    QThreadPool::globalInstance()->start([self] {
        auto index = std::make_shared<const CityIndex>(GeonamesCities::load());
        // Loading can outlast the application object, and then there is nothing to post the index
        // to.
        if (!QCoreApplication::instance())
            return;
        // Queued to the application's thread, so m_index is replaced there and not under a reader
        // on that thread; self is likewise tested only there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, index] {
                if (!self)
                    return;
                // Set before the signal, because listeners search the index as soon as loaded
                // reaches them.
                self->m_index = index;
                Q_EMIT self->loaded();
            },
            Qt::QueuedConnection);
    });
}

CitySuggestions::CitySuggestions(CityGazetteer &gazetteer, QObject *parent)
    : QObject(parent), m_gazetteer(gazetteer)
{
    connect(&gazetteer, &CityGazetteer::loaded, this, [this] {
        if (m_waiting)
            run();
    });
}

void CitySuggestions::query(const QString &text, const QString &country)
{
    m_resolving = false;
    m_error.clear();
    m_text = text;
    m_country = country;
    // Blanks within a line are dropped from both ends; line breaks count as characters.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    // Serves only the length test; the search gets the text as typed.
    QStringView trimmed(text);
    while (!trimmed.isEmpty() && blank(trimmed.front()))
        trimmed = trimmed.sliced(1);
    while (!trimmed.isEmpty() && blank(trimmed.back()))
        trimmed.chop(1);
    if (GraphemeClusters::leading(trimmed, 2).size() < 2) {
        // Otherwise a gazetteer that finishes later would bring proposals for a text that has
        // become too short.
        m_waiting = false;
        m_results.clear();
        Q_EMIT changed();
        return;
    }
    run();
}

void CitySuggestions::run()
{
    if (!m_gazetteer.ready()) {
        // The proposals follow once the gazetteer has loaded.
        m_waiting = true;
        Q_EMIT changed();
        return;
    }
    m_waiting = false;
    m_results.clear();
    if (m_gazetteer.failed()) {
        m_error = QStringLiteral(
            "Поиск мест недоступен: справочник населённых пунктов не найден на этом компьютере. Название "
            "можно ввести вручную.");
        Q_EMIT changed();
        return;
    }
    // Each result keeps its whole City, so resolve needs no second lookup; with a blank region the
    // subtitle is the country alone.
    for (const City &city : m_gazetteer.index()->search(m_text, m_country, maxResults))
        m_results.append(
            {city.name, joinedNonEmpty({city.region, city.country}, QStringLiteral(", ")), city});
    Q_EMIT changed();
}

// A refusal sets the error and leaves the proposals in place; only success clears them.
void CitySuggestions::resolve(const Proposal &proposal, const QString &country,
                              const std::function<void(const ShootingLocation &)> &done)
{
    // The gazetteer answers at once, so a resolution never stays under way.
    m_resolving = false;
    const City &city = proposal.city;
    // Compared only when a country is given and the city has a country code; otherwise the given
    // country, if there is one, is taken over below.
    if (!country.isEmpty() && !city.countryCode.isEmpty() && city.country != country) {
        m_error = QStringLiteral("Выбранный населённый пункт находится в другой стране.");
        Q_EMIT changed();
        return;
    }
    if (!GeoCoordinate::of(city.coordinate.latitude, city.coordinate.longitude)) {
        m_error = QStringLiteral("Не удалось получить координаты выбранного места.");
        Q_EMIT changed();
        return;
    }
    ShootingLocation place;
    place.country = country.isEmpty() ? city.country : country;
    place.city = city.name.isEmpty() ? proposal.title : city.name;
    place.region = city.region;
    place.latitude = city.coordinate.latitude;
    place.longitude = city.coordinate.longitude;
    place.approximate = true;
    // The proposal may be an element of this very list, so the place is filled in first and the
    // proposal is not read after this.
    m_results.clear();
    Q_EMIT changed();
    done(place);
}
