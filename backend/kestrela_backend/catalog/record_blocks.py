"""The long lists of the catalog answer (photos, faces, places), written from joined record texts
kept in files, one per list and block of row ids: an answer hands a few hundred files to the kernel to copy into
its output instead of stepping every row.

Every text written gets a new file name, and record_blocks names the file and its length of each
block that is still valid. A file thus never changes once it is named; one the table no longer
names is removed. A catalog put back from a backup finds its blocks' files, or joins them anew
where they are gone."""

import contextlib
import functools
import os
import sqlite3

from .catalog_paths import block_file
from .catalog_steps import KeptList
from .leftover_names import pid_in_name, process_runs
from ..core.output import RawJson, copy_file
from .place_records import place_records_text

_PHOTOS = "SELECT CAST(p.record AS BLOB) FROM photos p JOIN roots r ON r.id = p.root WHERE r.archived = 0 AND "
_IN_BLOCK = "BETWEEN ? AND ? ORDER BY"
# What each list holds of the rows of one block (the ids bound are the block's first and last).
_MEMBERS = {
    KeptList.PHOTOS: f"{_PHOTOS} p.missing = 0 AND p.id {_IN_BLOCK} p.id",
    KeptList.MISSING_PHOTOS: f"{_PHOTOS} p.missing = 1 AND p.acknowledged = 0 AND p.id {_IN_BLOCK} p.id",
    KeptList.ACKNOWLEDGED_MISSING_PHOTOS: f"{_PHOTOS} p.missing = 1 AND p.acknowledged = 1 AND p.id {_IN_BLOCK} p.id",
    KeptList.FACES: (
        "SELECT CAST(f.record AS BLOB) FROM faces f JOIN photos p ON p.id = f.photo JOIN roots r ON r.id = p.root "
        f"WHERE p.missing = 0 AND r.archived = 0 AND f.id {_IN_BLOCK} f.id"
    ),
}
# Place records are made in Python, so their numbers are written exactly as every other answer
# writes them (SQLite's JSON keeps 15 digits of a coordinate).
_JOINED = {KeptList.LOCATIONS: place_records_text}
_TABLES = {list_: "faces" if list_ == KeptList.FACES else "photos" for list_ in (*_MEMBERS, *_JOINED)}
_PARTIAL = ".partial-"
# A catalog that cannot be written now still answers, with the blocks it could not keep joined
# for this answer only.
_UNWRITABLE = (sqlite3.SQLITE_READONLY, sqlite3.SQLITE_FULL, sqlite3.SQLITE_BUSY)


class KeptFile:
    """A kept block in an answer; joined anew should its file have gone since it was checked."""

    __slots__ = ("path", "length", "join")

    def __init__(self, path, length, join):
        self.path = path
        self.length = length
        self.join = join

    def write_to(self, stream):
        try:
            source = os.open(self.path, os.O_RDONLY | os.O_NOFOLLOW)
        except OSError:
            stream.write(self.join())
            return
        try:
            if os.fstat(source).st_size == self.length:
                copy_file(source, stream, self.length)
            else:
                stream.write(self.join())
        finally:
            os.close(source)


class RecordBlocks:
    """The kept blocks of one catalog: checks them, keeps those the triggers dropped and writes
    the lists from them."""

    def __init__(self, database):
        self.database = database
        self.folder = database.list_folder
        self._blocks = {}
        self._kept = {}

    def blocks(self, kept_list):
        """The numbers of the blocks that hold rows of the list's table, in order: found by one look
        into the id index per block, so that ids far apart (a counter a restored copy set high) cost
        what the rows cost, never what the numbers between them would."""
        table = _TABLES[kept_list]
        if table not in self._blocks:
            found = []
            query = f"SELECT MIN(id) FROM {table} WHERE id >= ?"
            row_id = self.database.execute(query, (0,)).fetchone()[0]
            while row_id is not None:
                block = row_id >> KeptList.BLOCK_BITS
                found.append(block)
                following = (block + 1) << KeptList.BLOCK_BITS
                if following >= 1 << 63:
                    break
                row_id = self.database.execute(query, (following,)).fetchone()[0]
            self._blocks[table] = found
        return self._blocks[table]

    def join(self, kept_list, block):
        """The block's text made from its rows now: their record texts joined by commas."""
        first = block << KeptList.BLOCK_BITS
        last = first + (1 << KeptList.BLOCK_BITS) - 1
        if kept_list in _JOINED:
            return _JOINED[kept_list](self.database, first, last)
        rows = self.database.execute(_MEMBERS[kept_list], (first, last))
        return b",".join([row[0] for row in rows])

    def refresh(self):
        """Finds the kept blocks whose files are whole, and joins and keeps the others, in one
        transaction; what cannot be kept now is joined again when the answer is written."""
        self._kept = {}
        stale = []
        unheld = False
        held = {(kept_list, block) for kept_list in _TABLES for block in self.blocks(kept_list)}
        rows = self.database.execute("SELECT list, block, file, length FROM record_blocks").fetchall()
        for kept_list, block, name, length in rows:
            if (kept_list, block) not in held:
                # A block that holds no rows (kept by an earlier build, which kept every block up to
                # the largest id: millions of them for a counter set high) goes with its file.
                unheld = True
            elif self._whole(name, length):
                self._kept[kept_list, block] = (name, length)
            else:
                stale.append((kept_list, block))
        missing = [
            (kept_list, block)
            for kept_list in _TABLES
            for block in self.blocks(kept_list)
            if (kept_list, block) not in self._kept
        ]
        if self.database.connection.in_transaction:
            return
        if not (missing or stale or unheld):
            # The files of blocks whose last row went (their kept rows went with it) go too.
            self._remove_unnamed({name for _, _, name, _ in rows})
            return
        made = {}
        try:
            with self.database.transaction() as connection:
                if unheld:
                    # All at once (SQLite empties a table without looking at each row) and the kept
                    # blocks named again: a row at a time, millions take minutes.
                    connection.execute("DELETE FROM record_blocks")
                    connection.executemany(
                        "INSERT INTO record_blocks (list, block, file, length) VALUES (?, ?, ?, ?)",
                        [(*key, name, length) for key, (name, length) in self._kept.items()],
                    )
                else:
                    connection.executemany("DELETE FROM record_blocks WHERE list = ? AND block = ?", stale)
                with contextlib.suppress(OSError):  # the blocks not written are joined for this answer
                    os.makedirs(self.folder, mode=0o700, exist_ok=True)
                    for key in missing:
                        made[key] = self._write(self.join(*key))
                connection.executemany(
                    "INSERT OR REPLACE INTO record_blocks (list, block, file, length) VALUES (?, ?, ?, ?)",
                    [(*key, name, length) for key, (name, length) in made.items()],
                )
        except sqlite3.OperationalError as error:
            if getattr(error, "sqlite_errorcode", 0) & 0xFF not in _UNWRITABLE:
                raise
            made = {}
        self._kept.update(made)
        self._remove_unnamed()

    def _whole(self, name, length):
        if not name:
            return length == 0
        # A name this backend never gives a block (a path, "..") names no block: it is joined anew.
        path = block_file(self.folder, name)
        try:
            return path is not None and os.lstat(path).st_size == length
        except OSError:
            return False

    def _write(self, text):
        """(file name, length) of a new file holding text; no file for an empty text."""
        if not text:
            return "", 0
        name = os.urandom(12).hex()
        partial = os.path.join(self.folder, f"{_PARTIAL}{os.getpid()}-{name}")
        try:
            with open(partial, "wb") as handle:
                handle.write(text)
            os.rename(partial, os.path.join(self.folder, name))
        except OSError:
            with contextlib.suppress(OSError):
                os.unlink(partial)
            raise
        return name, len(text)

    def _remove_unnamed(self, named=None):
        """Removes the files record_blocks (or named, the names it holds) does not name."""
        try:
            names = os.listdir(self.folder)
        except OSError:
            return
        if named is None:
            named = {row[0] for row in self.database.execute("SELECT file FROM record_blocks")}
        for name in names:
            if name in named:
                continue
            pid = pid_in_name(name, _PARTIAL)
            if pid is not None and process_runs(pid):
                continue
            with contextlib.suppress(OSError):
                os.unlink(os.path.join(self.folder, name))

    def empty(self, kept_list):
        """Whether the list holds no record, from the blocks refresh() found or kept; the others
        joined to see."""
        return not any(
            self._kept[kept_list, block][1] if (kept_list, block) in self._kept else self.join(kept_list, block)
            for block in self.blocks(kept_list)
        )

    def list_json(self, kept_list):
        """The list as one JSON array, from the blocks refresh() found or kept; the others joined
        as they are written."""

        def pieces():
            yield b"["
            separator = b""
            for block in self.blocks(kept_list):
                kept = self._kept.get((kept_list, block))
                if kept is None:
                    piece = self.join(kept_list, block)
                elif kept[1]:
                    piece = KeptFile(block_file(self.folder, kept[0]), kept[1], functools.partial(self.join, kept_list, block))
                else:
                    piece = None
                if piece:
                    yield separator
                    yield piece
                    separator = b","
            yield b"]"

        return RawJson(pieces())
