/*
 * Composes one person's card from top to bottom in a CardColumn: portrait, name, the row with the
 * face count and badge, and for an unnamed group in the unnamed list its buttons and name field.
 * Each part carries its own CardAction, so the result needs no further knowledge of the person.
 * The result depends on the state and sizes passed in.
 */
#include "people/PersonCardRules.h"

#include "kit/PendingNameBadge.h"
#include "people/CardColumn.h"
#include "people/CardText.h"
#include "window/PeopleSection.h"

CardContent PersonCardRules::content(const State &s, double width, double size)
{
    using Kind = CardPart::Kind;
    CardColumn column(width, 7);
    // Without a portrait no picture part is added, and the card begins with the name.
    if (const auto portrait = PeopleSection::portrait(s.person, s.faces))
        column.add(
            {.kind = Kind::picture, .action = CardAction::openPerson, .radius = 8, .path = portrait->thumb},
            size);
    const QString name = s.person.name.isEmpty() ? QStringLiteral("Без имени") : s.person.name;
    // Drawn on one line, cut at its end when longer: then whole in the tooltip.
    column.add({.kind = Kind::title,
                .action = CardAction::openPerson,
                .text = name,
                .points = 18,
                .bold = true,
                .centred = true,
                .tooltip = CardText::width(name, 18, true) > width ? name : QString(),
                .accessibleName = name},
               CardText::lineHeight(18));
    // The count and the badge share one centred row.
    const QString count = QStringLiteral("Лиц: ") + QString::number(s.faces.size());
    // For a count text 60 wide, countWidth is 62. With a badge the row is 62 + 8 + 24 = 94 wide
    // and the badge starts 70 from its left edge; without one the row is 62.
    const double countWidth = CardText::width(count, 16) + 2;
    const double badge = s.pending > 0 ? 24 : 0;
    const double rowWidth = countWidth + (badge > 0 ? 8 + badge : 0);
    // Left-aligned in a row as wide as the count and the badge, so the pair is centred together.
    const ViewRect row =
        column
            .add({.kind = Kind::caption, .action = CardAction::openPerson, .text = count, .points = 16}, 24,
                 rowWidth)
            .rect;
    // The badge is positioned from the rectangle that add() returned for the count, so the count
    // has to be added first.
    if (badge > 0)
        column.place({.kind = Kind::badge,
                      .action = CardAction::openPerson,
                      .rect = {row.x + countWidth + 8, row.y, badge, badge},
                      .tooltip = pendingBadgeText(s.pending),
                      .accessibleName = pendingBadgeText(s.pending)});
    // The number of faces decides what follows. No face: the ignore button alone. One face: also
    // "not a person", the name field and the save button. Two or more: "not a person" and "open
    // and check", with no field, because naming here applies to a single face.
    if (s.unnamedList && s.person.name.isEmpty()) {
        column.space(7);
        column.setSpacing(5);
        column.button(QStringLiteral("Не распознавать"), CardAction::ignoreGroup, !s.busy);
        if (!s.faces.isEmpty())
            column.button(QStringLiteral("Это не человек"), CardAction::notPerson, !s.busy).tooltip =
                QStringLiteral("Исключить только лицо, показанное на этой миниатюре. Остальные лица группы "
                               "останутся.");
        if (s.faces.size() >= 2)
            column.button(QStringLiteral("Открыть и проверить"), CardAction::openAndCheck, !s.busy);
        if (s.faces.size() == 1) {
            column.space(2);
            // The field and the save button carry the same action, and needsName marks the button
            // as depending on the field's text.
            column.add({.kind = Kind::field,
                        .action = CardAction::assignSingle,
                        .text = QStringLiteral("Введите имя…"),
                        .enabled = !s.busy},
                       CardColumn::fieldHeight);
            column.button(QStringLiteral("Сохранить имя"), CardAction::assignSingle, !s.busy).needsName =
                true;
        }
    }
    // content() is called on the moved column, so nothing may be added to it after this.
    return std::move(column).content();
}

QString PersonCardRules::pendingBadgeText(qint64 count)
{
    return PendingNameBadge::help(count);
}
