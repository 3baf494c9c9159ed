#include "platform/RegionNames.h"

#include <algorithm>
#include <unicode/uloc.h>

QString RegionNames::russianName(const QString &code)
{
    if (code.size() != 2)
        return {};
    const QByteArray locale = "und_" + code.toUpper().toLatin1();
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayCountry(locale.constData(), "ru_RU", buffer, 128, &status);
    // ICU answers with the code itself when it knows no name.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return {};
    const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
    return name.compare(code, Qt::CaseInsensitive) == 0 ? QString() : name;
}

const QList<QString> &RegionNames::russianCountryNames()
{
    static const QList<QString> names = [] {
        QList<QString> list;
        for (const char *const *code = uloc_getISOCountries(); *code; ++code) {
            if (std::char_traits<char>::length(*code) != 2)
                continue;
            const QString name = russianName(QString::fromLatin1(*code));
            if (!name.isEmpty())
                list.append(name);
        }
        // Region names lie in the Basic Multilingual Plane, where UTF-16 order is code-point order.
        std::sort(list.begin(), list.end());
        return list;
    }();
    return names;
}
