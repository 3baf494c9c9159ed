"""Russian reasons for the failures of file operations: the one table of the whole backend, so no
message falls back to the system's English text."""

import errno
import os
import sqlite3

DISK_FULL = (errno.ENOSPC, errno.EDQUOT)

_REASONS = {
    errno.ENOSPC: "диск заполнен",
    errno.EDQUOT: "исчерпана дисковая квота",
    errno.EACCES: "нет прав доступа",
    errno.EPERM: "операция не разрешена",
    errno.EROFS: "диск доступен только для чтения",
    errno.EIO: "ошибка ввода-вывода",
    errno.ELOOP: "на пути символическая ссылка или их слишком много",
    errno.ENAMETOOLONG: "слишком длинный путь",
    errno.ENOENT: "файл или папка не найдены",
    errno.ENOTDIR: "часть пути не является папкой",
    errno.EISDIR: "это папка, а не файл",
    errno.EEXIST: "файл уже существует",
    errno.ENOTEMPTY: "папка не пуста",
    errno.EXDEV: "файл находится на другом диске",
    errno.EMLINK: "слишком много ссылок на файл",
    errno.EMFILE: "открыто слишком много файлов",
    errno.ENFILE: "открыто слишком много файлов",
    errno.EBUSY: "файл занят",
    errno.ETXTBSY: "файл занят",
    errno.EAGAIN: "ресурс временно недоступен",
    errno.EINTR: "операция прервана",
    errno.EINVAL: "недопустимый аргумент",
    errno.EFBIG: "файл слишком велик",
    errno.ENOMEM: "недостаточно памяти",
    errno.ENODEV: "устройство не найдено",
    errno.ENXIO: "устройство не подключено",
    errno.ENOTSUP: "операция не поддерживается этой файловой системой",
    errno.ENOSYS: "операция не поддерживается системой",
    errno.ESPIPE: "это канал, а не файл",
    errno.EPIPE: "канал закрыт",
    errno.ESTALE: "устаревший дескриптор сетевого диска",
    errno.ENOTCONN: "диск отключён",
    errno.ETIMEDOUT: "время ожидания истекло",
    errno.EHOSTDOWN: "сетевой диск недоступен",
    errno.EHOSTUNREACH: "сетевой диск недоступен",
    errno.ENETDOWN: "сеть недоступна",
    errno.ENETUNREACH: "сеть недоступна",
    errno.ECONNREFUSED: "соединение отклонено",
    errno.ECONNRESET: "соединение разорвано",
    errno.ENOLCK: "файл нельзя заблокировать",
    errno.EDEADLK: "файл заблокирован",
    errno.EBADF: "файл уже закрыт",
    errno.ENODATA: "данных нет",
    errno.EOVERFLOW: "значение слишком велико",
    errno.ECHILD: "дочерний процесс не найден",
    errno.ESRCH: "процесс не найден",
    errno.E2BIG: "слишком длинный список аргументов",
    errno.ENOEXEC: "файл не является программой",
    errno.EFAULT: "неверный адрес",
    errno.ERANGE: "значение вне допустимых пределов",
    errno.EILSEQ: "недопустимая последовательность байтов",
    errno.EUCLEAN: "файловая система диска повреждена; проверь диск",
    errno.EBADMSG: "данные на диске повреждены",
    errno.ENOMEDIUM: "носитель извлечён",
    errno.EREMOTEIO: "ошибка ввода-вывода на удалённом диске",
    errno.ECANCELED: "операция отменена",
}
# EWOULDBLOCK and EOPNOTSUPP are the same numbers as EAGAIN and ENOTSUP on Linux.

# SQLite's primary result codes met by a copy or a check of a database file.
_DATABASE_REASONS = {
    sqlite3.SQLITE_FULL: _REASONS[errno.ENOSPC],
    sqlite3.SQLITE_CORRUPT: "база данных повреждена",
    sqlite3.SQLITE_NOTADB: "файл не является базой данных",
    sqlite3.SQLITE_READONLY: "база данных доступна только для чтения",
    sqlite3.SQLITE_IOERR: _REASONS[errno.EIO],
    sqlite3.SQLITE_CANTOPEN: "файл базы данных не открывается",
    sqlite3.SQLITE_BUSY: "база данных занята другой программой",
    sqlite3.SQLITE_LOCKED: "база данных занята другой программой",
    sqlite3.SQLITE_NOMEM: _REASONS[errno.ENOMEM],
    sqlite3.SQLITE_PERM: _REASONS[errno.EACCES],
}


def errno_text(code):
    """The Russian text of an errno value; one the table does not know still reads as Russian, with
    its number for whoever looks closer and never the English code name."""
    return _REASONS.get(code) or f"система не смогла выполнить операцию (код ошибки {code})"


def errno_in_text(text):
    """The errno value whose English text `text` holds (another program's message written in the C
    locale), or None."""
    for code in sorted(_REASONS, key=lambda known: -len(os.strerror(known))):
        if os.strerror(code) in text:
            return code
    return None


def _own_message(error):
    """The Russian text of our own errors (CommandError, plain_files.NotPlainFile and the like), or None."""
    message = getattr(error, "message", None)
    return message if isinstance(message, str) and message else None


def _own_or_system(error):
    """Our own text of error, else the system's reason for its errno, else None."""
    message = _own_message(error)
    if message:
        return message
    code = getattr(error, "errno", None)
    if isinstance(code, int) and code:
        return errno_text(code)
    return None


def reason(error):
    """What went wrong, in Russian: our own text, else from the error's errno when it has one."""
    known = _own_or_system(error)
    if known:
        return known
    if getattr(error, "sqlite_errorcode", None) == sqlite3.SQLITE_CONSTRAINT_TRIGGER:
        return str(error)  # a trigger of the catalog's own, which says why in Russian
    database_code = database_error_code(error)
    if database_code is not None:
        return _DATABASE_REASONS.get(database_code, "ошибка базы данных")
    return "непредвиденная ошибка"


def picture_failure(error):
    """Why a picture could not be read: our own text, the system's reason, or what a decoder's refusal
    means."""
    known = _own_or_system(error)
    if known:
        return known
    if isinstance(error, MemoryError):
        return errno_text(errno.ENOMEM)
    return "формат изображения не распознан или файл повреждён"


def database_error_code(error):
    """SQLite's primary result code of error, or None when it is no SQLite error."""
    code = getattr(error, "sqlite_errorcode", None)
    return code & 0xFF if isinstance(code, int) else None


def is_disk_full(error):
    return getattr(error, "errno", None) in DISK_FULL or database_error_code(error) == sqlite3.SQLITE_FULL


def is_absent(error):
    """Whether the error says that the file is not there, rather than that it cannot be reached."""
    return isinstance(error, (FileNotFoundError, NotADirectoryError))


def disk_full_message(where, what=_REASONS[errno.ENOSPC]):
    return f"Не удалось сохранить изменения: {what} ({where}). Освободи место на диске и повтори действие."

