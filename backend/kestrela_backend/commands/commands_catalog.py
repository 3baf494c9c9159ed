"""The catalog answer on its own: "list" is the first command of every start and comes after many
others, so it loads only what the answer needs, none of the modules that scan and check folders."""

from ..catalog.backup_copies import with_daily_backup


@with_daily_backup
def list_catalog(context):
    context.finish_waiting_moves()
    context.send_catalog(context.arguments.optional_text(0) or "")
