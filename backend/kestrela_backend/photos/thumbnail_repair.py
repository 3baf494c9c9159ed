"""Makes again the thumbnails of photos and faces whose files are gone: a restored backup names
thumbnails that a purge or a compaction has deleted since, and a catalog folder may lose them
any other way. Only photos whose file is there are looked at; the others keep their placeholder
until their drive returns and the next check comes by. A photo whose file was read whole and still
did not decode is remembered with its file's size and time, and tried again only once the file
changed or its folder went offline or came back; a file that could not be read (a drive unplugged
during the check, a permission taken away for a moment) is tried again at the next check."""

import functools
import json
import os
import sqlite3
import time

from ..catalog.catalog_content import PAYLOAD_LIMIT, stored_json
from ..catalog.catalog_paths import PHOTO_PICTURE_SUFFIX, photo_file
from ..core.os_errors import picture_failure
from ..core import plain_files
from .photo_import import remove_thumbnail
from ..core.test_hold import hold_after_first_file
from ..files.volumes import VolumeTable

PROGRESS_TEXT = "Восстанавливаю миниатюры"
# Results are written in batches, so a check that steps aside keeps what it has made.
BATCH = 200
# The thumbnail folders as they were at the last check that found every picture there.
STAMP_NAME = "thumbnail-check"
# The online folders the last check saw: a folder that went offline or came back since has its
# photos' failures forgotten.
ROOTS_NAME = "thumbnail-check-roots"
# A folder changed this recently may change again within the same tick of its clock unseen.
SETTLED_NANOSECONDS = 2_000_000_000


class Remake:
    """What one photo file needs: its own thumbnail, the pictures of some of its faces, or both."""

    __slots__ = ("path", "photo", "faces")

    def __init__(self, path, photo=False, faces=()):
        self.path = path
        self.photo = photo
        self.faces = list(faces)


def remake_thumbnails(remake, guard, thumbnail_folder):
    """{"thumb": path, "faces": {face id: path}} for one photo, or {"error": text}. Every picture
    gets a new name, so the application, which may have found the old path empty, asks again."""
    from .face_thumbnails import DETECTION_SIZE, face_thumbnail
    from .image_probe import decoded_thumbnail, looks_like_image, write_thumbnail

    try:
        with plain_files.opened(remake.path) as plain:
            if not looks_like_image(plain.head):
                return {"error": "не изображение"}
            made = {"faces": {}}
            if remake.photo:
                image = decoded_thumbnail(plain, guard)[0]
                name = os.urandom(12).hex()
                made["thumb"] = os.path.join(thumbnail_folder, name[:2], name + PHOTO_PICTURE_SUFFIX)
                write_thumbnail(image, made["thumb"], thumbnail_folder)
            if remake.faces:
                image = decoded_thumbnail(plain, guard, DETECTION_SIZE)[0]
                image = image if image.mode == "RGB" else image.convert("RGB")
                for face_id, box in remake.faces:
                    made["faces"][face_id] = face_thumbnail(image, box, thumbnail_folder)
        return made
    except Exception as error:  # whatever a decoder makes of a hostile file costs that photo alone
        return {"error": picture_failure(error), "lasting": _lasting(remake.path, error)}


def _lasting(path, error):
    """Whether the failure belongs to the file as it is: it could be read to its end, and still did
    not decode. A failure to read (an errno), or a shortage of memory, may be gone at the next check."""
    if isinstance(error, MemoryError) or (isinstance(error, OSError) and error.errno is not None):
        return False
    try:
        with plain_files.opened(path) as plain:
            read = 0
            while chunk := plain.file.read(1 << 20):
                read += len(chunk)
        return read == plain.status.st_size
    except OSError:
        return False


def _listed_files(folder):
    """Full paths of the files in the thumbnail folder and its subfolders (one level, as the
    pictures are laid out), listed by name only: one look per folder, none per picture."""
    paths = set()
    try:
        names = os.listdir(folder)
    except OSError:
        return paths
    for name in names:
        path = folder + "/" + name
        paths.add(path)
        if "." in name:  # a picture; the subfolders have plain names
            continue
        try:
            paths.update(map((path + "/").__add__, os.listdir(path)))
        except OSError:
            continue
    return paths


def folder_stamp(folder, online_roots):
    """The thumbnail folder and its subfolders (identity and modification time) with the online
    folders a check covered, or None when a folder changed too recently to be compared later.
    A picture written, deleted or renamed changes its folder's time; a restored catalog brings
    the stamp of its own time."""
    try:
        status = os.stat(folder)
        folders = [("", status.st_ino, status.st_mtime_ns)]
        with os.scandir(folder) as entries:
            for entry in entries:
                if entry.is_dir(follow_symlinks=False):
                    status = entry.stat(follow_symlinks=False)
                    folders.append((entry.name, status.st_ino, status.st_mtime_ns))
    except OSError:
        return None
    if time.time_ns() - max(mtime for _name, _inode, mtime in folders) < SETTLED_NANOSECONDS:
        return None
    return json.dumps({"roots": sorted(online_roots), "folders": sorted(folders)})


class ThumbnailRepair:
    def __init__(self, database, output, should_stop=lambda: False):
        self.database = database
        self.output = output
        self.should_stop = should_stop
        # The pictures the last run could not make, and whether some of them are to be tried again.
        self.failed = 0
        self.retried = False

    def gone_pictures(self, online_roots):
        """The thumbnails and face pictures named by photos of online folders (whose file was
        found at the last check) that are not on disk. The named paths are compared as a set with
        one listing of the thumbnail folder; only those not listed are looked at one by one (a
        path elsewhere, or a race), so a check where nothing is gone costs no look per photo."""
        marks = ",".join("?" * len(online_roots))
        named = {
            thumb for (thumb,) in self.database.execute(
                f"SELECT p.thumb FROM photos p JOIN roots r ON r.id = p.root "
                f"WHERE p.missing = 0 AND r.archived = 0 AND r.id IN ({marks}) AND p.thumb <> '' "
                f"UNION ALL SELECT f.thumb FROM faces f JOIN photos p ON p.id = f.photo JOIN roots r ON r.id = p.root "
                f"WHERE p.missing = 0 AND r.archived = 0 AND r.id IN ({marks}) AND f.thumb <> ''",
                list(online_roots) * 2,
            )
        }
        named.discard(None)
        unlisted = named - _listed_files(self.database.thumbnail_folder)
        return {path for path in unlisted if not os.path.isfile(path)}

    def wanted(self, online_roots):
        """{photo id: Remake} for the photos of online folders whose file was found at the last
        check and whose thumbnail or face pictures are gone, newest first as the grid shows them;
        not those whose pictures failed for the file as it still is."""
        if not online_roots:
            return {}
        gone = self.gone_pictures(online_roots)
        if not gone:
            return {}
        marks = ",".join("?" * len(online_roots))
        # The photos whose file is as it was when its pictures could not be made.
        hopeless = (
            "NOT EXISTS (SELECT 1 FROM thumbnail_failures t WHERE t.photo = p.id AND t.size = p.size AND t.mtime_ns = p.mtime_ns)"
        )
        wanted = {}
        for photo_id, root_path, rel, thumb in self.database.execute(
            f"SELECT p.id, r.path, p.rel, p.thumb FROM photos p JOIN roots r ON r.id = p.root "
            f"WHERE p.missing = 0 AND r.archived = 0 AND r.id IN ({marks}) AND {hopeless} ORDER BY p.date DESC, p.id DESC",
            list(online_roots),
        ):
            path = photo_file(root_path, rel)
            if thumb in gone and path:  # a photo the catalog names no file of its folder for is not read
                wanted[photo_id] = Remake(path, photo=True)
        for face_id, photo_id, root_path, rel, thumb, x, y, w, h in self.database.execute(
            f"SELECT f.id, p.id, r.path, p.rel, f.thumb, f.x, f.y, f.w, f.h FROM faces f "
            f"JOIN photos p ON p.id = f.photo JOIN roots r ON r.id = p.root "
            f"WHERE p.missing = 0 AND r.archived = 0 AND r.id IN ({marks}) AND {hopeless}",
            list(online_roots),
        ):
            path = photo_file(root_path, rel)
            if thumb in gone and path:
                remake = wanted.setdefault(photo_id, Remake(path))
                remake.faces.append((face_id, (x, y, w, h)))
        return wanted

    def run(self, online_roots, catalog_unchanged=False):
        """Makes what is missing; answers how many pictures were made (and keeps in `failed` how
        many could not be). When the check changed no photo and the thumbnail folders are as the
        last check that found nothing to make left them, nothing can be missing and no photo is
        looked at."""
        self.failed = 0
        self.retried = False
        self._forget_failures_of_changed_roots(online_roots)
        stamp = folder_stamp(self.database.thumbnail_folder, online_roots)
        if stamp is not None and catalog_unchanged and stamp == self._stored_stamp():
            return 0
        wanted = self.wanted(online_roots)
        if not wanted:
            self._remember(stamp)
            return 0
        # Pillow and the decoder processes only when there is something to make: an unchanged
        # check loads no image library.
        from .probe_pool import DecoderPool

        total = len(wanted)
        self.output.progress(f"{PROGRESS_TEXT}…", 0, total, force=True)
        task = functools.partial(remake_thumbnails, thumbnail_folder=self.database.thumbnail_folder)
        made = done = 0
        batch = []
        pool = DecoderPool(task)
        for done, (photo_id, result) in enumerate(
            pool.run(((photo_id, remake) for photo_id, remake in wanted.items()), self.should_stop), start=1
        ):
            batch.append((photo_id, result))
            if len(batch) >= BATCH:
                made += self._save(batch, wanted)
                batch = []
            self.output.progress(f"{PROGRESS_TEXT}: {done} из {total}", done, total)
            if done == 1:
                hold_after_first_file()
        made += self._save(batch, wanted)
        # Every photo was tried and none got a picture: the folders are as they were, and until a
        # file changes (which changes a photo) there is nothing to make.
        if done == total and not made and not self.retried:
            self._remember(stamp)
        return made

    def _stored_stamp(self):
        return self.database.stored_answer(STAMP_NAME)

    def _remember(self, stamp):
        """Keeps the folders' stamp for the next check."""
        if stamp is not None:
            self.database.keep_answer(STAMP_NAME, stamp)

    def _forget_failures_of_changed_roots(self, online_roots):
        """Forgets the failures of the photos of folders that went offline or came back since the
        last check; all of them when no check recorded its folders (a catalog of an earlier build,
        which remembered failures to read as well)."""
        now = json.dumps(sorted(online_roots))
        before = self.database.stored_answer(ROOTS_NAME)
        if before == now:
            return
        try:
            changed = set(stored_json(before, PAYLOAD_LIMIT, is_object=False)) ^ set(online_roots) if before else None
        except (ValueError, TypeError):
            changed = None
        try:
            with self.database.transaction() as connection:
                if changed is None:
                    connection.execute("DELETE FROM thumbnail_failures")
                elif changed:
                    marks = ",".join("?" * len(changed))
                    connection.execute(
                        f"DELETE FROM thumbnail_failures WHERE photo IN (SELECT id FROM photos WHERE root IN ({marks}))",
                        sorted(changed),
                    )
                connection.execute("INSERT OR REPLACE INTO stored_answers (name, value) VALUES (?, ?)", (ROOTS_NAME, now))
        except sqlite3.Error:
            pass

    def _online_now(self, photo_ids):
        """Those of the photos whose folder is online now, looked at afresh: a drive unplugged during
        the check makes its files fail to decode as much as to read."""
        if not photo_ids:
            return set()
        marks = ",".join("?" * len(photo_ids))
        volumes = VolumeTable()
        online = {}
        found = set()
        for photo_id, root_id, path, volume, mount in self.database.execute(
            f"SELECT p.id, r.id, r.path, r.volume, r.mount FROM photos p JOIN roots r ON r.id = p.root WHERE p.id IN ({marks})",
            photo_ids,
        ):
            if root_id not in online:
                online[root_id] = volumes.is_online(path, volume, mount)
            if online[root_id]:
                found.add(photo_id)
        return found

    def _save(self, batch, wanted):
        """Writes the pictures made, and remembers the photos whose files were read whole and did not
        decode with their file's size and time as the catalog has them; answers how many pictures
        were made."""
        if not batch:
            return 0
        made = [path for _photo_id, result in batch for path in [result.get("thumb"), *result.get("faces", {}).values()] if path]
        failed = [photo_id for photo_id, result in batch if "error" in result]
        self.failed += sum(int(wanted[photo_id].photo) + len(wanted[photo_id].faces) for photo_id in failed)
        lasting = self._online_now([photo_id for photo_id, result in batch if result.get("lasting")])
        self.retried |= any(photo_id not in lasting for photo_id in failed)
        try:
            with self.database.transaction() as connection:
                for photo_id, result in batch:
                    if "error" in result:
                        if photo_id not in lasting:
                            continue
                        connection.execute(
                            "INSERT OR REPLACE INTO thumbnail_failures (photo, size, mtime_ns) "
                            "SELECT id, size, mtime_ns FROM photos WHERE id = ?",
                            (photo_id,),
                        )
                        continue
                    connection.execute("DELETE FROM thumbnail_failures WHERE photo = ?", (photo_id,))
                    if "thumb" in result:
                        connection.execute("UPDATE photos SET thumb = ? WHERE id = ?", (result["thumb"], photo_id))
                    connection.executemany(
                        "UPDATE faces SET thumb = ? WHERE id = ?",
                        [(path, face_id) for face_id, path in result["faces"].items()],
                    )
        except BaseException:
            for path in made:
                remove_thumbnail(self.database.thumbnail_folder, path)
            raise
        return len(made)
