#pragma once

#include "model/CityIndex.h"
#include "model/ShootingLocation.h"

#include <QObject>
#include <functional>
#include <memory>

// The gazetteer the proposals come from, loaded once off the main thread.
class CityGazetteer : public QObject
{
    Q_OBJECT

public:
    // The program's gazetteer over libgeonames; its loading starts on first use.
    static CityGazetteer &shared();
    // A gazetteer over given cities, ready at once (tests).
    explicit CityGazetteer(QList<City> cities, QObject *parent = nullptr);

    bool ready() const { return m_index != nullptr; }
    // An index that loaded no city at all: proposals are unavailable.
    bool failed() const { return ready() && m_index->size() == 0; }
    const CityIndex *index() const { return m_index.get(); }

Q_SIGNALS:
    void loaded();

private:
    CityGazetteer() = default;
    void startLoading();

    std::shared_ptr<const CityIndex> m_index;
};

// Proposals of settlements while the user types a city, and the place made of the one picked: the
// settlement's country, name and region with its centre as approximate coordinates.
class CitySuggestions : public QObject
{
    Q_OBJECT

public:
    struct Proposal
    {
        QString title;
        QString subtitle;
        City city;
    };

    static constexpr qsizetype maxResults = 6;

    explicit CitySuggestions(CityGazetteer &gazetteer = CityGazetteer::shared(), QObject *parent = nullptr);

    const QList<Proposal> &results() const { return m_results; }
    const QString &error() const { return m_error; }
    bool resolving() const { return m_resolving; }

    // Proposals for the typed city (at least two characters, blanks around it not counted) within
    // the country, those of the country first.
    void query(const QString &text, const QString &country);
    // The place of a proposal; `done` is called only on success. A settlement in another country
    // than the one given is refused.
    void resolve(const Proposal &proposal, const QString &country,
                 const std::function<void(const ShootingLocation &)> &done);

Q_SIGNALS:
    void changed();

private:
    void run();

    CityGazetteer &m_gazetteer;
    QList<Proposal> m_results;
    QString m_error;
    bool m_resolving = false;
    QString m_text;
    QString m_country;
    bool m_waiting = false;
};
