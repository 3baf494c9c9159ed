"""Russian reasons for the failures of file operations that a user can do something about."""

import errno
import os

DISK_FULL = (errno.ENOSPC, errno.EDQUOT)

_REASONS = {
    errno.ENOSPC: "диск заполнен",
    errno.EDQUOT: "исчерпана дисковая квота",
    errno.EACCES: "нет прав доступа",
    errno.EPERM: "операция не разрешена",
    errno.EROFS: "диск доступен только для чтения",
    errno.EIO: "ошибка ввода-вывода",
    errno.ELOOP: "слишком много символических ссылок",
    errno.ENAMETOOLONG: "слишком длинный путь",
    errno.ENOENT: "файл или папка не найдены",
    errno.ENOTDIR: "часть пути не является папкой",
    errno.EMFILE: "открыто слишком много файлов",
    errno.ENFILE: "открыто слишком много файлов",
    errno.EBUSY: "файл занят",
}


def reason(error):
    """What went wrong, in Russian where the error is a known one."""
    code = getattr(error, "errno", None)
    if code in _REASONS:
        return _REASONS[code]
    if code:
        return os.strerror(code)
    return str(error) or type(error).__name__


def is_disk_full(error):
    return getattr(error, "errno", None) in DISK_FULL


def is_absent(error):
    """Whether the error says that the file is not there, rather than that it cannot be reached."""
    return isinstance(error, (FileNotFoundError, NotADirectoryError))


def disk_full_message(where, what=_REASONS[errno.ENOSPC]):
    return f"Не удалось сохранить изменения: {what} ({where}). Освободи место на диске и повтори действие."
