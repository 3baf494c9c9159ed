"""The file of a catalogued photo, reached only inside its added folder."""

import errno
import os

from ..catalog.catalog_db import RecordIds
from ..catalog.catalog_paths import photo_file
from ..core.errors import CommandError, FileRefusal
from .folder_absence import absence_advice
from ..core.os_errors import errno_text
from ..core.root_paths import CatalogFolder
from . import volumes
from .added_folders import AddedFolder, FolderRefused
from .photo_folders import held_folder


class PhotoFile:
    """One photo's record and the path of its file, checked to be a plain file inside the
    added folder: never a link, never reached through a linked folder."""

    def __init__(self, photo_id, root_id, root_path, rel, stamp, size, width, height, thumb, *added):
        self.photo_id = photo_id
        self.root_id = root_id
        self.root_path = root_path
        self.rel = rel
        self.stamp = stamp
        self.size = size
        self.width = width
        self.height = height
        self.thumb = thumb
        # The added folder as recorded (added_folders.AddedFolder), from which its file is reached.
        self.added = AddedFolder(root_path, *added)

    @property
    def id_text(self):
        return RecordIds.make(RecordIds.PHOTO, self.photo_id)

    @property
    def path(self):
        """The file's path, or None when the catalog names none inside the added folder."""
        return photo_file(self.root_path, self.rel)

    def held(self, catalog_folder):
        """The photo's folder held open (photo_folders.held_folder)."""
        return held_folder(self.added, self.rel, catalog_folder)

    def problem(self, catalog_folder):
        """Why the file may not be renamed, written, turned or moved, in Russian, or None when it is a
        plain file of its folder as the catalog knows it, reached through no link from its added folder
        as it was added and outside the catalog folder (catalog_folder, a root_paths.CatalogFolder)
        however that is reached (photo_folders.held_folder)."""
        try:
            self.held(catalog_folder).close()
        except FolderRefused as refused:
            return refused.problem
        return None


PHOTO_FILE_COLUMNS = (
    "p.id, p.root, r.path, p.rel, p.stamp, p.size, p.width, p.height, p.thumb, r.device, r.inode, r.volume, r.mount"
)


def available_photo_files(context, condition="1", parameters=()):
    """PhotoFile of every photo whose added folder is in the program and online and whose
    file is not known to be missing and lies inside that folder, in id order."""
    availability = context.view.root_availability()
    rows = context.database.execute(
        f"SELECT {PHOTO_FILE_COLUMNS} FROM photos p JOIN roots r ON r.id = p.root "
        f"WHERE r.archived = 0 AND p.missing = 0 AND {condition} ORDER BY p.id",
        parameters,
    ).fetchall()
    photos = (PhotoFile(*row) for row in rows if availability.get(row[1], False))
    return [photo for photo in photos if photo.path is not None]


DRIVE_AWAY = errno_text(errno.ENOTCONN)


def drive_away(context, photo_id, online_before=None):
    """Whether the drive of the photo's added folder is away now (volumes.drive_away): why a step on
    its file failed, whatever that step made of it ("not found", "damaged"). With online_before (root
    id → whether it was online when the command began), only a drive that went away since counts: a
    folder offline from the start keeps its own words."""
    row = context.database.execute(
        "SELECT r.id, r.path, r.volume, r.mount FROM photos p JOIN roots r ON r.id = p.root WHERE p.id = ?", (photo_id,)
    ).fetchone()
    if row is None or (online_before is not None and not online_before.get(row[0], False)):
        return False
    return volumes.drive_away(*row[1:])


def requested_photo_files(context, id_texts, action):
    """PhotoFile of each photo id asked for, in the order asked, each once; a refusal naming
    the first photo that is unknown, offline, missing or not a plain file of its folder.

    action completes "Нельзя …" in the refusal, e.g. "переместить в Корзину"; a pair gives it alone
    and before a file's name ("записать метаданные", "записать метаданные в")."""
    action, action_before_name = (action, action) if isinstance(action, str) else action
    availability = context.view.root_availability()
    catalog_folder = CatalogFolder(context.database.folder)
    files, seen = [], set()
    for text in id_texts:
        photo_id = RecordIds.parse(RecordIds.PHOTO, text)
        row = None
        if photo_id is not None:
            row = context.database.execute(
                f"SELECT {PHOTO_FILE_COLUMNS}, p.missing, r.archived FROM photos p JOIN roots r ON r.id = p.root "
                "WHERE p.id = ?",
                (photo_id,),
            ).fetchone()
        if row is None or row[-1]:
            raise CommandError(f"Нельзя {action}: фотографии нет в каталоге. Обнови список и повтори.")
        if photo_id in seen:
            continue
        seen.add(photo_id)
        photo = PhotoFile(*row[:-2])
        name = os.path.basename(photo.rel)
        advice = ""
        if row[-2]:
            problem = "файл отмечен как пропавший"
        elif not availability.get(photo.root_id, False):
            problem = "папка с ним сейчас недоступна"
            advice = f" {absence_advice(context.volumes, photo.root_path, photo.added.volume, photo.added.mount)}"
        else:
            problem = photo.problem(catalog_folder)
            if problem and drive_away(context, photo.photo_id):
                problem = DRIVE_AWAY  # a file on a drive pulled since the command began is not "not found"
        if problem:
            # The short form follows the file's name and its colon in a batch's list, beside the refusals
            # of the replacement ("файл только для чтения, метаданные не записаны."): the reason first,
            # then what did not happen, and no colon of its own.
            raise FileRefusal(name, f"{problem}, {action} нельзя.{advice}",
                              f"Нельзя {action_before_name} «{name}»: {problem}.{advice}")
        files.append(photo)
    return files
