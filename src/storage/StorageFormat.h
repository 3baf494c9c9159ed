#pragma once

#include "model/ByteCountText.h"

#include <QString>
#include <QTimeZone>
#include <QtGlobal>

// How the storage window writes times (sizes are the model's `byteCountText`); dates use explicit
// Russian forms, so no locale adds a weekday or changes the order.
namespace StorageFormat {

// The sum of sizes, kept at the largest count instead of wrapping around.
qint64 sum(qint64 a, qint64 b);

// A calendar date without time: "4 марта 2026 г.".
QString longDate(double secondsSince1970, const QTimeZone &zone = QTimeZone::systemTimeZone());
// A numeric date with the time to the minute: "04.03.2026 05:06".
QString dateTime(double secondsSince1970, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace StorageFormat
