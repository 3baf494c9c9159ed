/*
 * Reduces a name to one rail letter and builds the rail's jump table from it. destinations() runs
 * initial() over the people in list order, and its result goes to extraLetters(), which keeps what
 * neither fixed alphabet has. The two alphabets are built on first use and then shared.
 */
#include "people/PeopleAlphabet.h"

#include "model/GraphemeClusters.h"

#include <QSet>

namespace {

QList<QString> letters(const QString &alphabet)
{
    QList<QString> result;
    for (const QChar letter : alphabet)
        result.append(QString(letter));
    return result;
}

} // namespace

const QList<QString> &PeopleAlphabet::russian()
{
    static const QList<QString> letters_ = letters(QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"));
    return letters_;
}

const QList<QString> &PeopleAlphabet::latin()
{
    static const QList<QString> letters_ = letters(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    return letters_;
}

QString PeopleAlphabet::initial(const QString &name)
{
    // Composing first matters for the lookup: "Е" followed by a combining diaeresis becomes the
    // one character "Ё", which russian() contains.
    const QString text = name.trimmed().normalized(QString::NormalizationForm_C);
    const QList<QStringView> first = GraphemeClusters::leading(text, 1);
    if (first.isEmpty())
        return QStringLiteral("#");
    // Upper-casing can lengthen the text: "ß" becomes "SS". The first scalar decides whether it is
    // a letter, but the whole string is returned.
    const QString upper = first.first().toString().toUpper();
    const char32_t scalar = upper.toUcs4().value(0);
    const QChar::Category category = QChar::category(scalar);
    // Both ranges rely on the order of QChar::Category. A combining mark counts as a letter too.
    const bool letter = (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other) ||
                        (category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing);
    return letter ? upper : QStringLiteral("#");
}

QList<std::pair<QString, QString>> PeopleAlphabet::destinations(const QList<Person> &people)
{
    QList<std::pair<QString, QString>> result;
    QSet<QString> seen;
    for (const Person &person : people) {
        const QString letter = initial(person.name);
        // The first person wins: Анна, Борис, Алла give А with Анна's id and Б with Борис's.
        if (seen.contains(letter))
            continue;
        seen.insert(letter);
        result.append({letter, person.id});
    }
    return result;
}

QList<QString> PeopleAlphabet::extraLetters(const QList<std::pair<QString, QString>> &destinations)
{
    QList<QString> extra;
    for (const auto &[letter, id] : destinations)
        if (!russian().contains(letter) && !latin().contains(letter))
            extra.append(letter);
    return extra;
}
