"""A command's arguments: plain texts by position, selection files where the command expects one,
the flags it takes, and the spent selection files the application leaves behind."""

import os
import re

from . import bounded_json, protocol
from .errors import CommandError
from .os_errors import reason

SELECTION_LIMIT = 64 * 1024 * 1024
# A JSON text in one argument is bounded by the command line's own limit for one argument.
ARGUMENT_LIMIT = 128 * 1024
# The application writes a new file for every command and never removes it; it is spent once the
# command ends, whatever its end. Only files named the way the application names them are removed.
SPENT_SELECTION_NAME = re.compile(r"vantory-selection-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\.json")


class Arguments:
    """The arguments after the command name.

    A selection file ("@" + path) is read only where the command expects one: an
    argument elsewhere that happens to begin with "@" stays plain text. A command that takes flags
    (`flags`, the words of core.protocol.Argument it knows) has every argument beginning with "--"
    read as a flag ("--name" or "--name=value") and kept apart from the plain ones; refused_flags()
    names one it does not know. A command without flags reads such an argument as text (a file or
    person named "--x").
    """

    def __init__(self, command, values, flags=()):
        self.command = command
        self.known_flags = tuple(flags)
        values = list(values)
        self.flags = [value for value in values if self.known_flags and _is_flag(value)]
        self.values = [value for value in values if not (self.known_flags and _is_flag(value))]
        self.given = values

    def refused_flags(self):
        """The refusal of a flag this command does not know, or None: a flag one side renamed must
        not be ignored, as the work it asks for would silently stop."""
        for flag in self.flags:
            if flag.partition("=")[0] not in self.known_flags:
                return CommandError(f"Команда «{self.command}» не знает флага «{flag}».")
        return None

    def text(self, index):
        if index >= len(self.values):
            raise CommandError(f"Команде «{self.command}» не хватает аргументов.")
        return ensure_unicode(self.values[index], "Аргумент команды содержит байты не в UTF-8.")

    def optional_text(self, index):
        return self.text(index) if index < len(self.values) else None

    def word(self, index, word):
        """Whether the plain argument at index is `word` (False when there is none there); any other
        text there is refused."""
        if index >= len(self.values):
            return False
        if self.text(index) != word:
            raise CommandError(f"Команда «{self.command}» не знает аргумента «{self.values[index]}».")
        return True

    def has(self, flag):
        return flag in self._flags_named(flag)

    def option(self, name):
        """The value of a "name=value" flag, or None."""
        prefix = name + "="
        for value in self._flags_named(name):
            if value.startswith(prefix):
                return value[len(prefix):]
        return None

    def _flags_named(self, name):
        if name not in self.known_flags:
            raise ValueError(f"{self.command} takes no flag {name}")
        return self.flags

    def selection(self, index):
        argument = self.text(index)
        if not argument.startswith("@"):
            raise CommandError(f"Команда «{self.command}» ждёт файл выбора на месте аргумента {index + 1}.")
        path = argument[1:]
        if not os.path.isabs(path):
            raise CommandError("Путь к файлу выбора должен быть полным.")
        try:
            value = bounded_json.load_file(path, SELECTION_LIMIT)
        except OSError as error:
            raise CommandError(f"Не удалось прочитать файл выбора: {reason(error)}.") from error
        except bounded_json.JsonRefused as error:
            raise CommandError(f"Файл выбора не прочитан: {error.reason}.") from error
        return ensure_unicode(value, "Файл выбора повреждён: в нём есть одиночный суррогатный символ.")

    def remove_spent_selections(self):
        """Removes the selection files the application wrote for this command, read or not: a
        refused command spends its file as well."""
        for value in self.given:
            path = value[1:] if value.startswith("@") else ""
            if os.path.isabs(path) and SPENT_SELECTION_NAME.fullmatch(os.path.basename(path)):
                try:
                    os.unlink(path)
                except OSError:
                    pass

    def text_list(self, index):
        return ensure_text_list(self.selection(index), "Файл выбора должен содержать список строк.")

    def json_text_list(self, index):
        try:
            value = bounded_json.loads(self.text(index), ARGUMENT_LIMIT)
        except ValueError as error:
            raise CommandError("Список должен быть передан как JSON.") from error
        ensure_unicode(value, "Список содержит одиночный суррогатный символ.")
        return ensure_text_list(value, "Ожидался JSON-список строк.")


def _is_flag(value):
    return value.startswith("--")


def ensure_known_keys(value, table, where):
    """Refuses the JSON object value when it holds a key the vocabulary table (a class of
    core.protocol) does not spell; where says in Russian what the object is ("в изменениях
    метаданных"). A key one side misspelt must not be ignored: what it asks for would silently not
    happen, or happen otherwise (a "keywordMode" would replace the keywords it meant to add to)."""
    known = protocol.words(table)
    for key in value:
        if key not in known:
            shown = key if len(key) <= 64 else key[:63] + "…"
            raise CommandError(f"Неизвестный ключ «{shown}» {where}.")


def ensure_text_list(value, message):
    if not isinstance(value, list) or not all(isinstance(item, str) for item in value):
        raise CommandError(message)
    return value


def ensure_unicode(value, message):
    """value, or a refusal when a text in it holds a lone surrogate (what JSON's "\\ud800" and
    undecodable bytes of the command line become): such text cannot be stored or sent."""
    pending = [value]
    while pending:
        item = pending.pop()
        if isinstance(item, str):
            try:
                item.encode("utf-8")
            except UnicodeEncodeError as error:
                raise CommandError(message) from error
        elif isinstance(item, list):
            pending.extend(item)
        elif isinstance(item, dict):
            pending.extend(item.keys())
            pending.extend(item.values())
    return value
