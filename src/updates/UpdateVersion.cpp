/*
 * Reads dotted version texts into four 64-bit numbers, filling the missing ones with zero, so
 * "1.2" becomes {1, 2, 0, 0} and equals "1.2.0". Parsing a whole UpdateVersion needs both its
 * texts to be readable.
 */
#include "updates/UpdateVersion.h"

#include <QStringList>
#include <limits>

std::optional<UpdateVersion::Components> UpdateVersion::components(const QString &text)
{
    const QStringList pieces = text.split(u'.', Qt::KeepEmptyParts);
    if (pieces.size() < 1 || pieces.size() > 4)
        return std::nullopt;
    Components result{};
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        // KeepEmptyParts keeps gaps as empty pieces, so an empty text, "1." and "1..2" are all
        // refused here.
        if (piece.isEmpty())
            return std::nullopt;
        qint64 value = 0;
        for (QChar c : piece) {
            // Only ASCII digits: QString::toLongLong would also take a sign, spaces and other digit forms.
            if (c < u'0' || c > u'9')
                return std::nullopt;
            const int digit = c.unicode() - u'0';
            // Tested before multiplying, since signed overflow is undefined: after
            // 922337203685477580 a 7 still fits, but an 8 is refused.
            if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
                return std::nullopt;
            value = value * 10 + digit;
        }
        result[size_t(i)] = value;
    }
    return result;
}

std::optional<UpdateVersion> UpdateVersion::parse(const QString &version, const QString &build)
{
    const std::optional<Components> versionParts = components(version);
    const std::optional<Components> buildParts = components(build);
    if (!versionParts || !buildParts)
        return std::nullopt;
    return UpdateVersion{*versionParts, *buildParts};
}
