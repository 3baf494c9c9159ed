/*
 * Builds the texts shown for metadata whose character set stayed unknown, adding one fixed suffix
 * to the doubtful ones. contains looks a trimmed text up in the reading's list; marked and
 * placeTitle ask it directly, keywords and description through marked. The results are for
 * display, and the metadata itself is only read.
 */
#include "model/UncertainTexts.h"

#include <QStringList>

namespace UncertainTexts {

bool contains(const FileMetadata &metadata, const QString &text)
{
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && metadata.uncertainTexts && metadata.uncertainTexts->contains(trimmed);
}

namespace {
const QString mark = QStringLiteral(" (кодировка не определена)");
}

QString marked(const FileMetadata &metadata, const QString &text)
{
    return contains(metadata, text) ? text + mark : text;
}

QString description(const FileMetadata &metadata)
{
    // An addition to such a caption is shown after it, on its own lines: the caption alone is marked.
    const QString text = metadata.description.value_or(QString());
    // With "A" in the list, a caption of the two lines "A" and "B" gets the suffix after "A"; the
    // line break in the test keeps "AB" from matching.
    if (metadata.uncertainTexts) {
        for (const QString &uncertain : *metadata.uncertainTexts) {
            if (text.startsWith(uncertain + u'\n'))
                return uncertain + mark + text.mid(uncertain.size());
        }
    }
    return marked(metadata, text);
}

QString keywords(const FileMetadata &metadata)
{
    QStringList shown;
    for (const QString &keyword : metadata.keywords)
        shown.append(marked(metadata, keyword));
    return shown.join(QStringLiteral(", "));
}

QString placeTitle(const FileMetadata &metadata, const QString &title)
{
    if (!metadata.location || title.isEmpty())
        return title;
    const ShootingLocation &place = *metadata.location;
    // One doubtful name marks the whole title, once, since the title is not searched for the name.
    for (const QString &name : {place.country, place.city, place.region, place.place}) {
        if (contains(metadata, name))
            return title + mark;
    }
    return title;
}

QString note(const FileMetadata &metadata)
{
    if (!metadata.uncertainTexts || metadata.uncertainTexts->isEmpty())
        return {};
    // The template supplies the outer quotes, so A and B come out as «A», «B».
    const QString texts = metadata.uncertainTexts->join(QStringLiteral("», «"));
    if (metadata.uncertainTexts->size() == 1)
        return QStringLiteral("Кодировка не определена: «%1». Текст останется в файле как есть; "
                              "чтобы исправить, очисти поле и добавь верный текст.")
            .arg(texts);
    return QStringLiteral("Кодировка не определена: «%1». Эти тексты останутся в файле как есть; "
                          "чтобы исправить, очисти поля с ними и добавь верные тексты.")
        .arg(texts);
}

} // namespace UncertainTexts
