#pragma once

#include <QCollator>
#include <QList>
#include <QString>
#include <QStringView>

// The order a file browser shows names in: case-insensitive, numbers by value ("img2" before
// "img10"). Always built on the Russian locale, the language of the whole interface: a collator of
// the C locale falls back to code-point order, and the order must not depend on the environment the
// program was started in. One instance per thread of use; a collator is not safe to share.
class LocalizedCollator
{
public:
    LocalizedCollator();

    // Negative, zero or positive; zero when the collation finds the texts the same.
    int compare(QStringView a, QStringView b) const;

    // The rank of each text in collation order, with one rank for texts the collation finds the same.
    // Sort keys are made once per text, so sorting by rank costs no collation at all.
    QList<int> ranks(const QList<QString> &texts) const;
    // The places of the texts in collation order; texts the collation finds the same keep their order.
    QList<qsizetype> stableOrder(const QList<QString> &texts) const;

private:
    QCollator m_collator;
};
