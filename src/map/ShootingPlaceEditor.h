#pragma once

#include "map/MapLocationPicker.h"
#include "model/DerivedPlaceNames.h"
#include "model/ShootingLocation.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class NameAutocomplete;
class QCheckBox;
class QLabel;
class QLineEdit;
class CityGazetteer;
class CitySuggestions;
class CityProposalList;
class QProgressBar;
class QPushButton;
class QToolButton;
class SettingsSuite;

// The fields of one shooting place: country with the country list, city, region, a named spot and
// the line that says where the coordinates come from. It edits the value it is given and reports
// every change; saving is the owner's.
class ShootingPlaceEditor : public QWidget
{
    Q_OBJECT

public:
    // Proposals come from the program's gazetteer unless another is given.
    explicit ShootingPlaceEditor(int count = 1, QWidget *parent = nullptr,
                                 CityGazetteer *gazetteer = nullptr);

    const ShootingLocation &value() const { return m_value; }
    // Shows a value from the owner, with the names its reading guessed from the coordinates, which
    // a note marks while they stand; nothing is reported.
    void setValue(const ShootingLocation &value,
                  const std::optional<DerivedPlaceNames> &derived = std::nullopt);
    // Where the map picker keeps its style ("places.style"); none keeps it only while it is open.
    void setPlacesSettings(SettingsSuite *settings) { m_settings = settings; }
    // The map picker while it is open.
    MapLocationPicker *mapPicker() const { return m_picker; }

    NameAutocomplete *countryField() const { return m_country; }
    QLineEdit *cityField() const { return m_city; }
    QLineEdit *regionField() const { return m_region; }
    QLineEdit *spotField() const { return m_spot; }
    QPushButton *mapButton() const { return m_mapButton; }
    QLabel *coordinateLine() const { return m_coordinates; }
    QToolButton *citiesButton() const { return m_chevron; }
    CityProposalList *proposalList() const { return m_proposals; }
    QLabel *failureLine() const { return m_failure; }
    QLabel *derivedNote() const { return m_derivedNote; }
    QCheckBox *confirmNamesBox() const { return m_confirmNames; }
    CitySuggestions *suggestions() const { return m_suggestions; }
    void pickProposal(int row);

Q_SIGNALS:
    void valueEdited(const ShootingLocation &value);
    // The user confirmed the guessed names, or took the confirmation back.
    void derivedNamesEdited(const DerivedPlaceNames &names);

protected:
    void changeEvent(QEvent *event) override;

private:
    void edited();
    void showValue();
    void showSuggestions();
    QWidget *derivedNamesNote();

    int m_count;
    CitySuggestions *m_suggestions;
    bool m_showCities = false;
    QToolButton *m_chevron = nullptr;
    CityProposalList *m_proposals = nullptr;
    QProgressBar *m_resolving = nullptr;
    QLabel *m_failure = nullptr;
    ShootingLocation m_value;
    SettingsSuite *m_settings = nullptr;
    QPointer<MapLocationPicker> m_picker;
    NameAutocomplete *m_country;
    QLineEdit *m_city;
    QLineEdit *m_region;
    QLineEdit *m_spot;
    QPushButton *m_mapButton;
    QLabel *m_coordinates;
    std::optional<DerivedPlaceNames> m_derived;
    QLabel *m_derivedNote = nullptr;
    QCheckBox *m_confirmNames = nullptr;
};
