#pragma once

#include <QString>
#include <QTimeZone>
#include <QtGlobal>

// How the storage window writes sizes and times. Sizes are decimal (1 КБ = 1000 bytes) with the
// comma as decimal separator; dates use explicit Russian forms, so no locale adds a weekday or
// changes the order.
namespace StorageFormat {

// "0 байт", "1 КБ", "536,9 МБ", "10,74 ГБ", "1,50 ТБ"; the unit follows the raw value, so 999 999
// bytes read "1000 КБ".
QString bytes(qint64 count);
// The sum of sizes, kept at the largest count instead of wrapping around.
qint64 sum(qint64 a, qint64 b);

// A calendar date without time: "4 марта 2026 г.".
QString longDate(double secondsSince1970, const QTimeZone &zone = QTimeZone::systemTimeZone());
// A numeric date with the time to the minute: "04.03.2026 05:06".
QString dateTime(double secondsSince1970, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace StorageFormat
