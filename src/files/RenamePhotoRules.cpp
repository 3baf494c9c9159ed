/*
 * Pure decisions for renaming a photo, kept apart from widgets and the store. The field starts
 * from currentName, canSave gates the button, decide turns a press into one of four outcomes, and
 * closesAfter judges a later catalog.
 */
#include "files/RenamePhotoRules.h"

#include "model/CanonicalText.h"

namespace RenamePhotoRules {

namespace {

QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString currentName(const Photo &photo)
{
    return lastComponent(photo.rel);
}

QString hint(const Photo &photo)
{
    const QString name = lastComponent(photo.path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot does not start an extension: ".hidden" gives none, while "a.tar.gz" gives
    // "gz".
    const QString extension = dot <= 0 ? QString() : name.mid(dot + 1);
    return QStringLiteral("Сохрани расширение .") + extension +
           QStringLiteral(
               ". Новое имя появится и в файловом менеджере, и в каталоге; имена людей и рамки сохранятся.");
}

bool canSave(const QString &name, bool busy)
{
    return !busy && !name.trimmed().isEmpty();
}

SaveDecision decide(const Photo &photo, const QString &name, bool busy)
{
    if (!canSave(name, busy))
        return {};
    // Trimming serves the comparison alone, so " a.jpg " closes the sheet when the photo is
    // already "a.jpg"; the checks below look at the name as typed.
    const QString trimmed = name.trimmed();
    if (CanonicalText::equal(trimmed, currentName(photo)))
        return {SaveDecision::Kind::close};
    if (name.contains(QLatin1Char('/')))
        return {SaveDecision::Kind::refuse, QStringLiteral("Имя файла не может содержать «/».")};
    if (name.contains(QChar(0)))
        return {SaveDecision::Kind::refuse, QStringLiteral("Имя файла не может содержать нулевой символ.")};
    if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        return {SaveDecision::Kind::refuse, QStringLiteral("Имя «%1» не может быть именем файла.").arg(name)};
    return {SaveDecision::Kind::send};
}

bool closesAfter(bool saving, const std::optional<QString> &catalogPath, const QString &originalPath)
{
    // A photo absent from the catalog has no path, which keeps the sheet open.
    return saving && catalogPath && *catalogPath != originalPath;
}

} // namespace RenamePhotoRules
