"""Whether a database file holds this program's catalog: every table, column and trigger that its
schema version brings, as the migrations would have built them. A file of another program that
happens to have a "photos" table and a small user_version is not one."""

import functools
import sqlite3

from .catalog_db import MIGRATIONS, _statements


def _schema(connection):
    """{table: set of columns} and the set of trigger names of an open database."""
    tables, triggers = {}, set()
    for name, kind in connection.execute(
        "SELECT name, type FROM sqlite_master WHERE type IN ('table', 'trigger') AND name NOT LIKE 'sqlite_%'"
    ):
        if kind == "trigger":
            triggers.add(name)
        else:
            tables[name] = {row[0] for row in connection.execute("SELECT name FROM pragma_table_info(?)", (name,))}
    return tables, triggers


@functools.lru_cache(maxsize=None)
def expected_schema(version):
    """The schema the first version migrations build, made in memory."""
    connection = sqlite3.connect(":memory:", isolation_level=None)
    try:
        for migration in MIGRATIONS[:version]:
            for statement in _statements(migration):
                connection.execute(statement)
        return _schema(connection)
    finally:
        connection.close()


def schema_faults(connection, version):
    """What the open database lacks of the catalog schema of version, as Russian phrases; empty
    when it has everything (more is allowed: it is never read)."""
    tables, triggers = _schema(connection)
    expected_tables, expected_triggers = expected_schema(version)
    faults = []
    for table, columns in sorted(expected_tables.items()):
        if table not in tables:
            faults.append(f"нет таблицы «{table}»")
            continue
        faults += [f"в таблице «{table}» нет столбца «{column}»" for column in sorted(columns - tables[table])]
    faults += [f"нет триггера «{trigger}»" for trigger in sorted(expected_triggers - triggers)]
    return faults
