"""Photo albums, people albums and folder groups: small tables that are saved whole for
undo and put back whole."""

_TABLES = (
    # (owner table, member table, member column, member must exist in)
    ("albums", "album_photos", "album", "photo", "photos"),
    ("people_albums", "people_album_members", "album", "person", None),
    ("folder_groups", "folder_group_roots", "grp", "root", "roots"),
)


def snapshot(connection):
    state = {}
    for owners, members, owner_column, member_column, _ in _TABLES:
        member_lists = {}
        for owner, member in connection.execute(
            f"SELECT {owner_column}, {member_column} FROM {members} ORDER BY {owner_column}, position"
        ):
            member_lists.setdefault(owner, []).append(member)
        state[owners] = [
            [owner, name, member_lists.get(owner, [])]
            for owner, name in connection.execute(f"SELECT id, name FROM {owners} ORDER BY id")
        ]
    return state


def restore(connection, state):
    """Puts the saved collections back; members that have left the catalog since stay out."""
    for owners, members, owner_column, member_column, member_table in _TABLES:
        connection.execute(f"DELETE FROM {owners}")
        existing = None
        if member_table:
            existing = {row[0] for row in connection.execute(f"SELECT id FROM {member_table}")}
        for owner, name, member_list in state.get(owners, []):
            connection.execute(f"INSERT INTO {owners} (id, name) VALUES (?, ?)", (owner, name))
            kept = [member for member in member_list if existing is None or member in existing]
            connection.executemany(
                f"INSERT OR IGNORE INTO {members} ({owner_column}, {member_column}, position) VALUES (?, ?, ?)",
                [(owner, member, position) for position, member in enumerate(kept)],
            )


def set_members(connection, members_table, owner_column, member_column, owner, member_list):
    connection.execute(f"DELETE FROM {members_table} WHERE {owner_column} = ?", (owner,))
    append_members(connection, members_table, owner_column, member_column, owner, member_list)


def append_members(connection, members_table, owner_column, member_column, owner, member_list):
    """Adds members at the end, in order, skipping those already there."""
    present = {row[0] for row in connection.execute(
        f"SELECT {member_column} FROM {members_table} WHERE {owner_column} = ?", (owner,)
    )}
    position = connection.execute(
        f"SELECT COALESCE(MAX(position) + 1, 0) FROM {members_table} WHERE {owner_column} = ?", (owner,)
    ).fetchone()[0]
    added = 0
    for member in member_list:
        if member in present:
            continue
        present.add(member)
        connection.execute(
            f"INSERT INTO {members_table} ({owner_column}, {member_column}, position) VALUES (?, ?, ?)",
            (owner, member, position),
        )
        position += 1
        added += 1
    return added
