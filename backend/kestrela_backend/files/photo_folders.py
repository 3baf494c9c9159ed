"""The folder of a photo's file, opened once and held: reached from its added folder (opened as what it
is, added_folders) one name at a time without following a link, and never the catalog folder or a
folder inside it. What a command then does to the file (reads it, renames it, looks whether it is still
there) names it inside that descriptor, so a folder swapped for a link after the check changes nothing
outside the folder that was checked."""

import contextlib
import os
import stat

from ..catalog.catalog_paths import OUTSIDE_FOLDER, rel_fits
from ..core import plain_files
from ..core.os_errors import reason
from ..core.root_paths import real_path, stored_folder_fits
from .added_folders import FolderRefused, step_into

# Why a photo's file in a folder reached through a link is not touched.
LINKED_FOLDER = "путь к файлу проходит через ссылку и ведёт за пределы добавленной папки"
# Why no command renames, writes, turns or moves a file the catalog names in its own folder (a catalog
# edited elsewhere, a folder linked or mounted there since it was added): that file may be the catalog.
IN_CATALOG_FOLDER = "файл лежит в папке каталога Kestrela"


class HeldFolder:
    """The descriptor of a photo's folder and the file's name in it; closed by close() or on leaving
    a with block."""

    def __init__(self, descriptor, name):
        self.descriptor = descriptor
        self.name = name

    def close(self):
        if self.descriptor is not None:
            os.close(self.descriptor)
            self.descriptor = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def status(self, name=None):
        """lstat of name (the photo's file by default) in the folder."""
        return os.stat(name or self.name, dir_fd=self.descriptor, follow_symlinks=False)

    def holds(self, name=None):
        try:
            self.status(name)
        except FileNotFoundError:
            return False
        return True

    @contextlib.contextmanager
    def opened(self):
        """The photo's file as a plain_files.PlainFile, opened in the folder."""
        with plain_files.opened(self.name, self.descriptor) as plain:
            yield plain


def _identity(status):
    return status.st_dev, status.st_ino


def held_folder(added, rel, catalog_folder, volumes=None):
    """The HeldFolder of the photo catalogued as rel in the added folder `added` (an
    added_folders.AddedFolder); FolderRefused when it may not be touched: a path of a form the catalog
    never stores, a folder on the way that is a link, the catalog folder (a root_paths.CatalogFolder)
    or one inside it, an added folder that is no longer the one added, or a file that is a link or no
    plain file. A folder that is (or lies in) the catalog folder is named as that before the added
    folder is found not to be the one added."""
    root_path = added.path
    if not (rel_fits(rel) and stored_folder_fits(root_path)):
        raise FolderRefused(OUTSIDE_FOLDER)
    if catalog_folder.holds(real_path(root_path)):
        raise FolderRefused(IN_CATALOG_FOLDER)
    *folders, name = rel.split("/")
    added_folder = added.walk()
    folder = HeldFolder(os.dup(added_folder), name)
    try:
        for part in [None, *folders]:
            if part is not None:
                inner = step_into(folder.descriptor, part, LINKED_FOLDER)
                os.close(folder.descriptor)
                folder.descriptor = inner
            if catalog_folder.identity is not None and _identity(os.fstat(folder.descriptor)) == catalog_folder.identity:
                raise FolderRefused(IN_CATALOG_FOLDER)
        # A bind mount of a folder inside the catalog folder is that folder, under another path.
        if catalog_folder.holds(os.path.join(real_path(root_path), *folders)):
            raise FolderRefused(IN_CATALOG_FOLDER)
        added.check(added_folder, volumes)
        try:
            status = folder.status()
        except OSError as error:
            raise FolderRefused(reason(error), error) from None
        if stat.S_ISLNK(status.st_mode):
            raise FolderRefused(plain_files.LINK)
        if not stat.S_ISREG(status.st_mode):
            raise FolderRefused(plain_files.NOT_A_FILE)
    except BaseException:
        folder.close()
        raise
    finally:
        os.close(added_folder)
    return folder
