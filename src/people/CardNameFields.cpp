/*
 * Keeps one text field widget over each field part in view and reports typing and Return through
 * the handlers. A pass runs beginPass, then place for each part, with add where place returned
 * false, then endPass, which drops the fields that this pass did not place.
 */
#include "people/CardNameFields.h"

#include "kit/NameAutocomplete.h"

#include <QRect>
#include <QWidget>

CardNameFields::CardNameFields(QWidget &viewport, Handlers handlers)
    : QObject(&viewport), m_viewport(viewport), m_handlers(std::move(handlers))
{
}

QString CardNameFields::key(const QString &cardKey, CardAction action)
{
    // The action's number keeps two fields of one card apart: card "a" with assignFace, which is
    // 8, gives "a#8".
    return cardKey + QLatin1Char('#') + QString::number(int(action));
}

void CardNameFields::setNames(const QList<QString> &names)
{
    // Lists that share one buffer and size hold the same names, so no strings are compared.
    if (names.constData() == m_names.constData() && names.size() == m_names.size())
        return;
    m_names = names;
    for (const QPointer<NameAutocomplete> &field : std::as_const(m_fields))
        if (field)
            field->setNames(m_names);
}

bool CardNameFields::place(const QString &key, const CardPart &part, const QRect &geometry)
{
    // An unknown key and a widget already destroyed both give null here, so either way the caller
    // is told to add the field.
    NameAutocomplete *edit = m_fields.value(key);
    if (!edit)
        return false;
    m_placed.insert(key);
    edit->setEnabled(part.enabled);
    edit->setGeometry(geometry);
    edit->show();
    return true;
}

void CardNameFields::add(const QString &key, const QString &owner, const CardPart &part, const QString &typed,
                         const QRect &geometry)
{
    // In a card the list floats over the cards below instead of pushing them down.
    auto *edit = new NameAutocomplete(&m_viewport, false, part.text);
    m_fields.insert(key, edit);
    edit->setNames(m_names);
    const CardAction action = part.action;
    // Set before the signals are connected, so the restored text is not reported as an edit.
    edit->setText(typed);
    connect(edit, &NameAutocomplete::textEdited, this,
            [this, owner, action](const QString &text) { m_handlers.edited(owner, action, text); });
    connect(edit, &NameAutocomplete::submitted, this, [this, key, action] {
        if (NameAutocomplete *sender = m_fields.value(key))
            m_handlers.submitted(key, action, sender->text());
    });
    place(key, part, geometry);
}

void CardNameFields::endPass()
{
    for (auto it = m_fields.begin(); it != m_fields.end();) {
        if (m_placed.contains(it.key())) {
            ++it;
            continue;
        }
        // Deletion waits for the event loop, because the pass may run inside a signal of this very
        // field.
        if (*it)
            (*it)->deleteLater();
        it = m_fields.erase(it);
    }
}
