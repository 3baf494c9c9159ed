import functools

from .catalog_db import CatalogDatabase, RecordIds, catalog_folder
from .catalog_view import CatalogView
from .errors import CommandError
from .folder_walk import walk_folder
from .undo_journal import UndoJournal
from .volumes import VolumeTable


class CommandContext:
    """What one command works with: its arguments, the answer stream and, opened on first
    use, the catalog."""

    def __init__(self, arguments, output):
        self.arguments = arguments
        self.output = output
        self.undecodable_names = 0

    @functools.cached_property
    def database(self):
        return CatalogDatabase(catalog_folder())

    @functools.cached_property
    def volumes(self):
        return VolumeTable()

    @functools.cached_property
    def view(self):
        return CatalogView(self.database, self.volumes)

    @functools.cached_property
    def undo(self):
        return UndoJournal(self.database)

    def walk(self, root_path):
        """The files of a photo folder; names that are not UTF-8 are counted for the message."""
        entries, undecodable = walk_folder(root_path, excluded=(self.database.folder,))
        self.undecodable_names += undecodable
        return entries

    def skipped_note(self, unreadable):
        """The end of a message that says which files could not be catalogued."""
        note = f" Не удалось прочитать файлов: {unreadable}." if unreadable else ""
        if self.undecodable_names:
            note += f" Пропущено файлов и папок с именами не в UTF-8: {self.undecodable_names}."
        return note

    def send_catalog(self, message="", availability=None):
        self.output.emit({"undoTitle": self.undo.title()})
        self.output.emit({"catalog": self.view.build(message, availability)})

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
