/*
 * Builds a scrolling column of letter buttons and keeps it in step with the people list. The
 * constructor lays out the two fixed alphabets once; setPeople() then replaces the jump table,
 * rebuilds the extra group below them if its letters changed, and enables the buttons that have a
 * destination. A click looks its letter up in that table and emits the person's id, so the buttons
 * themselves hold no person.
 */
#include "people/PeopleAlphabetRail.h"

#include "people/CardText.h"
#include "people/PeopleAlphabet.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

PeopleAlphabetRail::PeopleAlphabetRail(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("alphabetRail"));
    // 40 points for the letters, and the scroll bar beside them.
    setFixedWidth(40 + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setBackgroundRole(QPalette::Base);
    auto *content = new QWidget(this);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 14, 0, 14);
    m_column->setSpacing(3);
    m_column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    addHeading(QStringLiteral("А–Я"));
    for (const QString &letter : PeopleAlphabet::russian())
        m_buttons.insert(letter, makeButton(letter));
    addDivider();
    addHeading(QStringLiteral("A–Z"));
    for (const QString &letter : PeopleAlphabet::latin())
        m_buttons.insert(letter, makeButton(letter));
    setWidget(content);
    // Every item from this index on belongs to the extra group and is deleted by setPeople(), so
    // fixed content has to be added above this line.
    m_extraStart = m_column->count();
    // With no people the table is empty, so each letter starts disabled and with its tooltip.
    setPeople({});
}

void PeopleAlphabetRail::addHeading(const QString &text)
{
    // While the constructor runs, setWidget() has not been called and widget() is null, hence the
    // fallback to the column's own widget.
    auto *heading = new QLabel(text, widget() ? widget() : m_column->parentWidget());
    heading->setFont(CardText::font(10, true));
    heading->setForegroundRole(QPalette::PlaceholderText);
    heading->setAlignment(Qt::AlignCenter);
    m_column->addWidget(heading, 0, Qt::AlignHCenter);
}

void PeopleAlphabetRail::addDivider()
{
    auto *divider = new QFrame(m_column->parentWidget());
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedWidth(28);
    m_column->addSpacing(8);
    m_column->addWidget(divider, 0, Qt::AlignHCenter);
    m_column->addSpacing(8);
}

QPushButton *PeopleAlphabetRail::makeButton(const QString &letter)
{
    auto *button = new QPushButton(letter, m_column->parentWidget());
    button->setFlat(true);
    button->setFixedSize(32, 24);
    button->setFont(CardText::font(16, true));
    button->setAccessibleName(QStringLiteral("Имена на букву ") + letter);
    // The table is read at the time of the click, so a button made once follows later setPeople()
    // calls. A letter without an entry emits nothing.
    connect(button, &QPushButton::clicked, this, [this, letter] {
        if (const auto it = m_destinations.constFind(letter); it != m_destinations.cend())
            Q_EMIT selected(*it);
    });
    m_column->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

void PeopleAlphabetRail::setPeople(const QList<Person> &people)
{
    const QList<std::pair<QString, QString>> destinations = PeopleAlphabet::destinations(people);
    m_destinations.clear();
    for (const auto &[letter, id] : destinations)
        m_destinations.insert(letter, id);
    const QList<QString> extra = PeopleAlphabet::extraLetters(destinations);
    // Equal letters in the same order keep their buttons; a changed order also rebuilds the group.
    if (extra != m_extra) {
        // The entries leave the hash before their buttons are deleted, otherwise the loop at the
        // end would reach dangling pointers.
        for (const QString &letter : std::as_const(m_extra))
            m_buttons.remove(letter);
        // Taking an item shifts the rest up, so the index stays the same. Deleting a layout item
        // does not delete its widget, so both are deleted; for the divider's spacings widget() is
        // null and that delete does nothing.
        while (m_column->count() > m_extraStart) {
            QLayoutItem *item = m_column->takeAt(m_extraStart);
            delete item->widget();
            delete item;
        }
        m_extra = extra;
        if (!extra.isEmpty()) {
            addDivider();
            for (const QString &letter : extra)
                m_buttons.insert(letter, makeButton(letter));
        }
    }
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        const bool enabled = m_destinations.contains(it.key());
        it.value()->setEnabled(enabled);
        it.value()->setToolTip(enabled
                                   ? QStringLiteral("Перейти к именам на «") + it.key() + QStringLiteral("»")
                                   : QStringLiteral("Имен на эту букву пока нет"));
    }
}
