/*
 * Writes times given in seconds since 1970 as Russian dates and adds sizes without wrapping. Both
 * date forms go through `moment`, which first turns any double into a time they can write; the
 * zone then decides the calendar day.
 */
#include "storage/StorageFormat.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

QDateTime moment(double secondsSince1970, const QTimeZone &zone)
{
    // Kept within years 1 to 9999, which every date form can write.
    constexpr double earliest = -62135596800000.0;
    constexpr double latest = 253402214400000.0;
    // Clamped while still a double, since converting one outside the qint64 range is undefined.
    // Infinity and NaN become 0, the start of 1970. Flooring rounds towards the past: -0.0005 s
    // becomes -1 ms.
    const double milliseconds = std::isfinite(secondsSince1970)
                                    ? std::clamp(std::floor(secondsSince1970 * 1000), earliest, latest)
                                    : 0;
    return QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), zone);
}

} // namespace

qint64 StorageFormat::sum(qint64 a, qint64 b)
{
    qint64 total = 0;
    // Overflow needs two operands of the same sign, so the sign of `b` alone picks the limit: the
    // maximum plus 1 stays the maximum.
    if (__builtin_add_overflow(a, b, &total))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return total;
}

QString StorageFormat::longDate(double secondsSince1970, const QTimeZone &zone)
{
    static const std::array<QString, 12> months = {
        QStringLiteral("января"),  QStringLiteral("февраля"), QStringLiteral("марта"),
        QStringLiteral("апреля"),  QStringLiteral("мая"),     QStringLiteral("июня"),
        QStringLiteral("июля"),    QStringLiteral("августа"), QStringLiteral("сентября"),
        QStringLiteral("октября"), QStringLiteral("ноября"),  QStringLiteral("декабря"),
    };
    const QDate date = moment(secondsSince1970, zone).date();
    return QStringLiteral("%1 %2 %3 г.")
        .arg(date.day())
        .arg(months[size_t(date.month() - 1)])
        .arg(date.year());
}

QString StorageFormat::dateTime(double secondsSince1970, const QTimeZone &zone)
{
    return moment(secondsSince1970, zone).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}
