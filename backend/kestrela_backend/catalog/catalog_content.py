"""Whether the rows of a catalog file make answers this backend can send and the application can
read, and hold nothing this backend would act on wrongly, looked at before a copy from elsewhere
becomes the catalog or joins the list of backups: the catalog answer joins the stored record texts as
they are and writes every other value as JSON, so one cut record, one text where a whole number
belongs or one text that is not UTF-8 would fail every answer from then on; an undo step of the wrong
shape would fail "undo", and a picture's path outside the thumbnail folder would have a later check
delete that file. The schema itself is catalog_schema's to judge."""

import sqlite3

from ..core import bounded_json
from .answer_records import RECORDS
from .catalog_steps import LAST_ID
from .catalog_paths import original_folder_fits, picture_fits, rel_fits
from .face_records import DESCRIPTOR_LENGTH
from ..core.root_paths import folders_conflict, stored_folder_fits
from .undo_payloads import payload_fault

# The largest record text a row may hold: a photo's record carries the search text of its file's
# description and keywords, which stays far below this.
RECORD_LIMIT = 4 * 1024 * 1024
# Undo steps and kept answers (the duplicate report of the whole catalog) are larger.
PAYLOAD_LIMIT = 64 * 1024 * 1024
# The kept answer read as JSON; the others (the thumbnail folders' stamp, what the last check could not
# read) are only compared with what a command finds now, so any text of theirs is sound.
DUPLICATE_REPORT = "duplicate-report"

# The storage classes a column of each declared type holds besides NULL (whether it may be NULL is the
# integrity check's): SQLite keeps whatever class a writer gives it, and a text kept in a column of
# whole numbers goes into the answer as a text.
_CLASSES = {"INTEGER": ("integer",), "REAL": ("real", "integer"), "TEXT": ("text",), "BLOB": ("blob",)}
_NOT_OF_CLASS = {"INTEGER": "не целое число", "REAL": "не число", "TEXT": "не текст", "BLOB": "не двоичные данные"}
# What else a column's values must be, as SQL on the column's value.
_CONDITIONS = {("faces", "descriptor"): f"length(descriptor) = {DESCRIPTOR_LENGTH * 4}"}


def stored_json(text, limit, is_object=True):
    """The value of JSON text the catalog stored, read as bounded as JSON from outside: a catalog may
    have come from a backup. bounded_json.JsonRefused (a ValueError) with a Russian reason otherwise."""
    if text is None:
        raise bounded_json.JsonRefused("текста нет")
    value = bounded_json.loads(text, limit)
    if is_object and not isinstance(value, dict):
        raise bounded_json.JsonRefused("это не объект JSON")
    return value


def _record(text, kind):
    """The stored record text read as the application reads it, or JsonRefused saying what is wrong."""
    record = stored_json(text, RECORD_LIMIT)
    fault = None if RECORDS.passes(kind, record) else RECORDS.fault(kind, record)
    if fault:
        raise bounded_json.JsonRefused(fault)
    return record


def _photo_fault(row):
    """A photo row (rowid, record, thumb, rel, id, root id, root path)'s record as the application
    reads it and as its row makes it: its own id, folder, file and picture, the picture one the
    thumbnail folder's layout holds."""
    _, text, thumb, rel, photo, root, root_path = row
    record = _record(text, "Photo")
    if not rel_fits(rel):  # a file outside its folder, which a rename or a write would act on
        return "путь к файлу фотографии записан неверно"
    root_path = root_path or ""
    path = root_path + rel if root_path.endswith("/") else f"{root_path}/{rel}"
    if (record["id"], record["root"], record["path"], record["thumb"]) != (photo, root, path, thumb):
        return "запись фотографии не совпадает с её строкой"
    if thumb and not picture_fits(thumb):
        return "путь миниатюры не из папки миниатюр каталога"
    return None


def _face_fault(row):
    """A face row (rowid, record, thumb, id, photo id)'s record, as a photo's."""
    _, text, thumb, face, photo = row
    record = _record(text, "Face")
    if (record["id"], record["photo"], record["thumb"]) != (face, photo, thumb):
        return "запись лица не совпадает с её строкой"
    if thumb and not picture_fits(thumb, face=True):
        return "путь картинки лица не из папки миниатюр каталога"
    return None


def _undo_fault(row):
    fault = payload_fault(stored_json(row[1], PAYLOAD_LIMIT))
    return f"повреждён шаг отмены: {fault}" if fault else None


def _answer_fault(row):
    _, name, value = row
    if name == DUPLICATE_REPORT:
        stored_json(value, PAYLOAD_LIMIT, is_object=False)
    return None


def _annotation_folder_fault(row):
    folder = row[1]
    return None if folder == "" or rel_fits(folder) else "путь папки с файлом разметки записан неверно"


def _root_fault(row):
    return None if stored_folder_fits(row[1]) else "путь папки с фотографиями записан неверно"


def _original_fault(row):
    _, folder, photo = row
    return None if original_folder_fits(folder, photo) else "папка исходника не из папки исходников каталога"


# Per table: the SQL of the values a row is judged by (after its rowid), what is wrong with such a row
# (a Russian phrase, or None), and the words before what is wrong with a JSON text that does not read.
_ROW_JUDGES = {
    "photos": (
        ["record", "thumb", "rel", "'p' || id", "'r' || root", "(SELECT r.path FROM roots r WHERE r.id = photos.root)"],
        _photo_fault, "повреждена запись фотографии",
    ),
    "faces": (["record", "thumb", "'f' || id", "'p' || photo"], _face_fault, "повреждена запись лица"),
    "undo_steps": (["payload"], _undo_fault, "повреждён шаг отмены"),
    "stored_answers": (["name", "value"], _answer_fault, "повреждён сохранённый ответ"),
    "kept_originals": (["folder", "photo"], _original_fault, None),
    "roots": (["path"], _root_fault, None),
    "annotation_files": (["folder"], _annotation_folder_fault, None),
}


def _row_faults(connection, table, texts):
    """A text that is not UTF-8, or what _ROW_JUDGES finds wrong with a row, or None."""
    judged, judge, damaged = _ROW_JUDGES.get(table, ([], None, None))
    # Every text is read, so that Python's reading refuses one that is not UTF-8.
    selected = ", ".join(["rowid", *judged, *(f'"{column}"' for column in texts if column not in judged)])
    if selected == "rowid":
        return None
    width = 1 + len(judged)
    try:
        for row in connection.execute(f'SELECT {selected} FROM "{table}"'):
            if judge is None:
                continue
            try:
                fault = judge(row[:width])
            except bounded_json.JsonRefused as error:
                fault = f"{damaged}: {error.reason}"
            if fault:
                return f"в таблице «{table}» (строка {row[0]}) {fault}"
    except sqlite3.OperationalError as error:
        # Python's reading of SQLite text refuses bytes that are not UTF-8, as a JSON answer would.
        if "UTF-8" not in str(error):
            raise
        return f"в таблице «{table}» есть текст не в кодировке UTF-8"
    return None


def _value_fault(connection, table, columns):
    """A value of a storage class its column's declared type does not hold, an infinite number (NaN is
    stored as NULL) or a value a column's condition refuses, found by SQLite alone: the table is
    scanned once, and only a row found is looked at column by column."""
    faults = []
    for column, declared in columns:
        classes = ", ".join(f"'{kind}'" for kind in (*_CLASSES[declared], "null"))
        faults.append((f"""typeof("{column}") NOT IN ({classes})""", column, _NOT_OF_CLASS[declared]))
        if declared == "REAL":
            faults.append((f"""(typeof("{column}") = 'real' AND abs("{column}") = 9e999)""", column, "число вне допустимых пределов"))
        if (table, column) in _CONDITIONS:
            faults.append((f"""("{column}" IS NOT NULL AND NOT ({_CONDITIONS[table, column]}))""", column, "неверное значение"))
    if not faults:
        return None
    conditions = [condition for condition, _, _ in faults]
    found = connection.execute(f'SELECT rowid FROM "{table}" WHERE {" OR ".join(conditions)} LIMIT 1').fetchone()
    if found is None:
        return None
    which = connection.execute(f'SELECT {", ".join(conditions)} FROM "{table}" WHERE rowid = ?', found).fetchone()
    _, column, words = faults[which.index(1)]
    return f"в таблице «{table}» (строка {found[0]}) в столбце «{column}» {words}"


# How far a table's id counter (sqlite_sequence) may stand above its largest id: the ids of deleted
# rows are never given again, but no catalog deletes a fraction of this many. The catalog's lists count
# only the blocks of ids that hold rows (record_blocks), so a new row anywhere in this room costs what
# it would cost next to the others. Nor may the ids come near their end: a counter at the largest
# 64-bit number makes every new photo, album or person fail as a full disk.
SEQUENCE_ROOM = 1 << 24


def _sequence_fault(connection, tables):
    """An id counter of the named tables that is no whole number, stands far above its table's ids or
    near the ids' end, as a Russian phrase, or None."""
    if connection.execute("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'").fetchone() is None:
        return None
    for name, counter in connection.execute("SELECT name, seq FROM sqlite_sequence"):
        if name not in tables:
            continue  # a table that is not the catalog's is never written
        if type(counter) is not int:
            return f"счётчик номеров таблицы «{name}» не целое число"
        largest = connection.execute(f'SELECT coalesce(max(rowid), 0) FROM "{name}"').fetchone()[0]
        if max(counter, largest) > LAST_ID:
            return f"номера таблицы «{name}» подошли к концу ({max(counter, largest)})"
        if counter > largest + SEQUENCE_ROOM:
            return f"счётчик номеров таблицы «{name}» ({counter}) далеко за её последним номером ({largest})"
    return None


def folders_fault(connection, catalog_folder):
    """Why the photo folders of the open catalog (removed ones too, which can be put back) could not
    all be folders of the catalog in catalog_folder, as root_paths.folders_conflict says (what the
    user reads, the same naming the folders); or None."""
    return folders_conflict(catalog_folder, [row[0] for row in connection.execute("SELECT path FROM roots ORDER BY id")])


def content_faults(connection, tables):
    """What in the rows of the named tables (of an open catalog whose schema was found right) the
    answers could not be built from or this backend would act on wrongly, as Russian phrases, at most
    one per table: every value of its column's storage class and finite (found by SQLite), every text
    in UTF-8, every JSON text within the bounded reader's limits and of the shape its reader needs,
    every stored picture path and originals folder of this backend's own layout (read once, in
    Python), every id counter with room for new rows."""
    faults = []
    for table in sorted(tables):
        columns = [
            (column, declared.upper())
            for column, declared in connection.execute("SELECT name, type FROM pragma_table_info(?)", (table,))
        ]
        texts = [column for column, declared in columns if declared == "TEXT"]
        fault = _value_fault(connection, table, columns) or _row_faults(connection, table, texts)
        if fault:
            faults.append(fault)
    fault = _sequence_fault(connection, tables)
    if fault:
        faults.append(fault)
    return faults
