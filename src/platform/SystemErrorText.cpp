#include "platform/SystemErrorText.h"

#include <cerrno>

QString systemErrorText(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("Файл не найден.");
    case EACCES:
        return QStringLiteral("Нет прав доступа к файлу.");
    case EPERM:
        // What the system says of a file locked against changes (chattr +i), which no right opens:
        // the stand-in names such a file the same way when it refuses to write it.
        return QStringLiteral("Файл защищён от изменений.");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("На диске недостаточно места.");
    case EEXIST:
        return QStringLiteral("Файл с таким именем уже существует.");
    case ECANCELED:
        return QStringLiteral("Операция отменена.");
    case EROFS:
        return QStringLiteral("Диск доступен только для чтения.");
    case ELOOP:
        return QStringLiteral("Путь ведёт через символическую ссылку.");
    case EISDIR:
        return QStringLiteral("Это папка, а не файл.");
    case ENOTDIR:
        return QStringLiteral("Часть пути не является папкой.");
    case ENAMETOOLONG:
        return QStringLiteral("Слишком длинное имя файла.");
    case EXDEV:
        return QStringLiteral("Файл нельзя переместить на другой диск.");
    case EBUSY:
        return QStringLiteral("Файл занят.");
    case EIO:
        return QStringLiteral("Ошибка чтения или записи на диске.");
    case EINVAL:
        return QStringLiteral("Недопустимое имя файла.");
    case ENOTCONN:
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        // A drive pulled out: its FUSE process gone (ENOTCONN), or the device itself.
        return QStringLiteral("Диск отключён.");
    default:
        return QStringLiteral("Системная ошибка (код %1).").arg(error);
    }
}
