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
    return marked(metadata, metadata.description.value_or(QString()));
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
    return QStringLiteral("В IPTC файла есть тексты в старой кодировке, которую не удалось определить: «%1». "
                          "Они показаны так, как записаны, и при сохранении останутся в файле без изменений; "
                          "новые описание и ключевые слова запишутся в XMP.")
        .arg(metadata.uncertainTexts->join(QStringLiteral("», «")));
}

} // namespace UncertainTexts
