"""The hidden ".kestrela.ini" beside the photos of a folder: the names and face frames of its
photos, so that they travel with the folder. The catalog stays the main store; these files
are written from it and read back into it only on the user's request.

The file is INI text in UTF-8:

    ; comment
    version = 1

    [IMG_0001.jpg]
    face = 0.25, 0.125, 0.1, 0.15; Анна
    face = 0.6, 0.2, 0.1, 0.1

A section is a photo file of the folder; each "face" is the frame's left, top, width and
height as fractions of the upright picture, then, for a named face, ";" and the name.
Backslashes, control characters and blanks at either end of a name are written as escapes
("\\\\", "\\xHH"), so every name and file name survives a line of its own."""

import contextlib
import errno
import math
import os
import re
import secrets
import stat
import time

from ..catalog.catalog_paths import rel_fits
from ..core.os_errors import reason

FILE_NAME = ".kestrela.ini"
VERSION = 1
SIZE_LIMIT = 16 * 1024 * 1024
# A temporary file older than this was left by a process that died while writing.
LEFTOVER_SECONDS = 60
_TEMPORARY = re.compile(re.escape(FILE_NAME) + r"\.[0-9a-f]{12}\.tmp")
_ESCAPE = re.compile(r"\\(\\|x[0-9A-Fa-f]{2})")
# A frame's number as this program writes it (the shortest exact decimal, possibly with an
# exponent), and no longer than any such text: a number is never parsed from an unbounded text.
_NUMBER = re.compile(r"[0-9]{1,20}(\.[0-9]{1,20})?([eE]-?[0-9]{1,3})?")
_VERSION_DIGITS = 6
_HEADER = (
    "; Kestrela: имена людей и рамки лиц на фотографиях этой папки.\n"
    "; Рамка: левый край, верхний край, ширина и высота в долях фотографии; затем имя.\n"
)


class AnnotationFileError(Exception):
    """A file that cannot be read as annotations; the text is Russian."""

    def __init__(self, message):
        super().__init__(message)
        self.message = message


def escape(text):
    escaped = []
    last = len(text) - 1
    for position, character in enumerate(text):
        if character == "\\":
            escaped.append("\\\\")
        elif ord(character) < 0x20 or ord(character) == 0x7F or (character == " " and position in (0, last)):
            escaped.append(f"\\x{ord(character):02x}")
        else:
            escaped.append(character)
    return "".join(escaped)


def unescape(text, line):
    if "\\" not in text:
        return text
    remainder = _ESCAPE.sub("", text)
    if "\\" in remainder:
        raise AnnotationFileError(f"строка {line}: неверная последовательность после «\\»")
    return _ESCAPE.sub(lambda match: "\\" if match.group(1) == "\\" else chr(int(match.group(1)[1:], 16)), text)


def _number(value):
    return repr(float(value))


def render(photos):
    """The file's bytes for {file name: [(box, name)]}; photos and faces in a fixed order,
    so that the same annotations always give the same bytes."""
    lines = [_HEADER, f"version = {VERSION}\n"]
    for file_name in sorted(photos):
        lines.append(f"\n[{escape(file_name)}]\n")
        for box, name in sorted(photos[file_name]):
            frame = ", ".join(_number(value) for value in box)
            lines.append(f"face = {frame}; {escape(name)}\n" if name else f"face = {frame}\n")
    return "".join(lines).encode("utf-8")


def _box(text, line):
    parts = [part.strip(" \t") for part in text.split(",")]
    if len(parts) != 4 or not all(_NUMBER.fullmatch(part) for part in parts):
        raise AnnotationFileError(f"строка {line}: рамка лица должна быть четырьмя числами через запятую")
    x, y, width, height = (float(part) for part in parts)
    slack = 1e-9
    if not all(math.isfinite(value) for value in (x, y, width, height)) or not (
        x >= 0 and y >= 0 and width > 0 and height > 0 and x + width <= 1 + slack and y + height <= 1 + slack
    ):
        raise AnnotationFileError(f"строка {line}: рамка лица выходит за пределы фотографии")
    return (x, y, width, height)


def parse(data):
    """{file name: [(box, name)]} of a file's bytes; AnnotationFileError names the first fault."""
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError:
        raise AnnotationFileError("файл не в кодировке UTF-8") from None
    photos = {}
    section = None
    version = None
    for number, raw in enumerate(text.split("\n"), start=1):
        line = raw.rstrip("\r").strip(" \t")
        if not line or line[0] in ";#":
            continue
        if line[0] == "[":
            if not line.endswith("]"):
                raise AnnotationFileError(f"строка {number}: заголовок раздела не закрыт «]»")
            section = unescape(line[1:-1], number)
            if not section or "/" in section or section in (".", ".."):
                raise AnnotationFileError(f"строка {number}: раздел должен называть файл этой папки")
            if section in photos:
                raise AnnotationFileError(f"строка {number}: фотография «{section}» указана дважды")
            if version is None:
                raise AnnotationFileError("в начале файла нет строки «version»")
            photos[section] = []
            continue
        key, equals, value = line.partition("=")
        key, value = key.strip(" \t"), value.strip(" \t")
        if not equals:
            raise AnnotationFileError(f"строка {number}: ожидалось «ключ = значение»")
        if section is None and key == "version" and version is None:
            if not value.isascii() or not value.isdigit():
                raise AnnotationFileError(f"строка {number}: версия должна быть числом")
            if len(value.lstrip("0")) > _VERSION_DIGITS:
                raise AnnotationFileError("файл записан более новой версией программы; обнови Kestrela")
            version = int(value)
            if version > VERSION:
                raise AnnotationFileError("файл записан более новой версией программы; обнови Kestrela")
        elif section is not None and key == "face":
            frame, _, name = value.partition(";")
            photos[section].append((_box(frame, number), unescape(name.strip(" \t"), number)))
        else:
            raise AnnotationFileError(f"строка {number}: неизвестный ключ «{key}»")
    if version is None:
        raise AnnotationFileError("в файле нет строки «version»")
    return photos


LINKED_FOLDER = "папка — символическая ссылка"
OUTSIDE_FOLDER = "в каталоге путь к папке ведёт за пределы добавленной папки"


class LinkedFile(AnnotationFileError):
    """A link in the file's place: never read; a write replaces it."""

    def __init__(self):
        super().__init__("файл разметки — символическая ссылка; он не читается")


@contextlib.contextmanager
def opened_folder(root_path, rel):
    """A descriptor of the folder rel inside the added folder root_path, reached without following
    a link below root_path: a folder replaced by a link to somewhere else is neither read nor
    written, nor one the catalog names by ".." (edited elsewhere). Every file operation of this
    module works through it."""
    if rel and not rel_fits(rel):
        raise AnnotationFileError(OUTSIDE_FOLDER)
    descriptor = os.open(root_path, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    try:
        for part in rel.split("/") if rel else ():
            try:
                inner = os.open(part, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC, dir_fd=descriptor)
            except OSError as error:
                if error.errno in (errno.ELOOP, errno.ENOTDIR) and _is_link(part, descriptor):
                    raise AnnotationFileError(LINKED_FOLDER) from None
                raise
            os.close(descriptor)
            descriptor = inner
        yield descriptor
    finally:
        os.close(descriptor)


def _is_link(name, folder):
    try:
        return stat.S_ISLNK(os.lstat(name, dir_fd=folder).st_mode)
    except OSError:
        return False


def read(folder):
    """The bytes of the file in the folder (a descriptor), or None when it has none; OSError when it
    cannot be read. Only a regular file is read, so a pipe or a device put in its place cannot
    stall the command, and a link is not followed."""
    try:
        descriptor = os.open(FILE_NAME, os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW | os.O_CLOEXEC, dir_fd=folder)
    except FileNotFoundError:
        return None
    except OSError as error:
        if error.errno == errno.ELOOP:
            raise LinkedFile() from None
        raise
    with os.fdopen(descriptor, "rb") as handle:
        if not stat.S_ISREG(os.fstat(descriptor).st_mode):
            raise AnnotationFileError("это не обычный файл")
        data = handle.read(SIZE_LIMIT + 1)
    if len(data) > SIZE_LIMIT:
        raise AnnotationFileError("файл слишком велик")
    return data


def write(folder, data):
    """Puts data in place as the file of the folder (a descriptor) in one rename: a reader sees the
    old file or the new one, never a part. A link in its place is replaced, never written through."""
    _remove_leftovers(folder)
    temporary = f"{FILE_NAME}.{secrets.token_hex(6)}.tmp"
    descriptor = os.open(
        temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o666, dir_fd=folder
    )
    try:
        try:
            view = memoryview(data)
            while view:
                view = view[os.write(descriptor, view):]
            os.fsync(descriptor)
        finally:
            os.close(descriptor)
        os.replace(temporary, FILE_NAME, src_dir_fd=folder, dst_dir_fd=folder)
    except BaseException:
        try:
            os.unlink(temporary, dir_fd=folder)
        except OSError:
            pass
        raise
    _sync_folder(folder)


def remove(folder):
    """Removes the file of the folder (a descriptor); False when there was none. Only a regular
    file is removed."""
    try:
        if not stat.S_ISREG(os.lstat(FILE_NAME, dir_fd=folder).st_mode):
            raise AnnotationFileError("это не обычный файл")
        os.unlink(FILE_NAME, dir_fd=folder)
    except FileNotFoundError:
        return False
    _sync_folder(folder)
    return True


def _sync_folder(folder):
    # The rename survives a power cut only once the folder itself is on disk; some file systems
    # (network shares, FAT) cannot sync a folder, and the file is in place all the same.
    try:
        os.fsync(folder)
    except OSError:
        pass


def _remove_leftovers(folder):
    now = time.time()
    try:
        with os.scandir(folder) as entries:
            for entry in entries:
                if entry.name.startswith(FILE_NAME + ".") and _TEMPORARY.fullmatch(entry.name):
                    try:
                        if now - entry.stat(follow_symlinks=False).st_mtime > LEFTOVER_SECONDS:
                            os.unlink(entry.name, dir_fd=folder)
                    except OSError:
                        pass
    except OSError:
        pass


def failure_text(error):
    """What went wrong with a folder's file, in Russian."""
    if isinstance(error, AnnotationFileError):
        return error.message
    return reason(error)
