/*
 * Joins optional manifest strings into display text.
 */
#include "app/AboutText.h"

QString aboutInformativeText(const std::optional<QString> &shortVersion, const std::optional<QString> &build,
                             const std::optional<QString> &copyright)
{
    // Version 1.2 and build 34 give "Версия 1.2 (34)"; without a build the brackets stay, empty.
    QString text = QStringLiteral("Версия ") + shortVersion.value_or(QString()) + QStringLiteral(" (") +
                   build.value_or(QString()) + u')';
    if (copyright)
        text += u'\n' + *copyright;
    return text;
}
