"""Writing a metadata change into photo files through exiftool: a copy beside the file is
edited and then replaces it in one rename, so the picture's bytes are never re-encoded and a
failure leaves the file as it was; the catalog's record follows in the same transaction."""

import datetime
import filecmp
import os
import re
import shutil

from ..core.protocol import Answer, Change, ChangeMode, Place
from ..core import bounded_json
from ..catalog.catalog_db import RecordIds
from ..metadata import iptc_text
from ..files import kept_originals
from ..core.arguments import ARGUMENT_LIMIT, ensure_known_keys
from ..core.errors import CommandError, FileRefusal, listed, reason_without_name
from ..metadata.exif_room import fits_in_exif
from ..metadata.exiftool_session import ExifTool, ExifToolLimit
from ..metadata.file_metadata import (
    DESCRIPTION_TAGS, EXIF_DESCRIPTION, IPTC_CAPTION, IPTC_KEYWORDS, IPTC_PLACE_TAGS, KEYWORD_TAGS, PLACE_TAGS, WRITABLE_FORMATS, XMP_DESCRIPTION, XMP_KEYWORDS, FileTexts, current_revision, merged, merged_keywords, read_file_tags, read_with_exiftool, text_list
)
from ..metadata.file_places import MANUAL, SETTLEMENT_CENTRE, method_text, place_statements
from ..photos.image_probe import probe_photo
from ..files.added_folders import SWAPPED
from ..files.file_replacement import (
    DRIVE_AWAY, NO_ROOM, FileReplacements, ensure_room, replaceable, room_for, room_refusal
)
from ..metadata.metadata_reading import UNREADABLE, catalog_reading, file_refusal, read_metadata
from ..core.os_errors import reason
from ..photos.photo_import import PhotoImport, remove_thumbnail
from ..files.photo_files import drive_away, requested_photo_files

DATE = re.compile(r"(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2}))?)?")
# What the metadata editors send: "ДД.ММ.ГГГГ ЧЧ:ММ:СС" (the time may be shorter) or a year alone.
EDITOR_DATE = re.compile(r"(\d{1,2})\.(\d{1,2})\.(\d{4}) (\d{1,2}):(\d{2})(?::(\d{2}))?")
YEAR = re.compile(r"\d{4}")


def _escaped(text):
    # Values travel with -E: newlines and ampersands survive exiftool's line-based argument file, and
    # so does a first blank, which the argument file drops after "=".
    text = text.replace("&", "&amp;").replace("\r", "&#xd;").replace("\n", "&#xa;")
    return f"&#x{ord(text[0]):x};{text[1:]}" if text[:1].isspace() else text


def _unescaped(text):
    return text.replace("&#xa;", "\n").replace("&#xd;", "\r").replace("&amp;", "&")


def _assign(tag, value=""):
    return f"-{tag}={_escaped(value)}"


def read_changes(arguments, index):
    """The change object at index: "@" and the selection file that carries it (the application's
    form, since a long description does not fit in one command-line argument), or its JSON text."""
    if arguments.text(index).startswith("@"):
        return checked_changes(arguments.selection(index))
    return parse_changes(arguments.text(index))


def parse_changes(text):
    try:
        changes = bounded_json.loads(text, ARGUMENT_LIMIT)
    except ValueError as error:
        raise CommandError("Изменения метаданных переданы не как JSON.") from error
    return checked_changes(changes)


_CHANGE_CHECKS = {
    Change.SHOT_DATE: lambda value: isinstance(value, str),
    Change.DESCRIPTION: lambda value: isinstance(value, str),
    Change.DESCRIPTION_MODE: lambda value: value == ChangeMode.ADD,
    Change.KEYWORDS: lambda value: isinstance(value, list) and all(isinstance(item, str) for item in value),
    Change.KEYWORDS_MODE: lambda value: value == ChangeMode.ADD,
    Change.LOCATION: lambda value: isinstance(value, dict),
}


def checked_changes(changes):
    """The change object, refused whole when a key of it is unknown or of the wrong kind: a change
    is written as it was meant or not at all."""
    if not isinstance(changes, dict):
        raise CommandError("Изменения метаданных должны быть объектом JSON.")
    ensure_known_keys(changes, Change, "в изменениях метаданных")
    for key, valid in _CHANGE_CHECKS.items():
        if key in changes and not valid(changes[key]):
            raise CommandError(f"Изменение метаданных «{key}» имеет неверный вид.")
    if Change.LOCATION in changes:
        ensure_known_keys(changes[Change.LOCATION], Place, "в месте съёмки")
    if not any(key in changes for key in (Change.SHOT_DATE, Change.DESCRIPTION, Change.KEYWORDS, Change.LOCATION)):
        raise CommandError("Нет изменений метаданных для записи.")
    return changes


def _date_arguments(text):
    if text == "":
        return [_assign("EXIF:DateTimeOriginal"), _assign("EXIF:CreateDate"), _assign("XMP-photoshop:DateCreated")]
    if YEAR.fullmatch(text):
        # A year alone has no place in EXIF's full date; XMP holds it as it is.
        return [_assign("EXIF:DateTimeOriginal"), _assign("EXIF:CreateDate"), _assign("XMP-photoshop:DateCreated", text)]
    match = DATE.fullmatch(text)
    if match:
        year, month, day, hour, minute, second = (part or "00" for part in match.groups())
    else:
        match = EDITOR_DATE.fullmatch(text)
        if not match:
            raise CommandError("Дата съёмки должна иметь вид ГГГГ, ДД.ММ.ГГГГ ЧЧ:ММ:СС или ГГГГ-ММ-ДДTЧЧ:ММ:СС.")
        day, month, year, hour, minute, second = (part or "00" for part in match.groups())
    try:
        datetime.datetime(int(year), int(month), int(day), int(hour), int(minute), int(second))
    except ValueError as error:
        raise CommandError(f"Дата съёмки «{text}» не существует.") from error
    value = f"{year}:{int(month):02d}:{int(day):02d} {int(hour):02d}:{minute}:{second}"
    return [_assign("EXIF:DateTimeOriginal", value), _assign("EXIF:CreateDate", value),
            _assign("XMP-photoshop:DateCreated")]


def _number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def _gps_arguments(group, latitude, longitude, method):
    if group == "GPS":
        point = [_assign("GPS:GPSLatitude", f"{abs(latitude):.7f}"), _assign("GPS:GPSLatitudeRef", "N" if latitude >= 0 else "S"),
                 _assign("GPS:GPSLongitude", f"{abs(longitude):.7f}"), _assign("GPS:GPSLongitudeRef", "E" if longitude >= 0 else "W")]
    else:
        # XMP keeps the direction with the number; exiftool takes signed degrees.
        point = [_assign("XMP-exif:GPSLatitude", f"{latitude:.7f}"), _assign("XMP-exif:GPSLongitude", f"{longitude:.7f}")]
    return point + [_assign(f"{group}:GPSProcessingMethod", method)]


_XMP_POINT_CLEARED = [_assign("XMP-exif:GPSLatitude"), _assign("XMP-exif:GPSLongitude"), _assign("XMP-exif:GPSProcessingMethod")]


def _location_arguments(location, tags, uncertain=()):
    arguments = []
    # A file that names its place in IPTC (older programs, agencies) has it set and cleared there
    # with XMP's, so that it holds one place.
    iptc = any(tag in tags for tag in IPTC_PLACE_TAGS.values())
    for key, tag in PLACE_TAGS.items():
        value = location.get(key, "")
        if not isinstance(value, str):
            raise CommandError("Место съёмки передано в неверном виде.")
        if value.strip() and value.strip() in uncertain and value.strip() == _held_text(tags, IPTC_PLACE_TAGS[key]).strip():
            continue  # the editor sends back an IPTC name whose set is not known: it stays where it is, unread
        # Only the names that change are written: a spot added to a place leaves the city, country
        # and region the file holds as they are.
        for written in (tag, IPTC_PLACE_TAGS[key]) if iptc else (tag,):
            text = _fitted(written, [value.strip()])[0]
            if text != str(tags.get(written, "")).strip():
                arguments.append(_assign(written, text))
    latitude, longitude = location.get(Place.LATITUDE), location.get(Place.LONGITUDE)
    has_point = _number(latitude) and _number(longitude)
    if has_point and not (-90 <= latitude <= 90 and -180 <= longitude <= 180):
        raise CommandError("Координаты места съёмки вне допустимых пределов.")
    replace = location.get(Place.REPLACE_COORDINATES) is True
    approximate = location.get(Place.APPROXIMATE) is True
    exif_point = "GPS:GPSLatitude" in tags
    xmp_centre = method_text(tags.get("XMP-exif:GPSProcessingMethod")) == SETTLEMENT_CENTRE
    exact_point = exif_point or ("XMP-exif:GPSLatitude" in tags and not xmp_centre)
    # Exact coordinates in the file stay unless the user asked to replace them. A settlement's
    # centre is never written as the photo's EXIF position: XMP keeps it, marked as a centre, so
    # that it reads back as approximate; a point set on the map is marked as manual.
    if replace and exif_point and not (has_point and not approximate):
        arguments.append("-GPS:all=")
    if has_point and approximate:
        arguments += _gps_arguments("XMP-exif", latitude, longitude, SETTLEMENT_CENTRE)
    elif has_point and (replace or not exact_point):
        arguments += _gps_arguments("GPS", latitude, longitude, MANUAL if location.get(Place.MANUAL) is True else "")
        if xmp_centre or replace:
            arguments += _XMP_POINT_CLEARED
    elif not has_point and (replace or (approximate and xmp_centre)):
        # Cleared, or a centre that belonged to a city the user has since changed.
        arguments += _XMP_POINT_CLEARED
    return arguments


def _held_text(tags, tag):
    value = tags.get(tag)
    return value if isinstance(value, str) and value.strip() else ""


def _unsure(text, uncertain):
    """Whether a text the file holds is one no write may carry into another field: its set is not known
    (uncertain: such texts), or a reading put U+FFFD where it could not read a byte."""
    return text.strip() in uncertain or "\ufffd" in text


def description_values(changes, tags, uncertain=(), kept=()):
    """The description tags the change writes, as {tag: new text}; an empty text removes the tag.
    An addition goes at the end of every description the file holds, each keeping its own text (an
    agency's IPTC caption may differ from the XMP one); a file without any gets it in XMP and EXIF,
    and so does one whose only description is a text no write carries (`_unsure`), which stays as it
    is and no other field receives. A description in kept (an EXIF text in a single-byte set, whose
    bytes exiftool would write again in UTF-8) is never added to: it stays as it is, and XMP starts
    from it where its set is known. A new description replaces every one the file holds."""
    if Change.DESCRIPTION not in changes:
        return {}
    text = changes[Change.DESCRIPTION]
    held = {tag: _held_text(tags, tag) for tag in DESCRIPTION_TAGS if _held_text(tags, tag)}
    if changes.get(Change.DESCRIPTION_MODE) == ChangeMode.ADD:
        if not text.strip():
            return {}
        sure = {tag: before for tag, before in held.items() if not _unsure(before, uncertain)}
        values = {tag: f"{before}\n{text}" for tag, before in sure.items() if tag not in kept}
        # A new XMP description starts from the caption (or a kept EXIF text): readers that prefer XMP
        # once there is any would lose it otherwise, and IPTC may have to cut it short.
        start = sure[IPTC_CAPTION] if IPTC_CAPTION in values else sure.get(EXIF_DESCRIPTION) if EXIF_DESCRIPTION in kept else None
        if start is not None and XMP_DESCRIPTION not in values:
            values = {XMP_DESCRIPTION: f"{start}\n{text}", **values}
        if values:
            return values
        # Beside texts no write carries, the addition alone, where no such text is.
        return {tag: text for tag in (XMP_DESCRIPTION, EXIF_DESCRIPTION) if tag not in held}
    if not text:
        return {tag: "" for tag in DESCRIPTION_TAGS if tag in tags}
    return {XMP_DESCRIPTION: text, EXIF_DESCRIPTION: text, **({IPTC_CAPTION: text} if IPTC_CAPTION in held else {})}


def keyword_arguments(changes, tags, uncertain=()):
    """exiftool's assignments for the keywords of a change. Added keywords go after each list the
    file holds (XMP's always), each only where the list lacks it, and the list's own items stay as
    they are, empty and blank ones included ("+=": exiftool reads an assignment of an empty value as
    a deletion). A new XMP list starts from the IPTC keywords, which readers that prefer XMP would
    lose otherwise: those that are not blank and whose set is known (uncertain: the texts whose set is
    not). New keywords replace every list; none empties them."""
    if Change.KEYWORDS not in changes:
        return []
    typed = merged([keyword.strip() for keyword in changes[Change.KEYWORDS] if keyword.strip()])
    lists = {tag: text_list(tags.get(tag)) for tag in KEYWORD_TAGS if tag in tags}
    if changes.get(Change.KEYWORDS_MODE) == ChangeMode.ADD:
        if not typed:
            return []
        arguments = []
        for tag, held in lists.items():
            # What IPTC's limit left of a keyword is that keyword (`merged_keywords`).
            kept = set(held) | set(merged_keywords(held)) if tag == XMP_KEYWORDS else set(held)
            arguments += [f"-{tag}+={_escaped(item)}" for item in merged(_fitted(tag, typed)) if item not in kept]
        if XMP_KEYWORDS not in lists:
            start = [item for item in lists.get(IPTC_KEYWORDS, []) if item.strip() and not _unsure(item, uncertain)]
            arguments += [_assign(XMP_KEYWORDS, item) for item in merged_keywords(start, typed)]
        return arguments
    if not typed:
        return [_assign(tag) for tag in lists]
    # In one command exiftool's first "=" of a list replaces it and the others add to it.
    return [_assign(tag, item) for tag in KEYWORD_TAGS if tag == XMP_KEYWORDS or tag in lists
            for item in (merged_keywords if tag == XMP_KEYWORDS else merged)(_fitted(tag, typed))]


def _fitted(tag, texts):
    """Texts as they go into the tag: cut to IPTC's limit for the field, whole anywhere else."""
    limit = iptc_text.LIMITS.get(tag)
    return [iptc_text.cut(text, limit) for text in texts] if limit else texts


XMP_ONLY_NOTE = "Описание не помещается в EXIF, поэтому записано только в XMP."


def change_arguments(changes, tags, exif_description=True, texts=None):
    """exiftool's assignments for a change object (an `IptcWrite`), given the file's current tags and
    its IPTC and EXIF texts (`FileTexts`). Without exif_description a new description goes to XMP alone
    (EXIF's is cleared, not left stale), while an addition leaves EXIF's own text as it was and reaches
    XMP."""
    arguments = []
    texts = texts or FileTexts()
    iptc = texts.iptc
    uncertain = set(texts.uncertain)
    if Change.SHOT_DATE in changes:
        # The editor sends the time as typed: blanks around it are no part of it.
        arguments += _date_arguments(" ".join(changes[Change.SHOT_DATE].split()))
    descriptions = description_values(changes, tags, uncertain, _kept(texts))
    if not exif_description and EXIF_DESCRIPTION in descriptions:
        if changes.get(Change.DESCRIPTION_MODE) != ChangeMode.ADD:
            descriptions[EXIF_DESCRIPTION] = ""
        else:
            exif_text = descriptions.pop(EXIF_DESCRIPTION)
            descriptions.setdefault(XMP_DESCRIPTION, exif_text)
    # The caption is cut to IPTC's limit in the set it is written in (_iptc_arguments).
    arguments += [_assign(tag, text if tag == IPTC_CAPTION else _fitted(tag, [text])[0]) for tag, text in descriptions.items()]
    arguments += keyword_arguments(changes, tags, uncertain)
    if Change.LOCATION in changes:
        arguments += _location_arguments(changes[Change.LOCATION], tags, uncertain)
    additions = {tag for tag, mode, key in ((IPTC_CAPTION, Change.DESCRIPTION_MODE, Change.DESCRIPTION), (IPTC_KEYWORDS, Change.KEYWORDS_MODE, Change.KEYWORDS))
                 if key in changes and changes.get(mode) == ChangeMode.ADD}
    return _iptc_arguments(arguments, iptc, tags, additions)


def _kept(texts):
    """The description tags a write never adds to: EXIF's where it is in a single-byte set."""
    return {EXIF_DESCRIPTION} if texts.fields.legacy(EXIF_DESCRIPTION) else set()


def _iptc_tag(argument):
    """The IPTC tag an exiftool assignment sets or adds to, or None."""
    return argument[1:].partition("=")[0].rstrip("+") if argument.startswith("-IPTC:") else None


class IptcWrite:
    """exiftool's assignments of a write, with the set exiftool is to write IPTC texts in (its
    -charset iptc) where the block declares none."""

    def __init__(self, arguments, charset="UTF8"):
        self.arguments, self.charset = arguments, charset

    def __bool__(self):
        return bool(self.arguments)


def _iptc_arguments(arguments, iptc, tags, additions):
    """The write of arguments, so that it changes in the IPTC block only what the user changed. A
    block that declares UTF-8 gets the new texts in UTF-8, as the declaration says. A block that
    declares no UTF-8 and keeps texts another program wrote in a legacy set keeps each of them byte
    for byte, undeclared: a new text goes beside them only where it reads as written in their set
    (`IptcTexts.writing_sets`), ASCII always. A block whose legacy texts the write replaces, or that
    holds none, is declared UTF-8. Either way a dataset takes its new texts only where the block then
    reads them as typed and keeps reading its other texts as it did (`_refused_tags`); elsewhere it
    is left as it was (an addition, which XMP holds whole) or goes (a replacement, which XMP and EXIF
    hold). An addition to the caption keeps the caption's bytes before it, or leaves the caption
    alone. A block whose declaration its bytes belie (Latin-1 over UTF-8 or Cyrillic bytes) is never
    declared anew: a new text goes into it only as a reader that follows the declaration reads it."""
    assigned = {}
    for argument in arguments:
        if _iptc_tag(argument):
            assigned.setdefault(_iptc_tag(argument), []).append(_unescaped(argument.partition("=")[2]))
    if not any(value for values in assigned.values() for value in values):
        return IptcWrite(arguments)
    belied = iptc.belied_declaration
    utf8 = iptc.declared_utf8 or (not belied and not iptc.legacy_left(assigned, additions))
    if utf8:
        encoding = lambda text: text.encode("utf-8")  # noqa: E731
    elif belied:
        encoding = lambda text: iptc.written(text, (belied,))  # noqa: E731
    else:
        sets = iptc.writing_sets()
        encoding = lambda text: iptc.written(text, sets)  # noqa: E731
    declaration = [] if iptc.declared_utf8 or belied or not utf8 else [_assign("IPTC:CodedCharacterSet", "UTF8")]
    refused = {tag for tag, values in assigned.items() if any(value and encoding(value) is None for value in values)}

    def write(refused):
        kept = [argument for argument in arguments if _iptc_tag(argument) not in refused]
        kept = _fitted_caption(kept, iptc, additions, encoding)
        kept += [_assign(tag) for tag in sorted(refused - additions) if tag in tags]
        written = any(_iptc_tag(argument) and argument.partition("=")[2] for argument in kept)
        return kept + (declaration if written else [])

    refused = _refused_tags(iptc, assigned, additions, refused, write, encoding)
    kept = write(refused)
    if utf8:
        return IptcWrite(kept)
    carried = [encoding(_unescaped(argument.partition("=")[2])) for argument in kept if _iptc_tag(argument)]
    codec, charset = next(((codec, name) for codec, name in iptc_text.CARRIERS.items()
                           if all(_carries(raw, codec) for raw in carried)), (None, None))
    if codec is None:  # bytes no set carries (undefined in both): the new texts stay in XMP and EXIF
        return IptcWrite([argument for argument in arguments if not _iptc_tag(argument)]
                         + [_assign(tag) for tag in sorted(set(assigned) - additions) if tag in tags])
    return IptcWrite([_carried(argument, encoding, codec) if _iptc_tag(argument) else argument for argument in kept], charset)


_DATASETS = {f"IPTC:{name}": number for number, name in iptc_text.TEXT_DATASETS.items()}


def _refused_tags(iptc, assigned, additions, refused, write, encoding):
    """refused, and the IPTC tags whose new texts the block would not read back as typed, or beside
    which it would read its other texts otherwise (`IptcTexts.reads_as_written`). Where the whole
    write does not read right, each tag is tried on its own after those already taken, so a keyword
    that tips the block does not keep a description that does not out of IPTC."""
    replaced = {(2, _DATASETS[tag]) for tag in assigned if tag in _DATASETS and tag not in additions}
    if iptc.reads_as_written(_written_datasets(write(refused), encoding), replaced):
        return refused
    tried = [tag for tag in assigned if tag not in refused]
    refused = refused | set(tried)
    for tag in tried:
        if iptc.reads_as_written(_written_datasets(write(refused - {tag}), encoding), replaced):
            refused = refused - {tag}
    return refused


def _written_datasets(arguments, encoding):
    """What the IPTC assignments of a write put into the block, as `IptcTexts.reads_as_written` takes
    it: exiftool's first "=" of a dataset overwrites its texts (an empty value with none), each later
    one and each "+=" adds to them, and a dataset of one text keeps the last."""
    written = {}
    for argument in arguments:
        tag = _iptc_tag(argument)
        if tag == "IPTC:CodedCharacterSet":
            written[iptc_text.CODED_CHARACTER_SET] = (True, [(b"\x1b%G", None)])
            continue
        if tag not in _DATASETS:
            continue
        number = _DATASETS[tag]
        text = _unescaped(argument.partition("=")[2])
        _overwrites, items = written.setdefault((2, number), (not argument.partition("=")[0].endswith("+"), []))
        if number not in iptc_text.LIST_DATASETS:
            items.clear()
        if text:
            items.append((encoding(text), text))
    return written


def _fitted_caption(arguments, iptc, additions, encoding):
    """arguments with the caption cut to IPTC's limit in the bytes it is written in; an addition that
    would not keep the caption's own bytes before it (a caption whose set is not known, one the
    limit would cut into) leaves the caption as it is."""
    limit = iptc_text.LIMITS[IPTC_CAPTION]
    old = next(iter(iptc.texts.get(iptc_text.CAPTION, [])), None)
    fitted = []
    for argument in arguments:
        if _iptc_tag(argument) == IPTC_CAPTION:
            text = _unescaped(argument.partition("=")[2])
            written = encoding(text)
            if written is not None and len(written) > limit:
                text = iptc_text.cut(text, limit) if written == text.encode("utf-8") else text[:limit].rstrip()
                written = encoding(text)
            if IPTC_CAPTION in additions and old is not None and old.raw.strip(b"\0"):
                held = old.raw.rstrip(b"\0") if old.legacy else old.text.encode("utf-8")
                if not old.known or written is None or not written.startswith(held):
                    continue
            argument = _assign(IPTC_CAPTION, text)
        fitted.append(argument)
    return fitted


def _carries(raw, codec):
    """Whether exiftool, writing IPTC in the set, writes these bytes from their reading in it."""
    try:
        return raw.decode(codec).encode(codec) == raw
    except UnicodeError:
        return False


def _carried(argument, encoding, codec):
    """An IPTC assignment whose value is the bytes of its text in the block's set, read in the set
    exiftool is told to write (codec)."""
    target, _, value = argument.partition("=")
    return f"{target}={_escaped(encoding(_unescaped(value)).decode(codec))}"


UNWRITABLE_FORMAT = "формат файла не допускает записи метаданных"
# exiftool's refusals as the user is told them; its own words stay only where none of these fits.
DAMAGED = "файл повреждён"
_REFUSALS = (
    # What exiftool says when the drive has no room for its copy.
    (re.compile(r"error writing output file|no space|disk full", re.IGNORECASE), NO_ROOM),
    (re.compile(r"Not a valid (\w+) \(looks more like an? (\w+)\)", re.IGNORECASE),
     "внутри не {0}, а {1}: расширение имени не совпадает с содержимым"),
    (re.compile(r"not (yet )?supported|can't currently write|doesn't support|unknown file type", re.IGNORECASE),
     UNWRITABLE_FORMAT),
    (re.compile(r"corrupt|format error|not a valid|truncated|bad \w+ (segment|header|directory)|error reading",
                re.IGNORECASE), DAMAGED),
)


def _meaning(message):
    """What exiftool's English message means, in Russian, or None where no known refusal fits."""
    for pattern, text in _REFUSALS:
        match = pattern.search(message)
        if match:
            return text.format(*(match.groups() or ()))
    return None


def exiftool_refusal(name, errors, working_path):
    """The refusal the user reads when exiftool would not write the copy at working_path. Its
    English stays out of the window: a message no known refusal fits is told in general words.
    exiftool names any failure to finish its copy a failure to write it, a file cut short among them:
    its warnings tell a damaged file, and the drive's free room tells whether room was short."""
    lines = [line.strip() for line in errors.splitlines() if line.strip()]
    message = next((line for line in lines if line.startswith("Error")), lines[0] if lines else "")
    message = message.replace(working_path, name).replace(os.path.dirname(working_path), "…")
    meaning = _meaning(message)
    if meaning == NO_ROOM:
        if any(_meaning(line) == DAMAGED for line in lines):
            meaning = DAMAGED
        elif room_for(working_path, 2):
            meaning = "файл не удалось изменить"
    return _refused(name, meaning or "файл не удалось изменить")


def unreadable_reason(message):
    """Why exiftool could not read a file, from its English message (empty when it gave none)."""
    return _meaning(message) or "файл не удалось прочитать как изображение"


WRITE_REFUSED = "метаданные не записаны"


def _refused(name, why):
    return FileRefusal(name, listed(why, WRITE_REFUSED))


def write_change(context, tool, photo, changes, revision=None):
    """Writes changes into one photo's file and its new reading into the catalog, in one
    transaction whose failure puts the original file back. True when the description went to
    XMP alone; None when the file already held the change and was left alone. The file is read,
    copied and replaced inside its folder held from the start (file_replacement.FileReplacements.hold)."""
    name = os.path.basename(photo.rel)
    database = context.database
    replacements = FileReplacements(database)
    try:
        with replacements:
            path = replacements.hold(photo, name, WRITE_REFUSED)
            return _write_held(context, tool, photo, changes, revision, replacements, path, name)
    except (CommandError, OSError) as error:
        if replacements.unsettled:
            # The old file could not be put back now: the journal waits for the drive.
            why, when = replacements.unsettled_reason()
            raise _refused(name, f"{why}; прежний файл вернётся на место, {when}") from error
        if isinstance(error, OSError):
            raise _refused(name, room_refusal(error, photo.path) or reason(error)) from error
        raise


def _write_held(context, tool, photo, changes, revision, replacements, path, name):
    """write_change with the photo's file at path inside its held folder."""
    original = replaceable(path, name, WRITE_REFUSED)
    if revision is not None and current_revision(path) != revision:
        raise FileRefusal(name, listed("файл изменился после чтения метаданных", WRITE_REFUSED) + " Открой их заново и повтори.",
                          f"Файл «{name}» изменился после чтения метаданных; открой их заново и повтори.")
    try:
        refusal = file_refusal(path)
    except UNREADABLE:  # exiftool tells what is wrong with the file
        refusal = None
    if refusal:
        raise _refused(name, refusal)
    texts = FileTexts.of_file(path)
    try:
        tags = read_file_tags(tool, path, texts=texts)
    except ExifToolLimit as error:
        raise _refused(name, error.reason) from error
    file_type = str(tags.get("File:FileType", "")).upper()
    if not file_type:
        # Only a file exiftool read may be judged by its format.
        raise _refused(name, unreadable_reason(str(tags.get("ExifTool:Error", ""))))
    if file_type not in WRITABLE_FORMATS:
        raise _refused(name, UNWRITABLE_FORMAT)
    exif_text = description_values(changes, tags, set(texts.uncertain), _kept(texts)).get(EXIF_DESCRIPTION)
    old = tags.get(EXIF_DESCRIPTION)
    exif_description = exif_text is None or file_type != "JPEG" or fits_in_exif(
        path, exif_text, old if isinstance(old, str) else ""
    )
    arguments = change_arguments(changes, tags, exif_description, texts)
    if not arguments:
        return None  # the file already holds what the change asks for
    ensure_room(path, 2, name, WRITE_REFUSED)
    database = context.database
    edited = replacements.new_file(path)
    shutil.copyfile(path, edited)
    try:
        output, errors = tool.execute("-E", "-m", "-overwrite_original", *arguments.arguments, edited,
                                      iptc_charset=arguments.charset)
    except ExifToolLimit as error:
        raise _refused(name, error.reason) from error
    if b"1 image files unchanged" in output:
        return None  # nothing the change clears or sets was different: the file stays as it is
    if b"1 image files updated" not in output:
        if replacements.away(path) == DRIVE_AWAY:
            raise _refused(name, DRIVE_AWAY)
        raise exiftool_refusal(name, errors, edited)
    if filecmp.cmp(path, edited, shallow=False):
        # exiftool rewrote the values the file holds, to the same bytes
        return None
    with database.transaction() as connection:
        replacements.check(path, original, name)
        kept_originals.keep(database, connection, photo.photo_id, path, photo.rel, photo.path)
        replacements.replace(photo.photo_id, photo.stamp, path, edited, original, name)
        result = probe_photo(path, database.thumbnail_folder)
        away = replacements.away(path)
        if away is not None:
            # Read through the descriptors that hold a drive unmounted meanwhile, or a folder no longer
            # at its path: the change is not kept.
            raise _refused(name, away)
        if result is not None and "thumbnailError" in result:
            raise _refused(name, f"не удалось записать миниатюру в папку каталога ({result['thumbnailError']}); файл оставлен прежним")
        if result is None or set(result) & {"error", "tooLarge"}:
            raise _refused(name, "после записи файл не удалось прочитать; он оставлен прежним")
        if result["thumb"] != photo.thumb:
            database.on_rollback(lambda: remove_thumbnail(database.thumbnail_folder, result["thumb"]))
        connection.execute(
            f"UPDATE photos SET {PhotoImport.UPDATE_FIELDS} WHERE id = ?",
            (result["size"], result["mtime_ns"], result["signature"], result["stamp"], result["thumb"],
             result["date"], result["shot_date"], result["width"], result["height"], photo.photo_id),
        )
        for statement in place_statements(photo.photo_id, result["place"]):
            connection.execute(*statement)
    if photo.thumb != result["thumb"]:
        remove_thumbnail(database.thumbnail_folder, photo.thumb)
    return not exif_description


WRITE_ACTION = ("записать метаданные", "записать метаданные в")


def write_metadata(context):
    arguments = context.arguments
    photo = requested_photo_files(context, [arguments.text(0)], WRITE_ACTION)[0]
    changes = read_changes(arguments, 1)
    revision = arguments.text(2)
    with ExifTool() as tool:
        xmp_only = write_change(context, tool, photo, changes, revision)
        record = read_metadata(photo.photo_id, photo.path, current_revision(photo.path))
        # Named as every reading is, so the editor and the inspector keep the place they showed.
        context.output.emit({Answer.METADATA: catalog_reading(context.database, photo.photo_id, read_with_exiftool(tool, record))})
        # The catalog comes last: its message, what was written and where, is the status that stays.
        name = os.path.basename(photo.rel)
        if xmp_only is None:
            context.send_catalog(f"Файл «{name}» уже содержит эти метаданные и не изменён.")
        else:
            note = f" {XMP_ONLY_NOTE}" if xmp_only else ""
            context.send_catalog(f"Метаданные записаны в файл «{name}».{note}")


def photo_batch_metadata(context):
    ids = context.arguments.text_list(0)
    changes = read_changes(context.arguments, 1)
    errors = []
    written = unchanged = xmp_only = 0
    total = len(ids)
    online_before = context.view.root_availability()
    with ExifTool() as tool:
        for done, id_text in enumerate(ids):
            context.output.progress("Записываю метаданные в файлы", done, total)
            try:
                photo = requested_photo_files(context, [id_text], WRITE_ACTION)[0]
                outcome = write_change(context, tool, photo, changes)
            except CommandError as error:
                # The window names the file before each reason.
                why = reason_without_name(error)
                if not why.startswith((DRIVE_AWAY, SWAPPED)) and drive_away(context, RecordIds.parse(RecordIds.PHOTO, id_text), online_before):
                    # Whatever step the pulled drive failed (exiftool finding no image in a file it can no
                    # longer read, the copy of its original failing on the card's side), the file is not
                    # damaged, and the catalog's folder is not what went away. A folder swapped for a link
                    # may lead to another drive, yet none was pulled.
                    why = listed(DRIVE_AWAY, WRITE_REFUSED)
                errors.append({Answer.PHOTO: id_text, Answer.ERROR: why})
                continue
            if outcome is None:
                unchanged += 1
            else:
                written += 1
                xmp_only += outcome
    context.output.progress("Записываю метаданные в файлы", total, total, force=True)
    context.output.emit({Answer.BATCH_RESULT: {Answer.WRITTEN: written, Answer.ERRORS: errors}})
    kept = f" Без изменений: {unchanged}." if unchanged else ""
    note = f" Описание не помещается в EXIF, поэтому записано только в XMP: {xmp_only}." if xmp_only else ""
    context.send_catalog(f"Метаданные записаны в файлы: {written}.{kept} Ошибок: {len(errors)}.{note}")
