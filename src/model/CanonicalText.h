#pragma once

#include <QString>
#include <QStringView>

// Ids and names are compared by canonical equivalence: a precomposed and a decomposed spelling of the
// same text are one id. The stored text stays as the backend sent it; comparisons and hash keys go
// through the composed (NFC) form computed here.
class CanonicalText
{
public:
    // The composed form of a text, usable as a hash or map key. Texts that cannot change under
    // composition (every code unit below U+0300, which covers ASCII ids and Latin-1) come back as a
    // shared copy without any work.
    static QString key(const QString &text);

    static bool equal(const QString &a, const QString &b);

    // True when composition cannot change the text, so the text is its own key.
    static bool isComposedTrivially(QStringView text);
};
