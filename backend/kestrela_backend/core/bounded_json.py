"""JSON read from outside this process (arguments, selection files, the files beside the catalog and
on the user's drives, exiftool's answers) and JSON this backend writes (answers and files).

What is read is bounded: its size, its nesting (a value nested past the interpreter's recursion
limit raises RecursionError, which is no ValueError, so nothing would catch it) and its numbers
(finite, and whole numbers within the 64 bits the application reads them into). What is written
never holds NaN or Infinity, which JSON does not have and the application's parser refuses."""

import json
import math

from . import plain_files

DEPTH_LIMIT = 32
_INT_LIMIT = 1 << 63


class JsonRefused(ValueError):
    """Text that is no JSON this backend takes; `reason` says why in Russian."""

    def __init__(self, reason):
        super().__init__(reason)
        self.reason = reason


def _out_of_range(text):
    raise JsonRefused(f"число {text[:40]} вне допустимых пределов")


def _number_readers(out_of_range):
    """parse_float and parse_int that hand a number beyond the finite doubles or 64 bits to
    out_of_range(text)."""

    def real(text):
        value = float(text)
        return value if math.isfinite(value) else out_of_range(text)

    def whole(text):
        value = int(text)
        return value if -_INT_LIMIT <= value < _INT_LIMIT else out_of_range(text)

    return real, whole


def _decoder(out_of_range):
    real, whole = _number_readers(out_of_range)
    return json.JSONDecoder(parse_constant=out_of_range, parse_float=real, parse_int=whole)


# Made once: a decoder made per text would cost more than the texts of a catalog's records take to read.
_DECODERS = {False: _decoder(_out_of_range), True: _decoder(str)}


def _too_deep(value):
    """Whether value nests deeper than DEPTH_LIMIT. Iterative, since value came from outside."""
    pending = [(value, 1)]
    while pending:
        item, depth = pending.pop()
        if depth > DEPTH_LIMIT:
            return True
        for child in item.values() if type(item) is dict else item if type(item) is list else ():
            if type(child) in (dict, list):
                pending.append((child, depth + 1))
    return False


def loads(data, limit, numbers_out_of_range_as_text=False):
    """The value of data (bytes in UTF-8, or text) of at most limit bytes or characters; JsonRefused
    for anything else. A number out of range (NaN and Infinity included) refuses the whole text, or
    with numbers_out_of_range_as_text is kept as the text it was written as, for the reader to refuse
    the one value that holds it (a tag a file gives, one record of a file)."""
    if len(data) > limit:
        raise JsonRefused("слишком велик")
    try:
        text = data.decode("utf-8") if isinstance(data, (bytes, bytearray)) else data
    except UnicodeDecodeError:
        raise JsonRefused("не в кодировке UTF-8") from None
    try:
        value = _DECODERS[bool(numbers_out_of_range_as_text)].decode(text)
    except JsonRefused:
        raise
    except RecursionError:
        raise JsonRefused("слишком глубокая вложенность") from None
    except ValueError:
        raise JsonRefused("это не JSON") from None
    # Fewer brackets than the limit cannot nest deeper than it; most texts are not walked.
    if text.count("[") + text.count("{") > DEPTH_LIMIT and _too_deep(value):
        raise JsonRefused("слишком глубокая вложенность")
    return value


def plain_file_bytes(path, limit):
    """Up to limit + 1 bytes of the file at path, opened as plain_files opens a photo: a pipe or a
    device in its place cannot stall the command, and a link is not followed (OSError). JsonRefused
    when it is no regular file."""
    try:
        with plain_files.opened(path) as plain:
            return plain.file.read(limit + 1)
    except plain_files.NotPlainFile as error:
        if error.message == plain_files.LINK:
            raise
        raise JsonRefused(error.message) from None


def load_file(path, limit, numbers_out_of_range_as_text=False):
    """The value of the JSON file at path (as loads reads it), read by plain_file_bytes."""
    return loads(plain_file_bytes(path, limit), limit, numbers_out_of_range_as_text)


def dumps(value, **options):
    """JSON text of value; ValueError for a number JSON cannot hold rather than a token no reader takes."""
    return json.dumps(value, ensure_ascii=False, allow_nan=False, **options)
