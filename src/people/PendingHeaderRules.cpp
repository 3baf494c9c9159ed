/*
 * Decides whether the header over a person's unconfirmed faces appears and lays out its parts by
 * hand. The text is measured first; the title and both buttons then share a row if they fit, or
 * the buttons move below the title. The height follows from whichever ends lower.
 */
#include "people/PendingHeaderRules.h"

#include "people/CardColumn.h"
#include "people/CardText.h"

#include <algorithm>

// The faces are taken as already belonging to the person; an empty list shows no header.
bool PendingHeaderRules::shown(const Person &person, const QList<Face> &ownerFaces)
{
    return !person.name.isEmpty() && std::any_of(ownerFaces.begin(), ownerFaces.end(),
                                                 [](const Face &face) { return face.confirmed == 0; });
}

CardContent PendingHeaderRules::content(qint64 pendingCount, bool busy, const QString &name, double width)
{
    using Kind = CardPart::Kind;
    const QString title = QStringLiteral("Требуют подтверждения · ") + QString::number(pendingCount);
    const QString confirm = QStringLiteral("Подтвердить отмеченные");
    const QString reject = QStringLiteral("Отклонить все неподтверждённые");
    const double badge = 24;
    const double titleWidth = badge + 10 + CardText::width(title, 21, true);
    const double titleHeight = std::max(badge, CardText::lineHeight(21));
    const double confirmWidth = CardText::width(confirm, 13) + 28;
    const double rejectWidth = CardText::width(reject, 13) + 28;
    const double actionsWidth = confirmWidth + 12 + rejectWidth;
    // With a title 300 wide and actions 400 wide, one row needs 300 + 12 + 400 = 712; at 711 the
    // buttons go below.
    const bool oneRow = titleWidth + 12 + actionsWidth <= width;

    const double top = 12;
    // In one row the buttons are centred on the title's height. Otherwise a title 28 high puts
    // them at 12 + 28 + 8 = 48.
    const double actionsTop =
        oneRow ? top + (titleHeight - CardColumn::buttonHeight) / 2 : top + titleHeight + 8;
    const double actionsLeft = oneRow ? titleWidth + 12 : 0;
    CardContent content;
    content.parts = {
        {.kind = Kind::badge, .rect = {0, top + (titleHeight - badge) / 2, badge, badge}},
        {.kind = Kind::title,
         .rect = {badge + 10, top, titleWidth - badge - 10, titleHeight},
         .text = title,
         .points = 21,
         .bold = true},
        {.kind = Kind::button,
         .action = CardAction::confirmGroup,
         .rect = {actionsLeft, actionsTop, confirmWidth, CardColumn::buttonHeight},
         .text = confirm,
         .enabled = !busy && !name.trimmed().isEmpty(),
         .points = 13},
        {.kind = Kind::button,
         .action = CardAction::rejectPending,
         .rect = {actionsLeft + confirmWidth + 12, actionsTop, rejectWidth, CardColumn::buttonHeight},
         .text = reject,
         .enabled = !busy,
         .points = 13,
         .tooltip = QStringLiteral("Вернуть оставшиеся предложения в группы без имени. Подтверждённые лица "
                                   "останутся.")},
    };
    // In one row the buttons may reach lower than the title, so the larger bottom edge counts,
    // plus a margin of 12.
    content.height = std::max(top + titleHeight, actionsTop + CardColumn::buttonHeight) + 12;
    return content;
}
