#pragma once

#include "model/Person.h"

#include <QHash>
#include <QScrollArea>

class QPushButton;
class QVBoxLayout;

// The narrow column of letter buttons beside the people list: "А–Я", then "A–Z", then the list's
// other letters; a letter some name begins with jumps to the first such person.
class PeopleAlphabetRail : public QScrollArea
{
    Q_OBJECT
public:
    explicit PeopleAlphabetRail(QWidget *parent = nullptr);

    void setPeople(const QList<Person> &people);
    QPushButton *button(const QString &letter) const { return m_buttons.value(letter); }
    QList<QString> extraLetters() const { return m_extra; }

Q_SIGNALS:
    void selected(const QString &personID);

private:
    QPushButton *makeButton(const QString &letter);
    void addHeading(const QString &text);
    void addDivider();

    QVBoxLayout *m_column;
    QHash<QString, QPushButton *> m_buttons;
    QHash<QString, QString> m_destinations;
    QList<QString> m_extra;
    // Where the extra group begins in the column.
    int m_extraStart = 0;
};
