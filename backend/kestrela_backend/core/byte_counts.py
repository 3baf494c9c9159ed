"""File sizes in the messages, written as the window writes them (model/ByteCountText): decimal units,
kilobytes whole, megabytes to one place and larger units to two, trailing zeros dropped, a comma before
the fraction, and a size that would round to 1000 of a unit written in the next."""

_UNITS = (("КБ", 0), ("МБ", 1), ("ГБ", 2), ("ТБ", 2), ("ПБ", 2))


def byte_count_text(count):
    """The size of count bytes: "812 байт", "2 байта", "34 КБ", "1 МБ", "5,2 МБ", "1,07 ГБ"."""
    if abs(count) < 1000:
        units, tens = abs(count) % 10, abs(count) % 100
        few = 2 <= units <= 4 and not 12 <= tens <= 14
        return f"{count} {'байта' if few else 'байт'}"
    value = count / 1000
    unit = 0
    while abs(value) >= 999.5 and unit + 1 < len(_UNITS):
        value /= 1000
        unit += 1
    name, decimals = _UNITS[unit]
    number = f"{value:.{decimals}f}"
    if "." in number:
        number = number.rstrip("0").rstrip(".")
    return f"{number.replace('.', ',')} {name}"
