""""sync-files": the catalog brought in step with the folders on disk (new, changed, moved and
missing files), offline and unreadable folders left as they are."""

import os

from ..core.protocol import Answer
from ..catalog.catalog_db import RecordIds
from ..files.file_replacement import UNPROVED
from ..files.folder_stamps import differences, kept_catalogued_records
from ..files.added_folders import FolderRefused, folder_identity
from .photo_import import ImportCounts, ImportTask, PhotoImport
from ..metadata.place_pass import read_unread_places

MISSING_REASON = "Файл не найден при последней проверке папки."


class FileSync:
    """Brings the catalog in step with the folders on disk: new, changed, moved and missing
    files. Offline folders are left alone, so an unplugged drive never makes photos missing;
    nor does a folder or file that cannot be read: only a file that is not there is missing.

    While it walks and between files it looks for the application's request to step aside
    and then ends early, keeping what it has saved. Last, the places never read are read
    (place_pass)."""

    def __init__(self, context, yield_request=None, only_root=None):
        self.context = context
        self.database = context.database
        self.yield_request = yield_request
        self.only_root = only_root
        self.yielded = False

    def _doubtful_roots(self):
        """The added folders where a put-back waits on a drive not proved to be its own."""
        unproved = [photo for photo, why in self.context.put_backs.waiting.items() if why == UNPROVED]
        roots = set()
        for start in range(0, len(unproved), 500):
            chunk = unproved[start:start + 500]
            marks = ",".join("?" * len(chunk))
            roots.update(row[0] for row in self.database.execute(
                f"SELECT DISTINCT root FROM photos WHERE id IN ({marks})", chunk))
        return roots

    def yield_requested(self):
        if self.yield_request and not self.yielded and os.path.exists(self.yield_request):
            self.yielded = True
        return self.yielded

    def run(self):
        availability = self.context.view.root_availability()
        importer = PhotoImport(self.database, self.context.output, self.context.skipped)
        tasks = []
        vanished = []
        doubtful = self._doubtful_roots()
        for root_id, root_path, mount, device in self.database.execute(
            "SELECT id, path, mount, device FROM roots WHERE archived = 0 ORDER BY id"
        ).fetchall():
            if self.only_root is not None and root_id != self.only_root:
                continue
            if root_id in doubtful:
                # A drive no identity tells, where a stopped write waits and its working folder is not:
                # another card of the same label and names, as likely as the folder's own; what it holds
                # is not taken into the catalog until the folder is relinked or its card is back.
                availability[root_id] = False
                continue
            if not availability.get(root_id) or self.yield_requested():
                continue
            self.context.output.progress(f"Проверяю папку «{os.path.basename(root_path) or root_path}»…", force=True)
            # find lists the folder while the catalogued stamps are read; both sides are records
            # compared as sets of bytes, so only the files that differ are looked at one by one,
            # and the thumbnail and signature read for the few photos that changed or vanished.
            with self.context.folder_stamps(root_path) as stamps:
                catalogued = kept_catalogued_records(self.database, root_id)
                found, walk = self.context.collect_stamps(stamps, catalogued, self.yield_requested)
            if walk.stopped:
                break
            # A folder that cannot be read is offline; so is one whose listing is empty although it
            # had photos (an unmounted share or drive more often than a deleted archive), unless it
            # lies on the very mount it was added from and that drive answers: then the files are
            # gone (moved to the Trash on a card that was pulled before the move was told).
            emptied = not found and not walk.unreadable_rels and bool(catalogued)
            if walk.root_unreadable or (emptied and not self._on_its_drive(root_path, mount)):
                availability[root_id] = False
                continue
            if mount is None and found:
                self._record_mount(root_id, root_path)
            if device is None:
                self._record_identity(root_id, root_path)
            differing, unmatched = differences(found, catalogued)
            changed = []
            waiting = self.context.put_backs.waiting
            for rel, _size, _mtime_ns in differing:
                photo_id = self._photo_id(root_id, rel)
                if photo_id is None:
                    tasks.append(ImportTask(root_id, root_path, rel))
                    continue
                if photo_id in waiting:
                    continue  # a stopped write's file that goes back once its drive takes writes again
                importer.discard_move_candidate(photo_id)
                changed.append((photo_id, rel))
            present = {rel for rel, _size, _mtime_ns in differing}
            gone = [
                photo_id for photo_id in (
                    self._photo_id(root_id, rel) for rel, _size, _mtime_ns in sorted(unmatched)
                    if rel not in present and not walk.is_unreadable(rel)  # unreadable: it keeps its state
                ) if photo_id not in waiting
            ]
            kept = self._thumbs_and_signatures([photo_id for photo_id, _rel in changed] + gone)
            for photo_id, rel in changed:
                tasks.append(ImportTask(root_id, root_path, rel, photo_id, kept[photo_id][0]))
            for photo_id in gone:
                vanished.append(photo_id)
                importer.add_move_candidate(photo_id, kept[photo_id][1], kept[photo_id][0])
        self.context.output.emit({Answer.ROOT_AVAILABILITY: {RecordIds.make(RecordIds.ROOT, key): value for key, value in availability.items()}})
        if self.yielded:
            return availability, ImportCounts(), 0
        counts = importer.run(tasks, "Проверяю файлы", self.yield_requested)
        missing = []
        if not counts.stopped and not self.yielded:
            missing = importer.unmatched_candidates(vanished)
            with self.database.transaction() as connection:
                connection.executemany(
                    "UPDATE photos SET missing = 1, acknowledged = 0, reason = ? WHERE id = ?",
                    [(MISSING_REASON, photo_id) for photo_id in missing],
                )
            counts.places = read_unread_places(self.database, self.context.output, availability, self.yield_requested)
        return availability, counts, len(missing)

    def _on_its_drive(self, root_path, mount):
        """Whether the folder lies on the mount recorded when it was added, and that drive answers."""
        if mount is None or self.context.volumes.mount_point(root_path) != mount:
            return False
        try:
            os.statvfs(root_path)
        except OSError:
            return False
        return True

    def _record_mount(self, root_id, root_path):
        """A folder added before mounts were recorded gets the one that holds its photos now."""
        mount = self.context.volumes.mount_point(root_path)
        if mount is not None:
            with self.database.transaction() as connection:
                connection.execute("UPDATE roots SET mount = ? WHERE id = ?", (mount, root_id))

    def _record_identity(self, root_id, root_path):
        """A folder added by an earlier build gets the device and inode it has now, where its path
        leads through no link."""
        try:
            device, inode = folder_identity(root_path)
        except FolderRefused:
            return
        with self.database.transaction() as connection:
            connection.execute("UPDATE roots SET device = ?, inode = ? WHERE id = ? AND device IS NULL",
                               (device, inode, root_id))

    def _photo_id(self, root_id, rel):
        row = self.database.execute("SELECT id FROM photos WHERE root = ? AND rel = ?", (root_id, rel)).fetchone()
        return row[0] if row else None

    def _thumbs_and_signatures(self, photo_ids):
        kept = {}
        for start in range(0, len(photo_ids), 500):
            chunk = photo_ids[start:start + 500]
            for photo_id, thumb, signature in self.database.execute(
                f"SELECT id, thumb, signature FROM photos WHERE id IN ({','.join('?' * len(chunk))})", chunk
            ):
                kept[photo_id] = (thumb, signature)
        return kept
