"""Files read into the catalog: the probe of each through the decoder pool, written in batches of
one transaction each, so a stopped import keeps what it saved."""

import os
import time

from ..catalog.catalog_paths import photo_file, picture_file
from ..core.file_names import named_like_photo
from ..core.test_hold import hold_after_first_file


class ImportTask:
    """One file to read: a new file (photo_id None) or a catalogued one that changed. Its path is None
    where the catalog names no file of its folder (photo_file)."""

    __slots__ = ("root_id", "root_path", "rel", "photo_id", "old_thumb", "path")

    def __init__(self, root_id, root_path, rel, photo_id=None, old_thumb=None):
        self.root_id = root_id
        self.root_path = root_path
        self.rel = rel
        self.photo_id = photo_id
        self.old_thumb = old_thumb
        self.path = photo_file(root_path, rel)


class ImportCounts:
    def __init__(self):
        self.added = 0
        self.updated = 0
        self.moved = 0
        # Photos catalogued earlier whose place the synchronisation read for the first time.
        self.places = 0
        self.stopped = False


def _not_a_picture(path):
    """Why a file named like a photo is none: it is empty, or its bytes are of something else."""
    try:
        return "пустой файл" if os.stat(path).st_size == 0 else "не изображение"
    except OSError:
        return "не изображение"


def remove_thumbnail(thumbnail_folder, path):
    """Deletes a thumbnail or face picture, but only one this backend made in the catalog's thumbnail
    folder (catalog_paths.picture_file); whether it did."""
    path = picture_file(thumbnail_folder, path)
    if path:
        try:
            os.unlink(path)
            return True
        except OSError:
            pass
    return False


class PhotoImport:
    """Reads files through a probe pool (of `workers` processes, as many as the decode budget allows
    when None) and writes what it learns into the catalog in batches: one transaction per batch, so a
    stopped import keeps what it saved."""

    BATCH_SIZE = 250
    BATCH_SECONDS = 1.0

    UPDATE_FIELDS = (
        "size = ?, mtime_ns = ?, signature = ?, stamp = ?, thumb = ?, date = ?, shot_date = ?, "
        "width = ?, height = ?, missing = 0, acknowledged = 0, reason = NULL, places_read = 1"
    )

    def __init__(self, database, output, skipped, deferred=False, workers=None):
        self.database = database
        self.output = output
        self.workers = workers
        self.skipped = skipped
        # A deferred import writes nothing itself: the caller puts its statements into
        # a transaction of its own with write_into().
        self.deferred = deferred
        self._statements = []
        self._unsaved_photos = 0
        # Places of photos written before they were named (see run).
        self._held_places = []
        self._dropped_thumbnails = []
        self._last_flush = time.monotonic()
        self._names = None
        # Photos whose file was not found, by content signature: a new file with the
        # same signature is the same photo moved, and keeps its id, albums and names.
        self._move_candidates = {}
        self._settled = set()
        for photo_id, signature, thumb in database.execute(
            "SELECT p.id, p.signature, p.thumb FROM photos p JOIN roots r ON r.id = p.root "
            "WHERE p.missing = 1 AND r.archived = 0"
        ):
            self.add_move_candidate(photo_id, signature, thumb)

    def add_move_candidate(self, photo_id, signature, thumb):
        self._move_candidates.setdefault(signature, []).append((photo_id, thumb))

    def discard_move_candidate(self, photo_id):
        """The photo's own file is back, so no other file can be it."""
        self._settled.add(photo_id)

    def _take_move_candidate(self, signature):
        candidates = self._move_candidates.get(signature, [])
        while candidates:
            photo_id, thumb = candidates.pop(0)
            if photo_id not in self._settled:
                self._settled.add(photo_id)
                return photo_id, thumb
        return None

    def unmatched_candidates(self, photo_ids):
        """Those of photo_ids that no new file was found for."""
        return [photo_id for photo_id in photo_ids if photo_id not in self._settled]

    def run(self, tasks, progress_text, should_stop=lambda: False, interim=None):
        """Reads the tasks' files and records them. `interim` (InterimCatalogs), when given, is told of
        each batch written while files remain to be read, with the photos the batch held; while it
        waits for photos, a photo read is written at once."""
        counts = ImportCounts()
        # Files found by a walk of the folder always lie in it; a photo the catalog names no file of
        # its folder for (a catalog edited elsewhere) is not read.
        tasks = [task for task in tasks if task.path]
        total = len(tasks)
        done = 0
        self.output.progress(f"{progress_text}: 0 из {total}", 0, total, force=True)
        items = [(index, task.path) for index, task in enumerate(tasks)]
        for index, result in self._results(items, should_stop):
            # The first photos go to the window before the places are named: the gazetteer takes
            # longer to load than reading them.
            hurried = interim is not None and interim.waiting_for_photos()
            self._record(tasks[index], result, counts, name_places=not hurried)
            done += 1
            self.output.progress(f"{progress_text}: {done} из {total}", done, total)
            if not self.deferred and (
                    (hurried and self._unsaved_photos) or len(self._statements) >= self.BATCH_SIZE
                    or time.monotonic() - self._last_flush > self.BATCH_SECONDS):
                photos = self._unsaved_photos
                self.flush()
                if interim is not None and photos and done < total:
                    interim.saved(photos)
                self._name_held_places()
            if done == 1:
                hold_after_first_file()
        self._name_held_places()
        if not self.deferred:
            self.flush()
        counts.stopped = done < total
        return counts

    def _results(self, items, should_stop):
        if not items:
            return ()  # a check that found nothing to read never loads the image libraries
        from .probe_pool import ProbePool

        return ProbePool(self.database.thumbnail_folder, self.workers).run(items, should_stop)

    def _record(self, task, result, counts, name_places=True):
        if result is None and not named_like_photo(task.rel):
            return
        if result is None or "error" in result:
            self.skipped.unreadable_file(task.path, result["error"] if result else _not_a_picture(task.path))
            return
        if "tooLarge" in result:
            self.skipped.too_large_file(task.path, result["tooLarge"])
            return
        if "thumbnailError" in result:
            # The photo is read again at the next check; until then it keeps its state.
            self.skipped.thumbnail_failures.append(result["thumbnailError"])
            return
        values = (
            result["size"], result["mtime_ns"], result["signature"], result["stamp"], result["thumb"],
            result["date"], result["shot_date"], result["width"], result["height"],
        )
        place = result.get("place")
        if task.photo_id is not None:
            self._statements.append((f"UPDATE photos SET {self.UPDATE_FIELDS} WHERE id = ?", values + (task.photo_id,)))
            self._place(task.photo_id, place, name_places)
            if task.old_thumb != result["thumb"]:
                self._dropped_thumbnails.append(task.old_thumb)
            counts.updated += 1
            self._unsaved_photos += 1
            return
        candidate = self._take_move_candidate(result["signature"])
        if candidate:
            photo_id, old_thumb = candidate
            self._statements.append((
                f"UPDATE photos SET root = ?, rel = ?, {self.UPDATE_FIELDS} WHERE id = ?",
                (task.root_id, task.rel) + values + (photo_id,),
            ))
            self._place(photo_id, place, name_places)
            if old_thumb != result["thumb"]:
                self._dropped_thumbnails.append(old_thumb)
            counts.moved += 1
            self._unsaved_photos += 1
            return
        self._statements.append((
            "INSERT INTO photos (root, rel, size, mtime_ns, signature, stamp, thumb, date, shot_date, width, height, places_read) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
            (task.root_id, task.rel) + values,
        ))
        if place:
            self._place((task.root_id, task.rel), place, name_places)
        counts.added += 1
        self._unsaved_photos += 1

    def _place(self, key, place, name_now):
        """Makes `place` the photo's place (`key` its id, or (root id, rel) for a photo of this import),
        now or in the batch after. A photo written before its place stands as one whose place was not
        read, so that a later check reads it if the import ends before that batch."""
        if name_now:
            self._statements += self._place_statements(key, place)
        else:
            self._statements.append(self._places_read(key, 0))
            self._held_places.append((key, place))

    def _name_held_places(self):
        for key, place in self._held_places:
            self._statements += self._place_statements(key, place)
            self._statements.append(self._places_read(key, 1))
        self._held_places = []

    @staticmethod
    def _places_read(key, value):
        if isinstance(key, tuple):
            return "UPDATE photos SET places_read = ? WHERE root = ? AND rel = ?", (value, *key)
        return "UPDATE photos SET places_read = ? WHERE id = ?", (value, key)

    def _place_statements(self, key, place):
        # The gazetteer and the XMP reader behind it are loaded only once a file is read: a check that
        # finds nothing new does without them.
        from ..metadata.file_places import CataloguedNames, place_statements

        if place and self._names is None:
            self._names = CataloguedNames(self.database)
        return place_statements(key, place, self._names)

    def write_into(self, connection):
        """Writes what was read in the caller's transaction; drop_thumbnails() after it commits."""
        for sql, parameters in self._statements:
            connection.execute(sql, parameters)
        self._statements = []
        self._unsaved_photos = 0

    def flush(self):
        if self._statements:
            with self.database.transaction() as connection:
                self.write_into(connection)
        self.drop_thumbnails()

    def drop_thumbnails(self):
        for path in self._dropped_thumbnails:
            remove_thumbnail(self.database.thumbnail_folder, path)
        self._dropped_thumbnails = []
        self._last_flush = time.monotonic()
