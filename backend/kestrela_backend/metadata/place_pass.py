"""The place pass of a synchronisation: photos whose place was never read (those catalogued before
places were read by the scan) have it read once, a point alone named by the gazetteer. A scan reads
the place of every file it reads, so a synchronisation that finds nothing new finds nothing here
either, by one look at a partial index."""

import time

from ..catalog.catalog_paths import photo_file

BATCH_SECONDS = 1.0


def unread_places(database, availability):
    """(photo id, path) of the photos in online folders whose place was never read (and whose file
    the catalog names inside its folder)."""
    photos = (
        (photo_id, photo_file(root_path, rel))
        for photo_id, root_id, root_path, rel in database.execute(
            "SELECT p.id, p.root, r.path, p.rel FROM photos p JOIN roots r ON r.id = p.root "
            "WHERE p.places_read = 0 AND p.missing = 0 AND r.archived = 0 ORDER BY p.id"
        )
        if availability.get(root_id)
    )
    return [(photo_id, path) for photo_id, path in photos if path]


def read_unread_places(database, output, availability, should_stop=lambda: False):
    """Reads the places not read yet, one transaction a second so a stop keeps what was read;
    answers how many photos got a place."""
    photos = unread_places(database, availability)
    if not photos:
        return 0
    from .file_places import CataloguedNames, place_statements
    from .metadata_reading import read_place_row

    names = CataloguedNames(database)
    found = 0
    statements = []
    last_write = time.monotonic()

    def write():
        nonlocal statements, last_write
        with database.transaction() as connection:
            for statement in statements:
                connection.execute(*statement)
        statements = []
        last_write = time.monotonic()

    for done, (photo_id, path) in enumerate(photos):
        if should_stop():
            break
        output.progress(f"Читаю места съёмки: {done} из {len(photos)}", done, len(photos))
        row = read_place_row(path)
        found += row is not None
        statements += place_statements(photo_id, row, names)
        statements.append(("UPDATE photos SET places_read = 1 WHERE id = ?", (photo_id,)))
        if time.monotonic() - last_write > BATCH_SECONDS:
            write()
    if statements:
        write()
    return found
