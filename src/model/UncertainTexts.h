#pragma once

#include "model/FileMetadata.h"

#include <QString>

// The texts a reading found in a file's IPTC in a legacy character set that it could not tell (the
// reading's "uncertainTexts"): the editors and the inspector show them as the file holds them, each
// marked, and a save never writes them again.
namespace UncertainTexts {

// Whether the reading marks `text` (compared without the blanks around it).
bool contains(const FileMetadata &metadata, const QString &text);
// `text`, marked where the reading could not tell its character set.
QString marked(const FileMetadata &metadata, const QString &text);
// The file's description and keywords (joined with ", ") as the editors show what the file holds; a
// description that begins with such a text on a line of its own (an addition after it) marks that line.
QString description(const FileMetadata &metadata);
QString keywords(const FileMetadata &metadata);
// The title of the file's place, marked where one of its names is such a text.
QString placeTitle(const FileMetadata &metadata, const QString &title);
// What a marked text means for the user, or nothing where the reading marks none.
QString note(const FileMetadata &metadata);

} // namespace UncertainTexts
