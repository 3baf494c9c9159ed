"""The stamps of a photo folder's files for a check, listed by find and sorted by sort, beside the
catalogued ones read in one packed answer, so that an unchanged folder is one comparison."""

import contextlib
import fcntl
import functools
import os
import select
import shutil
import stat
import subprocess

from ..core.child_processes import ending_with_parent
from .folder_walk import PATH_LIMIT, STOP_CHECK_SECONDS, FolderWalk, walk_folder

# A file's stamp as one record: b"<size> <seconds>.<nanoseconds, 9 digits>0 <rel>", the form GNU
# find's "%s %T@ %P" prints (the seconds floored, so a time before 1970 keeps a positive
# fraction). A folder's records, each ended by a NUL and ordered by their paths' bytes, are one
# text: an unchanged folder is found by comparing two texts, with no object made per file.
_FIND_FORMAT = "%s %T@ %P\\0"
# Anything else find lists goes to a file of its own, only so that its name is checked for UTF-8.
_OTHER_FORMAT = "%P\\0"
# By the path (the third field to the end, spaces and all), byte by byte.
_SORT_ARGUMENTS = ["-z", "-t", " ", "-k", "3"]
_NANOSECONDS = 1_000_000_000
STAMPS_FOLDER = "stamps"
_F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)
_PIPE_SIZE = 1 << 20  # the most an unprivileged process may ask for
_PIECE = 1 << 20
# The programs that list a folder (None where one is missing: the walk in Python lists it then).
FIND = shutil.which("find", path="/usr/bin:/bin")
SORT = shutil.which("sort", path="/usr/bin:/bin")

# In the order of the covering index (root, rel, …): by rel, whose text compares as its UTF-8 bytes.
CATALOGUED_RECORDS = (
    "SELECT CAST(group_concat(record, char(0)) || char(0) AS BLOB), max(length(CAST(record AS BLOB))) "
    "FROM (SELECT printf('%d %d.%09d0 %s', size, "
    f"(mtime_ns - ((mtime_ns % {_NANOSECONDS}) + {_NANOSECONDS}) % {_NANOSECONDS}) / {_NANOSECONDS}, "
    f"((mtime_ns % {_NANOSECONDS}) + {_NANOSECONDS}) % {_NANOSECONDS}, rel) AS record "
    "FROM photos WHERE root = ? AND missing = 0 ORDER BY rel)"
)


def stamp_record(rel, size, mtime_ns):
    seconds, nanoseconds = divmod(mtime_ns, _NANOSECONDS)
    return f"{size} {seconds}.{nanoseconds:09d}0 {rel}".encode("utf-8")


def parsed_record(record):
    """(rel, size, mtime_ns) of a record."""
    size, time_text, rel = record.split(b" ", 2)
    seconds, _, fraction = time_text.partition(b".")
    return rel.decode("utf-8"), int(size), int(seconds) * _NANOSECONDS + int(fraction[:9] or b"0")


class StampRecords:
    """A folder's stamp records as one text, each ended by a NUL; their set and the length of the
    longest only when asked, unless known. Catalogued records kept in a file may have beside them
    find's own listing of the folder (in find's order) as it was when the folder was last found to be
    these records: while find lists the folder alike, it still is, and no sort is waited for."""

    def __init__(self, text, longest=None, listing_path=None):
        self.text = text
        if longest is not None:
            self.longest = longest
        self.listing_path = listing_path

    def listed_alike(self, descriptor):
        """Whether the file open at descriptor holds the kept listing, byte for byte. Compared a
        piece at a time: fresh pages for two whole listings cost more than the comparison."""
        if self.listing_path is None:
            return False
        try:
            with open(self.listing_path, "rb", buffering=0) as kept:
                size = os.fstat(descriptor).st_size
                if os.fstat(kept.fileno()).st_size != size:
                    return False
                ours, theirs = bytearray(_PIECE), bytearray(_PIECE)
                for offset in range(0, size, _PIECE):
                    count = os.preadv(descriptor, [ours], offset)
                    if kept.readinto(theirs) != count:
                        return False
                    if (ours != theirs) if count == _PIECE else (ours[:count] != theirs[:count]):
                        return False
                return True
        except OSError:
            return False

    def keep_listing(self, descriptor):
        """Keeps find's listing, open at descriptor, of a folder found to be these records; nothing
        when there is nowhere to keep it."""
        if self.listing_path is None:
            return
        with contextlib.suppress(OSError):
            partial = f"{self.listing_path}.{os.getpid()}.partial"
            with open(partial, "wb") as handle:
                size, offset = os.fstat(descriptor).st_size, 0
                while offset < size:
                    offset += os.sendfile(handle.fileno(), descriptor, offset, size - offset)
            os.replace(partial, self.listing_path)

    @classmethod
    def of_entries(cls, entries):
        return cls(b"".join(stamp_record(*entry) + b"\0" for entry in entries))

    def __bool__(self):
        return bool(self.text)

    @functools.cached_property
    def records(self):
        records = set(self.text.split(b"\0"))
        records.discard(b"")
        return records

    @functools.cached_property
    def longest(self):
        return max(map(len, self.records), default=0)


def catalogued_records(database, root_id):
    """The stamp records of the photos of a folder whose file was there, in one packed answer."""
    text, longest = database.execute(CATALOGUED_RECORDS, (root_id,)).fetchone()
    return StampRecords(text or b"", longest or 0)


def kept_catalogued_records(database, root_id):
    """catalogued_records(), kept in a file of `stamps/` while the catalog's name stands: no photo
    has changed since, so the next checks read the file instead of the index."""
    token = database.current_catalog_state()
    if token is None:
        return catalogued_records(database, root_id)
    folder = os.path.join(database.folder, STAMPS_FOLDER)
    path = os.path.join(folder, f"{root_id}-{token}")
    # Named after the catalog's name too, so it goes with the records when the catalog changes.
    listing_path = os.path.join(folder, f"{root_id}-listing-{token}")
    try:
        with open(path, "rb") as handle:
            longest = int(handle.readline())
            text = handle.read()
        return StampRecords(text, longest, listing_path)
    except (OSError, ValueError):
        pass
    records = catalogued_records(database, root_id)
    records.listing_path = listing_path
    with contextlib.suppress(OSError):
        os.makedirs(folder, mode=0o700, exist_ok=True)
        for name in os.listdir(folder):
            if not name.endswith(f"-{token}"):
                os.unlink(os.path.join(folder, name))
        partial = f"{path}.{os.getpid()}.partial"
        with open(partial, "wb") as handle:
            handle.write(b"%d\n" % records.longest + records.text)
        os.replace(partial, path)
    return records


def differences(found, catalogued):
    """(files found that differ from every catalogued stamp, sorted; catalogued stamps no found file
    matches), as (rel, size, mtime_ns). Equal texts end it; else the records are compared as sets of
    bytes, then what differs once more as values, so a record written otherwise than the catalogued
    one never counts as a change."""
    if found.text == catalogued.text:
        return [], set()
    found, catalogued = found.records, catalogued.records
    extra = found - catalogued
    # Every catalogued record matched by a found one: nothing is gone, and the second comparison is
    # spared.
    lacking = catalogued - found if len(found) - len(extra) < len(catalogued) else ()
    differing = {parsed_record(record) for record in extra}
    unmatched = {parsed_record(record) for record in lacking}
    same = differing & unmatched
    return sorted(differing - same), unmatched - same


class FolderStamps:
    """The stamps of a photo folder's files as records, listed by `find` and ordered by `sort`,
    which take a fraction of the time Python's own walk takes for a folder of 100 000 files;
    started at once, so the caller reads the catalogued stamps while they run.

    The walk's rules hold: hidden entries and symbolic links left out, the excluded folders not
    entered, the root followed when it is a link. Whenever find's listing could differ from
    walk_folder's (find reported anything, a name that is no UTF-8, a path near PATH_MAX, a root
    that is not a folder or is excluded), walk_folder runs instead, which records what it could
    not read."""

    def __init__(self, root_path, excluded=()):
        self.root_path = root_path
        self.excluded = excluded
        self._processes = []
        self._listing = self._found = self._others = self._errors = None
        if FIND is None or SORT is None or not os.path.isabs(root_path):
            return
        try:
            root = os.stat(root_path)
            excluded_folders = [os.path.realpath(path) for path in excluded if os.path.isdir(path)]
            if not stat.S_ISDIR(root.st_mode) or any(os.path.samefile(root_path, path) for path in excluded_folders):
                return
        except OSError:
            return
        pruned = ["-name", ".*"]
        for path in excluded_folders:
            pruned += ["-o", "-samefile", path]
        # sort orders the records while find lists them, through a pipe wide enough that find
        # seldom waits for sort to get a core; the ends are memory files, never waiting for a reader.
        # find writes its own listing, in its order, to a memory file too: an unchanged folder is
        # known by it as soon as find ends.
        self._listing = os.memfd_create("kestrela-listing", os.MFD_CLOEXEC)
        self._found = os.memfd_create("kestrela-listing-found", os.MFD_CLOEXEC)
        self._others = os.memfd_create("kestrela-listing-others", os.MFD_CLOEXEC)
        self._errors = os.memfd_create("kestrela-listing-errors", os.MFD_CLOEXEC)
        reading, writing = os.pipe2(os.O_CLOEXEC)
        try:
            with contextlib.suppress(OSError):
                fcntl.fcntl(writing, _F_SETPIPE_SZ, _PIPE_SIZE)
            if self._run([FIND, "-H", root_path, "-mindepth", "1", "(", *pruned, ")", "-prune",
                          "-o", "-type", "f", "-printf", _FIND_FORMAT, "-fprintf", f"/proc/self/fd/{self._found}", _FIND_FORMAT,
                          "-o", "-fprintf", f"/proc/self/fd/{self._others}", _OTHER_FORMAT],
                         subprocess.DEVNULL, writing, pass_fds=(self._others, self._found)):
                self._run([SORT, *_SORT_ARGUMENTS], reading, self._listing)
        finally:
            os.close(reading)
            os.close(writing)

    def _run(self, command, stdin, stdout, pass_fds=()):
        """Whether the program started."""
        command, preexec_fn = ending_with_parent(command)
        try:
            self._processes.append(subprocess.Popen(
                command, stdin=stdin, stdout=stdout, stderr=self._errors, pass_fds=pass_fds, cwd="/",
                env={"LC_ALL": "C"}, preexec_fn=preexec_fn,
            ))
        except OSError:
            return False
        return True

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self._close()

    def collect(self, known, should_stop=None):
        """(records, walk): the files' StampRecords, and the walk with what could not be read and
        whether should_stop() (asked every few hundredths of a second) ended it. `known`, the
        catalogued records, hold UTF-8 names only, so only the other records need checking."""
        try:
            listed = self._listed(known, should_stop)
        finally:
            self._close()
        if listed is not None:
            return listed
        walk = walk_folder(self.root_path, self.excluded, should_stop)
        return StampRecords.of_entries(walk.entries), walk

    def _listed(self, known, should_stop):
        if len(self._processes) != 2:
            return None
        find, sort = self._processes
        if not _ended(find, should_stop):
            walk = FolderWalk()
            walk.stopped = True
            return StampRecords(b""), walk
        if find.returncode != 0 or os.fstat(self._errors).st_size:
            return None
        listed_alike = known.listed_alike(self._found)
        if listed_alike:
            # Listed alike when the folder was last found to be the catalogued records: it still is.
            found = StampRecords(known.text, known.longest)
            unchanged = True
        else:
            # find has closed its output: sort orders what it read.
            if not _ended(sort, should_stop):
                walk = FolderWalk()
                walk.stopped = True
                return StampRecords(b""), walk
            if sort.returncode != 0 or os.fstat(self._errors).st_size:
                return None
            found = StampRecords(_contents(self._listing))
            unchanged = found.text == known.text
            if unchanged:
                found.longest = known.longest
        # A record is longer than its path: the walk decides wherever a path might be too long.
        if found.longest + len(os.fsencode(self.root_path.rstrip("/") + "/")) >= PATH_LIMIT:
            return None
        try:
            _contents(self._others).decode("utf-8")
            for record in () if unchanged else found.records - known.records:
                record.decode("utf-8")
        except UnicodeDecodeError:
            return None
        if unchanged and not listed_alike:
            known.keep_listing(self._found)
        return found, FolderWalk()

    def _close(self):
        for descriptor in (self._listing, self._found, self._others, self._errors):
            if descriptor is not None:
                os.close(descriptor)
        self._listing = self._found = self._others = self._errors = None
        for process in self._processes:
            if process.returncode is None:
                process.kill()
                process.wait()
        self._processes = []


def _ended(process, should_stop):
    """Whether process ended before should_stop() (asked every STOP_CHECK_SECONDS) asked to stop.
    Waits on the process's descriptor where the system gives one, so its end is seen at once rather
    than at the next look."""
    if should_stop is None:
        process.wait()
        return True
    try:
        descriptor = os.pidfd_open(process.pid)
    except (AttributeError, OSError):
        descriptor = None
    try:
        while True:
            if descriptor is not None:
                if select.select([descriptor], [], [], STOP_CHECK_SECONDS)[0]:
                    process.wait()
                    return True
            else:
                with contextlib.suppress(subprocess.TimeoutExpired):
                    process.wait(timeout=STOP_CHECK_SECONDS)
                    return True
            if should_stop():
                return False
    finally:
        if descriptor is not None:
            os.close(descriptor)


def _contents(descriptor):
    return os.pread(descriptor, os.fstat(descriptor).st_size, 0)
