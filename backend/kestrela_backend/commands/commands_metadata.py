"""The "metadata" and "metadata-preview" answers: what the file of one photo holds."""

from ..core.protocol import Answer
from ..catalog.catalog_db import RecordIds
from ..catalog.catalog_paths import photo_file
from ..metadata.file_metadata import current_revision, with_exiftool_tags
from ..metadata.metadata_reading import UNREADABLE, FileHeader, catalog_reading, read_metadata


def metadata(context):
    """Answers "metadata" and "metadata-preview"; an offline or missing file is reported as
    unavailable rather than as an error, since the grid asks for it in passing."""
    photo = context.photo(context.arguments.text(0))
    photo_id, root_id, root_path, rel, missing, archived = photo
    volume, mount = context.database.execute("SELECT volume, mount FROM roots WHERE id = ?", (root_id,)).fetchone()
    path = photo_file(root_path, rel)
    unavailable = {Answer.METADATA_PREVIEW_UNAVAILABLE: RecordIds.make(RecordIds.PHOTO, photo_id)}
    if path is None or missing or archived or not context.volumes.is_online(root_path, volume, mount):
        context.output.emit(unavailable)
        return
    try:
        header = FileHeader(path)
        record = read_metadata(photo_id, path, current_revision(path), header)
        if context.arguments.command == "metadata" and not header.refusal:
            record = with_exiftool_tags(record)
        record = catalog_reading(context.database, photo_id, record)
    except UNREADABLE:
        context.output.emit(unavailable)
        return
    context.output.emit({Answer.METADATA: record})
