/*
 * Puts the search text, as typed, between the quotes of a fixed message, and adds how to get back
 * to a person's page when a name is given.
 */
#include "people/PeopleSearchHint.h"

QString PeopleSearchHint::text(const QString &search, const std::optional<QString> &openPerson)
{
    QString hint = QStringLiteral("Нет людей, в имени которых есть «") + search +
                   QStringLiteral("». Здесь поиск идёт только по именам людей; фотографии по имени файла, "
                                  "месту или подписи ищи в разделе «Фотографии».");
    if (openPerson)
        hint +=
            QStringLiteral(" Сотри текст поиска, и снова откроется «") + *openPerson + QStringLiteral("».");
    return hint;
}
