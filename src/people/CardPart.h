#pragma once

#include "model/ViewRect.h"

#include <QList>
#include <QString>

// What a click on a part of a people or face card asks for.
enum class CardAction
{
    none,
    openPhoto,
    openFace,
    openPerson,
    setPortrait,
    acceptSuggestion,
    rejectSuggestion,
    toggleTick,
    assignFace,
    assignSingle,
    notPerson,
    ignoreFace,
    ignoreGroup,
    openAndCheck,
    unignore,
    confirmGroup,
    rejectPending,
};

// One drawn piece of a card: where it lies in the card (origin at the card's top left), what it shows
// and what a click on it does. Cards are lists of parts, made by pure rules, so what a card offers in
// each state is tested without a widget and the grid paints and hit-tests any card the same way.
struct CardPart
{
    enum class Kind
    {
        picture,
        title,
        caption,
        button,
        tick,
        question,
        badge,
        field,
    };

    Kind kind = Kind::caption;
    CardAction action = CardAction::none;
    ViewRect rect = {};
    QString text = {};
    bool enabled = true;
    // A tick's state; for a picture, a rounded corner radius is in `radius`.
    bool checked = false;
    // A button that also needs a name typed in its card's field.
    bool needsName = false;
    double opacity = 1;
    double radius = 0;
    double points = 14;
    bool bold = false;
    bool centred = false;
    // A picture's file; a field's placeholder is its `text`.
    QString path = {};
    QString tooltip = {};
    QString accessibleName = {};
};

// An entry of a card's context menu.
struct CardMenuEntry
{
    QString title = {};
    bool enabled = true;
    CardAction action = CardAction::none;
};

// A card's parts and its height at the width it was made for.
struct CardContent
{
    QList<CardPart> parts = {};
    double height = 0;

    const CardPart *find(CardAction action, CardPart::Kind kind) const
    {
        for (const CardPart &part : parts)
            if (part.action == action && part.kind == kind)
                return &part;
        return nullptr;
    }
    const CardPart *find(const QString &text) const
    {
        for (const CardPart &part : parts)
            if (part.text == text)
                return &part;
        return nullptr;
    }
};
