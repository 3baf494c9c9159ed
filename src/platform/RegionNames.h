#pragma once

#include <QList>
#include <QString>

// Names of the two-letter ISO region codes in Russian, from ICU's locale data.
namespace RegionNames {

// The Russian name of a code such as "FR"; empty when the locale data has none.
QString russianName(const QString &code);
// The names of every two-letter region, in code-point order; built once, on first use.
const QList<QString> &russianCountryNames();

} // namespace RegionNames
