"""The duplicate search's rules: exact copies by the SHA-256 of the file, similar photos by the
difference hash and mean colour of the upright picture, the kept hashes and the report; the
commands that search and plan are commands.commands_duplicates."""

import datetime
import hashlib
import os
import unicodedata


from ..catalog.catalog_content import DUPLICATE_REPORT, PAYLOAD_LIMIT, stored_json
from ..catalog.catalog_db import RecordIds
from ..core.arguments import ensure_known_keys
from ..core.errors import CommandError
from ..core.protocol import Argument, Scope

# Largest difference-hash distance (of 64 bits) and mean-colour difference (per channel, of
# 255) of two photos that count as alike at each level. "exact" compares file bytes only.
LEVELS = {
    Argument.EXACT: None,
    Argument.STRICT: (4, 12),
    Argument.SIMILAR: (10, 28),
    Argument.WIDE: (16, 48),
}


def _text(value, message):
    if not isinstance(value, str):
        raise CommandError(message)
    return unicodedata.normalize("NFC", value)


def parse_scope(value):
    """The scope of a selection file as (folders, includeSubfolders, value to report back)."""
    message = "Область поиска дублей повреждена: ожидались папки и признак подпапок."
    if not isinstance(value, dict) or not isinstance(value.get(Scope.FOLDERS), list):
        raise CommandError(message)
    ensure_known_keys(value, Scope, "в области поиска дублей")
    subfolders = value.get(Scope.INCLUDE_SUBFOLDERS)
    if not isinstance(subfolders, bool):
        raise CommandError(message)
    folders = []
    for folder in value[Scope.FOLDERS]:
        if not isinstance(folder, dict):
            raise CommandError(message)
        ensure_known_keys(folder, Scope, "в папке области поиска дублей")
        entry = (_text(folder.get(Scope.ROOT), message), _text(folder.get(Scope.RELATIVE), message).strip("/"))
        if entry not in folders:
            folders.append(entry)
    reported = {
        Scope.FOLDERS: [{Scope.ROOT: root, Scope.RELATIVE: relative} for root, relative in folders],
        Scope.INCLUDE_SUBFOLDERS: subfolders,
    }
    return folders, subfolders, reported


def in_scope(photo, folders, subfolders):
    root = RecordIds.make(RecordIds.ROOT, photo.root_id)
    rel = unicodedata.normalize("NFC", photo.rel)
    parent = os.path.dirname(rel)
    for folder_root, relative in folders:
        if folder_root != root:
            continue
        if parent == relative or (subfolders and (relative == "" or parent.startswith(relative + "/"))):
            return True
    return False


def _signed(bits):
    """A 64-bit hash as SQLite's signed integer."""
    return bits - (1 << 64) if bits is not None and bits >= 1 << 63 else bits


def _unsigned(bits):
    return bits + (1 << 64) if bits is not None and bits < 0 else bits


class HashStore:
    """The stored fingerprints; a photo's are reused while its stamp is unchanged."""

    def __init__(self, database):
        self.database = database

    def valid(self, photos):
        stamps = {photo.photo_id: photo.stamp for photo in photos}
        known = {}
        for photo_id, stamp, digest, picture, colour in self.database.execute(
            "SELECT photo, stamp, sha256, picture, colour FROM photo_hashes"
        ):
            if stamps.get(photo_id) == stamp:
                known[photo_id] = {"sha256": digest, "picture": _unsigned(picture), "colour": colour}
        return known

    def save(self, rows):
        with self.database.transaction() as connection:
            connection.executemany(
                "INSERT OR REPLACE INTO photo_hashes (photo, stamp, sha256, picture, colour) VALUES (?, ?, ?, ?, ?)",
                [
                    (photo.photo_id, photo.stamp, hashes["sha256"], _signed(hashes["picture"]), hashes["colour"])
                    for photo, hashes in rows
                ],
            )


def _popcount(values):
    """Bits set in each of an array of unsigned 64-bit integers."""
    import numpy

    values = values - ((values >> numpy.uint64(1)) & numpy.uint64(0x5555555555555555))
    values = (values & numpy.uint64(0x3333333333333333)) + ((values >> numpy.uint64(2)) & numpy.uint64(0x3333333333333333))
    values = (values + (values >> numpy.uint64(4))) & numpy.uint64(0x0F0F0F0F0F0F0F0F)
    return (values * numpy.uint64(0x0101010101010101)) >> numpy.uint64(56)


def alike_pairs(pictures, colours, distance, colour_distance, block=256):
    """(i, j) of every two pictures within both distances; pictures and colours are lists of
    ints (None for a picture that could not be decoded).

    The colours are compared first, on pictures sorted by their red mean: a block of rows then
    only meets the columns whose red is within reach, and only colour-alike pairs have their
    hash bits counted."""
    usable = [index for index, picture in enumerate(pictures) if picture is not None]
    if len(usable) < 2:
        return []
    # Imported here: it costs every other command a third of a second at start.
    import numpy

    channels = numpy.array(
        [[(colours[index] >> shift) & 0xFF for shift in (16, 8, 0)] for index in usable], dtype=numpy.int16
    )
    order = numpy.argsort(channels[:, 0], kind="stable")
    channels = channels[order]
    hashes = numpy.array([pictures[index] for index in usable], dtype=numpy.uint64)[order]
    reds = channels[:, 0]
    count = len(usable)
    pairs = []
    for start in range(0, count, block):
        stop = min(start + block, count)
        reach = int(numpy.searchsorted(reds, int(reds[stop - 1]) + colour_distance, side="right"))
        rows, columns = channels[start:stop, None, :], channels[None, start:reach, :]
        gap = numpy.abs(rows - columns).max(axis=2)
        first, second = numpy.nonzero(gap <= colour_distance)
        first = first + start
        second = second + start
        later = second > first
        first, second = first[later], second[later]
        if not len(first):
            continue
        close = _popcount(hashes[first] ^ hashes[second]) <= distance
        pairs.extend(zip(order[first[close]].tolist(), order[second[close]].tolist()))
    return [(usable[i], usable[j]) for i, j in pairs]


class _Components:
    def __init__(self, count):
        self.parent = list(range(count))

    def find(self, item):
        while self.parent[item] != item:
            self.parent[item] = self.parent[self.parent[item]]
            item = self.parent[item]
        return item

    def join(self, first, second):
        first, second = self.find(first), self.find(second)
        if first != second:
            self.parent[max(first, second)] = min(first, second)


def find_groups(photos, hashes, level):
    """Lists of indexes into photos, two or more each: exact copies at "exact", and at the
    other levels everything joined by exact copies or alike pictures."""
    components = _Components(len(photos))
    first_with_digest = {}
    for index, photo in enumerate(photos):
        digest = hashes[photo.photo_id]["sha256"]
        if digest in first_with_digest:
            components.join(first_with_digest[digest], index)
        else:
            first_with_digest[digest] = index
    if LEVELS[level] is not None:
        distance, colour_distance = LEVELS[level]
        pictures = [hashes[photo.photo_id]["picture"] for photo in photos]
        colours = [hashes[photo.photo_id]["colour"] for photo in photos]
        for first, second in alike_pairs(pictures, colours, distance, colour_distance):
            components.join(first, second)
    members = {}
    for index in range(len(photos)):
        members.setdefault(components.find(index), []).append(index)
    return [indexes for indexes in members.values() if len(indexes) > 1]


def _member(photo, hashes):
    return {
        "id": photo.id_text,
        "path": photo.path,
        "thumb": photo.thumb,
        "hash": hashes["sha256"],
        "stamp": photo.stamp,
        "width": photo.width,
        "height": photo.height,
        "size": photo.size,
    }


def build_report(photos, hashes, level, errors, scope):
    groups = []
    for indexes in find_groups(photos, hashes, level):
        chosen = sorted((photos[index] for index in indexes), key=lambda photo: (photo.path, photo.photo_id))
        digests = {hashes[photo.photo_id]["sha256"] for photo in chosen}
        ids = ",".join(photo.id_text for photo in chosen)
        groups.append({
            "id": "d" + hashlib.sha1(ids.encode("utf-8")).hexdigest()[:16],
            "kind": Argument.EXACT if len(digests) == 1 else Argument.SIMILAR,
            "members": [_member(photo, hashes[photo.photo_id]) for photo in chosen],
        })
    groups.sort(key=lambda group: (group["kind"] != Argument.EXACT, group["members"][0]["path"]))
    report = {
        "groups": groups,
        "level": level,
        "checked": len(photos),
        "errors": errors,
        "created": datetime.datetime.now().strftime("%d.%m.%Y %H:%M"),
    }
    if scope is not None:
        report["scope"] = scope
    return report


def stored_report(database):
    """The last report, or None; a report that cannot be read (in a catalog from elsewhere) counts as none."""
    row = database.execute("SELECT value FROM stored_answers WHERE name = ?", (DUPLICATE_REPORT,)).fetchone()
    try:
        return stored_json(row[0], PAYLOAD_LIMIT) if row else None
    except ValueError:
        return None
