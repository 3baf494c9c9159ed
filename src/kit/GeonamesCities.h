#pragma once

#include "model/CityIndex.h"

#include <QList>

// The settlements of Debian's libgeonames (about 24 000 places of 15 000 people or more), with the
// Russian names of its translations and the countries' names from ICU.
namespace GeonamesCities {

// Blocking: call it off the main thread. The library translates through gettext, which reads
// "LANGUAGE" from the environment; it is set to Russian for the process the first time.
QList<City> load();

} // namespace GeonamesCities
