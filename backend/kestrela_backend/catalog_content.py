"""Whether the rows of a catalog file make answers this backend can send and the application can
read, looked at before a copy from elsewhere becomes the catalog or joins the list of backups: the
catalog answer joins the stored record texts as they are and writes every other value as JSON, so
one cut record, one infinite coordinate or one text that is not UTF-8 would fail every answer from
then on. The schema itself is catalog_schema's to judge."""

import math
import sqlite3

from . import bounded_json

# The largest record text a row may hold: a photo's record carries the search text of its file's
# description and keywords, which stays far below this.
RECORD_LIMIT = 4 * 1024 * 1024
# Undo steps and kept answers (the duplicate report of the whole catalog) are larger.
PAYLOAD_LIMIT = 64 * 1024 * 1024

# The columns holding JSON text: (table, column) → (limit, whether it is an object, what is damaged).
JSON_COLUMNS = {
    ("photos", "record"): (RECORD_LIMIT, True, "повреждена запись фотографии"),
    ("faces", "record"): (RECORD_LIMIT, True, "повреждена запись лица"),
    ("undo_steps", "payload"): (PAYLOAD_LIMIT, True, "повреждён шаг отмены"),
    ("stored_answers", "value"): (PAYLOAD_LIMIT, False, "повреждён сохранённый ответ"),
}


def stored_json(text, limit, is_object=True):
    """The value of JSON text the catalog stored, read as bounded as JSON from outside: a catalog may
    have come from a backup. bounded_json.JsonRefused (a ValueError) with a Russian reason otherwise."""
    if text is None:
        raise bounded_json.JsonRefused("текста нет")
    value = bounded_json.loads(text, limit)
    if is_object and not isinstance(value, dict):
        raise bounded_json.JsonRefused("это не объект JSON")
    return value


def _names(columns):
    return ", ".join(f'"{column}"' for column in columns)


def _text_faults(connection, table, columns):
    """A JSON text of the columns that does not read, or a text that is not UTF-8, or None."""
    if not columns:
        return None
    kinds = [(index, JSON_COLUMNS[table, column]) for index, column in enumerate(columns, start=1) if (table, column) in JSON_COLUMNS]
    try:
        for row in connection.execute(f'SELECT rowid, {_names(columns)} FROM "{table}"'):
            for index, (limit, is_object, what) in kinds:
                try:
                    stored_json(row[index], limit, is_object)
                except bounded_json.JsonRefused as error:
                    return f"в таблице «{table}» (строка {row[0]}) {what}: {error.reason}"
    except sqlite3.OperationalError as error:
        # Python's reading of SQLite text refuses bytes that are not UTF-8, as a JSON answer would.
        if "UTF-8" not in str(error):
            raise
        return f"в таблице «{table}» есть текст не в кодировке UTF-8"
    return None


def _value_fault(connection, table, texts, numbers):
    """An infinite number (NaN is stored as NULL) or bytes where text belongs, found by SQLite alone."""
    conditions = [f"""(typeof("{column}") = 'real' AND abs("{column}") = 9e999)""" for column in numbers]
    conditions += [f"""typeof("{column}") = 'blob'""" for column in texts]
    if not conditions:
        return None
    row = connection.execute(
        f'SELECT rowid, {_names(numbers + texts)} FROM "{table}" WHERE {" OR ".join(conditions)} LIMIT 1'
    ).fetchone()
    if row is None:
        return None
    for column, value in zip(numbers + texts, row[1:]):
        if isinstance(value, bytes):
            return f"в таблице «{table}» (строка {row[0]}) в столбце «{column}» не текст"
        if isinstance(value, float) and not math.isfinite(value):
            return f"в таблице «{table}» (строка {row[0]}) в столбце «{column}» число вне допустимых пределов"
    return None


def content_faults(connection, tables):
    """What in the rows of the named tables (of an open catalog whose schema was found right) the
    answers could not be built from, as Russian phrases, at most one per table: every number finite
    and every text a text (found by SQLite), every text in UTF-8 and every JSON text within the
    bounded reader's limits (read once, in Python)."""
    faults = []
    for table in sorted(tables):
        texts, numbers = [], []
        for column, declared in connection.execute("SELECT name, type FROM pragma_table_info(?)", (table,)):
            (texts if declared.upper() == "TEXT" else numbers).append(column)
        fault = _value_fault(connection, table, texts, numbers) or _text_faults(connection, table, texts)
        if fault:
            faults.append(fault)
    return faults
