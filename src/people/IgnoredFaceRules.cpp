/*
 * Builds the tile of one ignored face as a column of parts: a picture of the given size, then two
 * buttons that can be pressed only while busy is false.
 */
#include "people/IgnoredFaceRules.h"

#include "people/CardColumn.h"

CardContent IgnoredFaceRules::content(const Face &face, bool busy, double width, double size)
{
    CardColumn column(width, 8);
    column.add({.kind = CardPart::Kind::picture,
                .action = CardAction::openFace,
                .opacity = 0.6,
                .radius = 5,
                .path = face.thumb,
                .accessibleName = QStringLiteral("Открыть фотографию")},
               size);
    column.setSpacing(5);
    column.button(QStringLiteral("Вернуть к распознаванию"), CardAction::unignore, !busy);
    column.button(QStringLiteral("Это не человек"), CardAction::notPerson, !busy).tooltip = QStringLiteral(
        "Исключить только лицо, показанное на этой миниатюре. Остальные лица группы останутся.");
    // Taking the content gives the column up, so nothing may be added to it after this.
    return std::move(column).content();
}
