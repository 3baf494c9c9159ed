/*
 * Makes labels whose font derives from their parent's, and recolours them through the palette role
 * they already paint with. note() and sizeLabel() are label() with one more property set, so a
 * change there reaches both. A null parent is not allowed, since the font is read from it.
 */
#include "storage/StorageWidgets.h"

#include "kit/ClassicPalette.h"
#include "kit/DesignFont.h"

#include <QLabel>

QLabel *StorageWidgets::label(const QString &text, QWidget *parent, int pixels, bool secondary,
                              QFont::Weight weight)
{
    auto *label = new QLabel(text, parent);
    // Without this Qt guesses the format and would render text that looks like HTML as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesignFont::pixels(parent->font(), pixels, weight));
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel *StorageWidgets::note(const QString &text, QWidget *parent, int pixels, bool secondary,
                             QFont::Weight weight)
{
    QLabel *note = label(text, parent, pixels, secondary, weight);
    note->setWordWrap(true);
    return note;
}

QLabel *StorageWidgets::sizeLabel(const QString &text, QWidget *parent)
{
    // The fonts of the desktop set digits in equal widths already; right alignment keeps them in
    // columns.
    QLabel *size = label(text, parent, 16);
    size->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return size;
}

QColor StorageWidgets::warningColour(const QWidget &widget)
{
    return ClassicPalette::of(widget).color(QColor(255, 149, 0), 0xff9f0a);
}

void StorageWidgets::setTextColour(QLabel *label, std::optional<QColor> color)
{
    QPalette palette = label->palette();
    const QPalette::ColorRole role = label->foregroundRole();
    // value_or() evaluates its argument even when a colour is given, so the label needs a parent
    // in both cases.
    palette.setColor(role, color.value_or(label->parentWidget()->palette().color(role)));
    label->setPalette(palette);
}
