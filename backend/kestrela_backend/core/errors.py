"""The refusals and failures a command answers with, in Russian, as the user reads them."""


class CommandError(Exception):
    """A refusal or failure the user should read: the text is Russian and shown as is."""

    def __init__(self, message):
        super().__init__(message)
        self.message = message


class FileRefusal(CommandError):
    """A refusal about one file: `message` names the file, `reason` says the same without its name,
    for a list in which the window names each file itself (a batch's failures)."""

    def __init__(self, name, reason, message=None):
        super().__init__(message or f"«{name}»: {reason}")
        self.name = name
        self.reason = reason


# What a refused write or turn left of the user's file, where the refusal is the same for both.
UNCHANGED = "файл не изменён"
# What to do about a folder whose drive is away, said the same way wherever it is said.
CONNECT_DRIVE = "Подключи диск и попробуй снова."


def listed(reason, outcome):
    """How every list of a batch's refusals says one: the reason first, then what did not happen
    ("файл только для чтения, метаданные не записаны.")."""
    return f"{reason}, {outcome}."


def reason_without_name(error):
    """What a list that names the file already shows for error."""
    return error.reason if isinstance(error, FileRefusal) else error.message
