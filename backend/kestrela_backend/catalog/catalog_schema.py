"""Whether a database file holds this program's catalog: every table that its schema version brings,
each as the migrations would have built it, and exactly its triggers and indexes. A file of another
program that happens to have a "photos" table and a small user_version is not one, nor is a catalog
whose tables, triggers or indexes were changed: a table's own constraints are checked at every write
(a CHECK that refuses every row would fail every synchronisation), and a trigger runs whenever the
catalog is written."""

import functools
import sqlite3

from .catalog_steps import MIGRATIONS, check_versions


def _text(sql):
    """SQL as stored, its layout aside: the same statement indented otherwise is the same."""
    return " ".join(sql.split()) if sql else None


def _schema(connection):
    """{table: (SQL, set of columns)}, {trigger: SQL} and {table: {index: what it is}} of an open database.
    An index is its SQL, its columns and whether it is unique, so that one made by a table's own
    UNIQUE or PRIMARY KEY, which has no SQL of its own, is compared as well."""
    tables, triggers, indexes = {}, {}, {}
    index_sql = dict(connection.execute("SELECT name, sql FROM sqlite_master WHERE type = 'index'"))
    # SQLite's own tables (sqlite_sequence, sqlite_stat1) are left out by their exact prefix: in LIKE
    # "_" is any character, and a trigger named "sqliteX…" would then run unseen. No trigger is
    # SQLite's own, so every trigger is compared, whatever its name.
    for name, kind, sql in connection.execute(
        "SELECT name, type, sql FROM sqlite_master WHERE type = 'trigger' "
        "OR (type = 'table' AND substr(name, 1, 7) <> 'sqlite_')"
    ):
        if kind == "trigger":
            triggers[name] = _text(sql)
            continue
        tables[name] = (_text(sql), {row[0] for row in connection.execute("SELECT name FROM pragma_table_info(?)", (name,))})
        indexes[name] = {
            index: (
                _text(index_sql.get(index)), unique, origin, partial,
                tuple(row[0] for row in connection.execute("SELECT name FROM pragma_index_info(?) ORDER BY seqno", (index,))),
            )
            for _position, index, unique, origin, partial in connection.execute("SELECT * FROM pragma_index_list(?)", (name,))
        }
    return tables, triggers, indexes


@functools.lru_cache(maxsize=None)
def expected_schema(version):
    """The schema the first version migrations build, made in memory."""
    check_versions()
    connection = sqlite3.connect(":memory:", isolation_level=None)
    try:
        for step in MIGRATIONS[:version]:
            for statement in step.statements():
                connection.execute(statement)
        return _schema(connection)
    finally:
        connection.close()


def _differences(kind, expected, actual):
    """Russian phrases for the members of kind (a trigger, an index) that are missing, other or extra."""
    faults = [f"нет {kind[0]} «{name}»" for name in sorted(expected.keys() - actual.keys())]
    faults += [f"{kind[1]} «{name}» изменён" for name in sorted(expected.keys() & actual.keys()) if expected[name] != actual[name]]
    faults += [f"лишний {kind[1]} «{name}»" for name in sorted(actual.keys() - expected.keys())]
    return faults


def schema_faults(connection, version):
    """What the open database lacks of, or has otherwise than, the catalog schema of version, as
    Russian phrases; empty when it is that schema (more tables are allowed: they are never read)."""
    tables, triggers, indexes = _schema(connection)
    expected_tables, expected_triggers, expected_indexes = expected_schema(version)
    faults = []
    for table, (sql, columns) in sorted(expected_tables.items()):
        if table not in tables:
            faults.append(f"нет таблицы «{table}»")
            continue
        missing = [f"в таблице «{table}» нет столбца «{column}»" for column in sorted(columns - tables[table][1])]
        faults += missing or ([f"таблица «{table}» изменена"] if tables[table][0] != sql else [])
        faults += _differences(("индекса", "индекс"), expected_indexes[table], indexes[table])
    faults += _differences(("триггера", "триггер"), expected_triggers, triggers)
    return faults
