"""What each kind of undo step holds, as the step that undoes it reads it (commands_undo): a step of a
catalog put together elsewhere may hold anything, and one that lacks a field, or holds a text where a
row id belongs, would fail in the middle of "undo"; a file name with "/" would move the photo's file
out of its folder. A step is looked at before it is undone and before a copy holding it is restored."""

from .face_records import FACE_COLUMNS, PERSON_COLUMNS


def _whole(value):
    return type(value) is int


def _number(value):
    return type(value) in (int, float)


def _text(value):
    return type(value) is str


def _flag(value):
    return type(value) is bool


def _whole_or_flag(value):
    return type(value) in (int, bool)


# The largest row id SQLite holds.
_LARGEST_ID = (1 << 63) - 1


def _digits(value):
    """A row id written out, as a JSON object's key holds one."""
    return type(value) is str and value.isascii() and value.isdigit() and int(value) <= _LARGEST_ID


def _file_name(value):
    """A single name in the photo's folder, as a rename gives it: never a hidden one, which no scan
    catalogues (the photo would go missing at the next check)."""
    return (
        type(value) is str and value != "" and not value.startswith(".") and "/" not in value and "\0" not in value
        and len(value.encode("utf-8", "surrogatepass")) <= 255
    )


def _nullable(check):
    return lambda value: value is None or check(value)


def _list_of(check):
    return lambda value: type(value) is list and all(map(check, value))


def _row(*checks):
    return lambda value: type(value) is list and len(value) == len(checks) and all(
        check(item) for check, item in zip(checks, value)
    )


def _rows_of_own_ids(check):
    """A list of rows each checked, no two with the same id (their first item): each becomes one row."""
    return lambda value: _list_of(check)(value) and len({row[0] for row in value}) == len(value)


def _mapping(key, check):
    return lambda value: type(value) is dict and all(key(name) and check(item) for name, item in value.items())


def _object(required=None, optional=None):
    """An object with every key of required, and those of optional that it has, of their kinds."""
    required, optional = required or {}, optional or {}
    return lambda value: type(value) is dict and all(name in value and check(value[name]) for name, check in required.items()) \
        and all(check(value[name]) for name, check in optional.items() if name in value)


_FACE_ROW = _row(*({
    "id": _whole, "photo": _whole, "person": _nullable(_whole), "confirmed": _whole_or_flag, "ignored": _whole_or_flag,
    "not_person": _whole_or_flag, "suggested": _nullable(_whole), "x": _number, "y": _number, "w": _number, "h": _number,
    "thumb": _text,
}[column] for column in FACE_COLUMNS))
_PERSON_ROW = _row(*({"id": _whole, "name": _text, "portrait": _nullable(_whole)}[column] for column in PERSON_COLUMNS))

# The fields of each kind's step, beside "kind".
SHAPES = {
    "rename": _object({"photo": _whole, "name": _file_name}),
    "rotate": _object({"photos": _list_of(_whole), "clockwise": _flag}),
    "archive": _object({"root": _whole, "archived": _whole_or_flag}),
    "acknowledge": _object({"photos": _mapping(_digits, _whole_or_flag)}),
    "collections": _object({"state": _object(optional={
        "albums": _rows_of_own_ids(_row(_whole, _text, _list_of(_whole))),
        "people_albums": _rows_of_own_ids(_row(_whole, _text, _list_of(_text))),
        "folder_groups": _rows_of_own_ids(_row(_whole, _text, _list_of(_whole))),
    })}),
    "faces": _object(
        {"faces": _list_of(_FACE_ROW), "people": _list_of(_PERSON_ROW), "createdFaces": _list_of(_whole),
         "createdPeople": _list_of(_whole), "refusals": _list_of(_row(_whole, _whole))},
        {"lookedAt": _list_of(_whole)},
    ),
}


def payload_fault(payload):
    """Why the read payload of an undo step cannot be undone, in Russian, or None."""
    kind = payload.get("kind") if isinstance(payload, dict) else None
    if not isinstance(kind, str) or kind not in SHAPES:
        return "неизвестный шаг"
    if not SHAPES[kind](payload):
        return "в шаге не те поля"
    return None
