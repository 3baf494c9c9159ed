"""The catalog answer on its own: "list" is the first command of every start and comes after many
others, so it loads only what the answer needs, none of the modules that scan and check folders."""

from ..catalog.backup_copies import make_daily_backup
from ..files.trash_plans import waiting_tokens


def list_catalog(context):
    """The whole catalog, then the day's automatic backup when one is due."""
    if waiting_tokens(context.database):  # a move to the Trash seldom waits for its drive
        from ..photos.trash_moves import finish_waiting_moves

        finish_waiting_moves(context.database, context.volumes)
    context.send_catalog(context.arguments.optional_text(0) or "")
    make_daily_backup(context.database, context.output)
