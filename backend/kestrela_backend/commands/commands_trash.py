"""The "photo-trash-prepare" and "photo-trash-finish" commands: a plan for moving photo files to the
Trash (trash_plans), and the records of the files the application's receipts prove moved dropped."""

from ..core.protocol import Answer
from ..core.errors import CommandError
from ..files.photo_files import requested_photo_files
from ..files.trash_plans import TOKEN, TRASH_ACTION, prepare_plan
from ..photos.trash_moves import settle_plan


def photo_trash_prepare(context):
    photo_files = requested_photo_files(context, context.arguments.text_list(0), TRASH_ACTION)
    context.output.emit({Answer.PHOTO_TRASH_READY: prepare_plan(context, photo_files)})


def photo_trash_finish(context):
    token = context.arguments.text(0)
    if not TOKEN.fullmatch(token):
        raise CommandError("План перемещения в Корзину не найден.")
    dropped, unseen, total, offline = settle_plan(context.database, context.volumes, token)
    parts = [f"Перемещено в Корзину фотографий: {dropped}."] if dropped or not unseen else []
    if unseen:
        # Never a count of moved photos that could not be told: they leave the catalog once seen.
        why, when = (("диск отключён", "когда диск снова подключат") if offline
                     else ("файлы сейчас недоступны", "когда они снова станут доступны"))
        parts.append(f"Перемещение в Корзину не удалось проверить — {why}. Фотографий: {unseen}; "
                     f"каталог обновится, {when}.")
    kept = total - dropped - unseen
    if kept:
        parts.append(f"Остались в каталоге: {kept}.")
    context.send_catalog(" ".join(parts))
