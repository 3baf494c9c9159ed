"""The records the catalog keeps as JSON text (a photo's, a face's) judged as the application decodes
them: every required key there and not null, every key of its JSON type. The catalog answer joins
these texts as they are, and one record the application cannot decode fails the whole answer: the
window says "Не удалось открыть каталог" at every start. The keys and types are in
catalog_records.json, one table for this check and for the application's test that decodes records
built from it (CatalogRecordsTableTest): each key with its type (text, integer, number, flag, or [T]
for an array of T), a type ending in "?" being optional."""

import json
import os

_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "catalog_records.json")
# Whole numbers the application reads into 64 bits.
_LIMIT = 1 << 63
_NUMBERS = frozenset((int, float))


def _text(value):
    if type(value) is not str:
        return False
    if value.isascii():
        return True
    try:
        value.encode("utf-8")  # a lone surrogate, which a "\ud800" escape gives, is no text in UTF-8
        return True
    except UnicodeEncodeError:
        return False


def _integer(value):
    kind = type(value)
    if kind is int:
        return -_LIMIT <= value < _LIMIT
    # A number written with a zero fraction is the same whole number to the application.
    return kind is float and value.is_integer() and -_LIMIT <= value < _LIMIT


def _number(value):
    return type(value) in _NUMBERS


def _flag(value):
    return type(value) is bool


_CHECKS = {"text": _text, "integer": _integer, "number": _number, "flag": _flag}
_WRONG = {"text": "не текст", "integer": "не целое число", "number": "не число", "flag": "не true или false"}
# The same tests as Python source, for passes(): one expression per record kind, so that the hundreds
# of thousands of records of a large catalog cost a call each. A float with no fraction is left to
# fault().
_SOURCES = {
    "text": "(type({v}) is str and ({v}.isascii() or _text({v})))",
    "integer": "(type({v}) is int and -_LIMIT <= {v} < _LIMIT)",
    "number": "(type({v}) in _NUMBERS)",
    "flag": "(type({v}) is bool)",
}


class RecordKinds:
    """The table: each record kind as (key, check, required, what is wrong) tuples for fault(), and as
    one expression for passes()."""

    def __init__(self, table):
        self.table = table
        self._fields = {kind: [self._field(key, spelled) for key, spelled in fields.items()] for kind, fields in table.items()}
        self._passes = {kind: self._compiled(self._fields[kind]) for kind in table}

    @staticmethod
    def _field(key, spelled):
        kind = spelled.rstrip("?")
        if kind.startswith("["):
            item = _CHECKS[kind[1:-1]]
            if kind == "[number]":  # a face's box, in every face record: its items' types looked at in C
                check = lambda value: type(value) is list and _NUMBERS.issuperset(map(type, value))  # noqa: E731
            else:
                check = lambda value: type(value) is list and all(map(item, value))  # noqa: E731
            return key, check, not spelled.endswith("?"), "не список нужного вида", None
        return key, _CHECKS[kind], not spelled.endswith("?"), _WRONG[kind], _SOURCES[kind]

    @staticmethod
    def _compiled(fields):
        """One expression testing every field: a list's by its check, the others written out."""
        names = {"_text": _text, "_LIMIT": _LIMIT, "_NUMBERS": _NUMBERS}
        tests = []
        for index, (key, check, required, _wrong, source) in enumerate(fields):
            value = f"_{index}"
            if source is None:
                names[f"_check{index}"] = check
                test = f"_check{index}({value})"
            else:
                test = source.format(v=value)
            tests.append(f"(({value} := record.get({key!r})) is None and {not required} or {value} is not None and {test})")
        return eval("lambda record: type(record) is dict and " + " and ".join(tests), names)

    def passes(self, kind, record):
        """Whether the application's decoder of kind reads record (read JSON); fault() says why not."""
        return self._passes[kind](record)

    def fault(self, kind, record):
        """What in record the application's decoder of kind would refuse, in Russian, or None."""
        if type(record) is not dict:
            return "это не объект JSON"
        for key, check, required, wrong, _source in self._fields[kind]:
            value = record.get(key)
            if value is None:
                if required:
                    return f"нет поля «{key}»"
            elif not check(value):
                return f"поле «{key}» {wrong}"
        return None


def _load():
    with open(_TABLE, encoding="utf-8") as handle:
        return RecordKinds(json.load(handle))


RECORDS = _load()
