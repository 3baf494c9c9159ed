"""What one command works with: its arguments, the answer stream, and the catalog with what is built
on it, opened on first use."""

import contextlib
import functools
import os
import sqlite3

from ..core.protocol import Answer
from ..catalog.catalog_db import DATABASE_NAME, CatalogDatabase, RecordIds, catalog_folder
from .leftovers import PutBacks, close_thumbnail_journal, remove_leftovers, settle_replacements
from ..catalog.catalog_view import CatalogView
from ..core.errors import CommandError
from ..core.skipped_report import SkippedReport
from ..catalog.undo_journal import UndoJournal
from .volumes import VolumeTable


def unanswerable_catalog(what):
    """The refusal of a catalog answer that cannot be built, short enough for one line of an alert."""
    return (f"Каталог не удалось передать: в нём {what}. Фотографии не тронуты. "
            "Восстанови каталог: «Файл» → «Восстановить из резервной копии базы…».")


class CommandContext:
    """What one command works with: its arguments, the answer stream and, opened on first
    use, the catalog."""

    def __init__(self, arguments, output):
        self.arguments = arguments
        self.output = output
        self.skipped = SkippedReport()
        # What the start of the command found of stopped replacements (leftovers.PutBacks, set once the
        # catalog is open): no check may take the files of those that wait for the user's change.
        self.put_backs = PutBacks()

    @functools.cached_property
    def database(self):
        database = CatalogDatabase(catalog_folder())
        self.put_backs = remove_leftovers(database)
        return database

    def settle_replacements(self):
        """Finishes the put-backs that wait, once what they waited for changed under this command (a
        relink that moved their folder)."""
        settled = settle_replacements(self.database)
        self.put_backs = PutBacks(settled.waiting, self.put_backs.returned + settled.returned)

    def finish(self):
        """After the command, whatever its end: its pictures that no photo or face uses are removed."""
        if "database" in self.__dict__:
            with contextlib.suppress(OSError, sqlite3.Error):
                close_thumbnail_journal(self.database)

    def reopen_catalog(self):
        """Forgets the open catalog and what was built on it, after its file was replaced."""
        for name in ("database", "view", "undo"):
            self.__dict__.pop(name, None)

    @property
    def catalog_path(self):
        """The catalog file, for messages; also before (or without) it was opened."""
        if "database" in self.__dict__:
            return self.database.path
        return os.path.join(os.environ.get("KESTRELA_CATALOG") or "", DATABASE_NAME)

    @functools.cached_property
    def volumes(self):
        return VolumeTable()

    @functools.cached_property
    def view(self):
        return CatalogView(self.database, self.volumes)

    @functools.cached_property
    def undo(self):
        return UndoJournal(self.database)

    def walk(self, root_path, should_stop=None):
        """The walk of a photo folder; what it could not read goes into the message."""
        from .folder_walk import walk_folder  # the walks' modules are loaded only by the commands that walk

        walk = walk_folder(root_path, excluded=(self.database.folder,), should_stop=should_stop)
        self.skipped.merge_walk(walk)
        return walk

    def folder_stamps(self, root_path):
        """The stamps of a photo folder's files, being listed; collected by collect_stamps()."""
        from .folder_stamps import FolderStamps

        return FolderStamps(root_path, excluded=(self.database.folder,))

    def collect_stamps(self, stamps, known, should_stop=None):
        """The records and the walk of folder_stamps(); what could not be read goes into the message."""
        records, walk = stamps.collect(known, should_stop)
        self.skipped.merge_walk(walk)
        return records, walk

    def send_catalog(self, message="", availability=None):
        self.output.emit({Answer.UNDO_TITLE: self.undo.title()})
        state = self.database.catalog_state()
        try:
            answer = {"catalog": self.view.build(message, availability)}
            if state is not None:
                answer[Answer.CATALOG_STATE] = state
            self.output.emit(answer)
        except (ValueError, TypeError, sqlite3.OperationalError) as error:
            # Values no JSON holds (an infinite number, text that is not UTF-8) that only a catalog put
            # together elsewhere can bring: the window must say so rather than show an empty archive.
            if isinstance(error, sqlite3.OperationalError):
                if "UTF-8" not in str(error):
                    raise
                raise CommandError(unanswerable_catalog("текст не в кодировке UTF-8")) from error
            what = "число вне допустимых пределов" if isinstance(error, ValueError) else "неверные данные"
            raise CommandError(unanswerable_catalog(what)) from error

    def send_unchanged_catalog(self, message=""):
        """The end of a command that changed nothing the catalog shows, when the application holds
        the catalog as it is: its message without the catalog again."""
        self.output.emit({Answer.UNDO_TITLE: self.undo.title()})
        self.output.emit({Answer.CATALOG_UNCHANGED: {Answer.MESSAGE: message}})

    def row_id(self, prefix, text, missing_message):
        row_id = RecordIds.parse(prefix, text)
        if row_id is None:
            raise CommandError(missing_message)
        return row_id

    def root(self, text, archived=False):
        """(id, path, volume) of an added folder, or of a removed one with archived=True."""
        message = "Папка не найдена в каталоге."
        row = self.database.execute(
            "SELECT id, path, volume FROM roots WHERE id = ? AND archived = ?",
            (self.row_id(RecordIds.ROOT, text, message), 1 if archived else 0),
        ).fetchone()
        if row is None:
            raise CommandError(message)
        return row

    def photo(self, text):
        """(id, root id, root path, rel, missing, root archived) of a catalogued photo."""
        message = "Фотография не найдена в каталоге."
        row = self.database.execute(
            "SELECT p.id, p.root, r.path, p.rel, p.missing, r.archived FROM photos p "
            "JOIN roots r ON r.id = p.root WHERE p.id = ?",
            (self.row_id(RecordIds.PHOTO, text, message),),
        ).fetchone()
        if row is None:
            raise CommandError(message)
        return row
