/*
 * Turns a face, its person and the store's current state into the parts of a face card, its menu
 * and a string that identifies its state. state gathers everything read from the store, and
 * content then lays the parts out from top to bottom from that snapshot alone, without asking the
 * store again. Texts are cut and measured before their part is added, because each part's height
 * decides where the next one starts.
 */
#include "people/FaceCardRules.h"

#include "kit/SuggestionDecision.h"
#include "model/CanonicalText.h"
#include "model/PhotoOrdering.h"
#include "people/CardColumn.h"
#include "people/CardText.h"
#include "store/Store.h"

#include <QFileInfo>
#include <algorithm>

namespace {

bool isPortrait(const Face &face, const Person &person)
{
    // A person with no chosen portrait matches no face.
    return person.portraitFace && CanonicalText::equal(*person.portraitFace, face.id);
}

QString portraitTitle(const Face &face, const Person &person)
{
    return isPortrait(face, person) ? QStringLiteral("Главное фото ✓")
                                    : QStringLiteral("Сделать главным фото");
}

// A text cut to fit its card is whole in its tooltip.
QString wholeIfCut(const QString &text, const QString &shown)
{
    // An uncut text gets an empty tooltip, since the card already shows all of it.
    return shown == text ? QString() : text;
}

} // namespace

std::optional<QString> FaceCardRules::proposal(const Face &face, const Store &store)
{
    // The record is looked up again by id, so the confirmed, ignored and suggestion values come
    // from the store's index and not from the face passed in. A face that is gone, decided or
    // ignored, or that has no suggestion, brings no question.
    const Face *current = store.index().faceTables().faces().find(face.id);
    if (!current || current->confirmed != 0 || current->ignored != 0 || !current->suggestedPerson)
        return std::nullopt;
    // A suggested id that matches nobody in the store also ends without a proposal, as there would
    // be no name to ask about.
    for (const Person &person : store.data().people)
        if (person.id == *current->suggestedPerson)
            return person.name;
    return std::nullopt;
}

FaceCardRules::State FaceCardRules::state(const Face &face, const Person &person, const Store &store,
                                          bool unticked)
{
    State state{.face = face,
                .person = person,
                .unticked = unticked,
                .busy = store.busy(),
                .decisionPending = store.pendingDecisionIDs().contains(face.id),
                .proposedName = proposal(face, store)};
    // Without its photo the file name stays unset, and content then leaves out both the name and
    // the date caption.
    if (const Photo *photo = store.index().photos.find(face.photo)) {
        state.fileName = QFileInfo(photo->rel).fileName();
        state.dateLabel = PhotoOrdering::dateLabel(photo->shotDate);
    }
    return state;
}

CardContent FaceCardRules::content(const State &s, double width, double size)
{
    using Kind = CardPart::Kind;
    const bool named = !s.person.name.isEmpty();
    CardColumn column(width, 8);
    column.add({.kind = Kind::picture,
                .action = CardAction::openPhoto,
                .opacity = s.unticked ? 0.4 : 1,
                .radius = 5,
                .path = s.face.thumb,
                .accessibleName = QStringLiteral("Открыть фотографию")},
               size);
    // Offered only for a confirmed face of a named person. On the current portrait the button
    // stays visible but disabled, with its title showing the tick.
    if (named && s.face.confirmed == 1)
        column.button(portraitTitle(s.face, s.person), CardAction::setPortrait,
                      !s.busy && !isPortrait(s.face, s.person));
    if (s.proposedName) {
        // The question and its two answers share one tinted box.
        const QString question = SuggestionDecision::question(*s.proposedName);
        // The box keeps 10 pixels free on each side, hence width less 20. The size of 18 and the
        // bold font must equal those of the part below, or the measured height would not fit the
        // painted text.
        const QString shownQuestion = CardText::cutLongWords(question, width - 20, 18, true);
        const double textHeight = CardText::wrappedHeight(shownQuestion, width - 20, 18, true);
        const ViewRect box = column
                                 .add({.kind = Kind::question,
                                       .text = shownQuestion,
                                       .points = 18,
                                       .bold = true,
                                       .tooltip = wholeIfCut(question, shownQuestion)},
                                      10 + textHeight + 8 + CardColumn::buttonHeight + 10)
                                 .rect;
        // While a decision on this face is pending, the question stays on show but cannot be
        // answered twice.
        const bool answerable = !s.busy && !s.decisionPending;
        // Repeats the upper terms of the box height, so the buttons land in the space reserved for
        // them: with the box at 200 and a text 24 high, they start at 242.
        const double top = box.y + 10 + textHeight + 8;
        // Each button is its label's width plus 28 for the margins. With a label 20 wide the first
        // spans 10 to 58, and the second starts 14 further on, at 72.
        const double yes = CardText::width(QStringLiteral("Да"), 13) + 28;
        const double no = CardText::width(QStringLiteral("Нет"), 13) + 28;
        column.place({.kind = Kind::button,
                      .action = CardAction::acceptSuggestion,
                      .rect = {10, top, yes, CardColumn::buttonHeight},
                      .text = QStringLiteral("Да"),
                      .enabled = answerable,
                      .points = 13,
                      .tooltip = SuggestionDecision::yesHelp});
        column.place({.kind = Kind::button,
                      .action = CardAction::rejectSuggestion,
                      .rect = {10 + yes + 14, top, no, CardColumn::buttonHeight},
                      .text = QStringLiteral("Нет"),
                      .enabled = answerable,
                      .points = 13,
                      .tooltip = SuggestionDecision::noHelp});
    }
    // An unticked face gets the prompt for another person even when its group has a name.
    const QString tickText = s.unticked ? QStringLiteral("Указать другого человека")
                             : named    ? s.person.name
                                        : QStringLiteral("Это тот же человек");
    const double tickLabelWidth = width - CardColumn::tickLabelInset;
    // The label wraps only in the room to the right of the box, so it is cut and measured at that
    // width. A long name may take several lines, and the row then grows beyond its usual tick
    // height.
    const QString shownTick = CardText::cutLongWords(tickText, tickLabelWidth, 15);
    column.add({.kind = Kind::tick,
                .action = CardAction::toggleTick,
                .text = shownTick,
                .enabled = !s.busy,
                .checked = !s.unticked,
                .points = 15,
                .tooltip = wholeIfCut(tickText, shownTick),
                .accessibleName = s.unticked ? QStringLiteral("Вернуть галочку для лица")
                                             : QStringLiteral("Убрать галочку с лица")},
               std::max(CardColumn::tickHeight, CardText::wrappedHeight(shownTick, tickLabelWidth, 15) + 6));
    // The field and its button share one action, so finding either of them in the content needs
    // the part's kind as well.
    if (s.unticked) {
        column.add(
            {.kind = Kind::field, .action = CardAction::assignFace, .text = QStringLiteral("Введите имя…")},
            CardColumn::fieldHeight);
        // The field's text decides the rest of the button's rule; Return in the field sends even while
        // a command runs (the store queues it).
        column.button(QStringLiteral("Назначить имя"), CardAction::assignFace, !s.busy).needsName = true;
    }
    if (s.fileName) {
        column.add({.kind = Kind::caption, .text = *s.fileName, .points = 14}, CardText::lineHeight(14));
        column.add({.kind = Kind::caption, .text = s.dateLabel, .points = 14}, CardText::lineHeight(14));
    }
    // Only a group without a name offers this.
    if (!named)
        column.button(QStringLiteral("Это не человек"), CardAction::notPerson, !s.busy).tooltip =
            QStringLiteral("Исключить только лицо, показанное на этой миниатюре. Остальные лица группы "
                           "останутся.");
    column.button(QStringLiteral("Не распознавать"), CardAction::ignoreFace, !s.busy);
    return std::move(column).content(8);
}

QList<CardMenuEntry> FaceCardRules::menu(const Face &face, const Person &person, bool busy)
{
    // The portrait entry is disabled where the card would leave its button out, so the menu keeps
    // the same three entries in the same order. Opening the photo changes nothing in the store and
    // stays enabled while it is busy.
    return {{portraitTitle(face, person), !busy && !person.name.isEmpty() && face.confirmed == 1,
             CardAction::setPortrait},
            {QStringLiteral("Открыть фотографию"), true, CardAction::openPhoto},
            {QStringLiteral("Не распознавать это лицо"), !busy, CardAction::ignoreFace}};
}

QString FaceCardRules::identity(const Face &face)
{
    // Changes whenever the face is confirmed, moved to another person, given another suggestion or
    // ignored, even though its id stays the same. Face f1 of person p2, unconfirmed, with p3
    // suggested and not ignored, gives "f1:0:p2:p3:0"; with no suggestion the fourth place is
    // empty.
    return face.id + QLatin1Char(':') + QString::number(face.confirmed) + QLatin1Char(':') + face.person +
           QLatin1Char(':') + face.suggestedPerson.value_or(QString()) + QLatin1Char(':') +
           QString::number(face.ignored);
}
