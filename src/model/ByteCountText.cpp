#include "model/ByteCountText.h"

namespace {

QString scaled(double value, int decimals, QStringView unit)
{
    QString text = QString::number(value, 'f', decimals);
    text.replace(u'.', u',');
    return text + u' ' + unit.toString();
}

} // namespace

QString byteCountText(qint64 bytes)
{
    const double value = double(bytes);
    if (bytes >= 1'000'000'000'000)
        return scaled(value / 1e12, 2, u"ТБ");
    if (bytes >= 1'000'000'000)
        return scaled(value / 1e9, 2, u"ГБ");
    if (bytes >= 1'000'000)
        return scaled(value / 1e6, 1, u"МБ");
    if (bytes >= 1'000)
        return scaled(value / 1e3, 0, u"КБ");
    return QString::number(bytes) + QStringLiteral(" байт");
}
