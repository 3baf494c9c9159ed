"""The catalog answer on its own: "list" is the first command of every start and comes after many
others, so it loads only what the answer needs, none of the modules that scan and check folders."""

from ..catalog.backup_copies import make_daily_backup


def list_catalog(context):
    """The whole catalog, then the day's automatic backup when one is due."""
    context.send_catalog(context.arguments.optional_text(0) or "")
    make_daily_backup(context.database, context.output)
