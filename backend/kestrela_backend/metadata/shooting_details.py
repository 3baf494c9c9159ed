"""When and where a photo was taken, as its EXIF, XMP and IPTC blocks say: the shooting date in the
catalog's form, the GPS block and the place row the catalog keeps."""

import datetime

from .file_places import FilePlaces
from .iptc_text import IptcTexts
from .xmp_packet import date_created

EXIF_IFD = 0x8769
GPS_IFD = 0x8825
DATE_TIME_ORIGINAL = 0x9003
DATE_TIME_DIGITIZED = 0x9004


def local_date_text(timestamp):
    return datetime.datetime.fromtimestamp(timestamp).strftime("%Y-%m-%dT%H:%M:%S")


def exif_date_text(value):
    """"2021:07:14 18:03:22" as "2021-07-14T18:03:22"; None for anything that is not a date."""
    if not isinstance(value, str):
        return None
    value = value.strip().rstrip("\0")
    if len(value) < 10 or not (value[:4].isdigit() and value[5:7].isdigit() and value[8:10].isdigit()):
        return None
    if value[:4] == "0000" or value[5:7] == "00" or value[8:10] == "00":
        return None
    date = f"{value[:4]}-{value[5:7]}-{value[8:10]}"
    time_part = value[11:19]
    if len(time_part) == 8 and time_part[:2].isdigit() and time_part[3:5].isdigit() and time_part[6:8].isdigit():
        return f"{date}T{time_part[:2]}:{time_part[3:5]}:{time_part[6:8]}"
    return date


def xmp_date_text(value):
    """XMP's DateCreated in the catalog's form: a year alone stays four digits, a date is written
    as exif_date_text writes it; None for anything else (a year and a month among them)."""
    text = str(value).strip() if isinstance(value, (str, int)) and not isinstance(value, bool) else ""
    if len(text) == 4 and text.isdigit() and text != "0000":
        return text
    return exif_date_text(text)


def shooting_date(exif, xmp_packet=None):
    """EXIF's date of shooting; XMP's date of creation only where EXIF has none, since editors
    keep there what EXIF cannot hold, such as a year alone."""
    try:
        details = exif.get_ifd(EXIF_IFD)
    except Exception:  # a broken EXIF block only costs the date
        details = {}
    for tag in (DATE_TIME_ORIGINAL, DATE_TIME_DIGITIZED):
        text = exif_date_text(details.get(tag))
        if text:
            return text
    created = date_created(xmp_packet)
    return xmp_date_text(created) if created is not None else None


def gps_block(exif):
    try:
        return dict(exif.get_ifd(GPS_IFD))
    except Exception:  # a broken GPS block only costs the point
        return {}


def file_readings(exif, xmp, iptc=None):
    """(shooting date, place row) of a decoded file. Metadata that cannot be read costs only itself:
    the photo is catalogued with what could be read."""
    try:
        date_taken = shooting_date(exif, xmp)
    except Exception:
        date_taken = None
    try:
        place = FilePlaces.of_file(gps_block(exif), xmp, IptcTexts(iptc).place).catalog_row()
    except Exception:
        place = None
    return date_taken, place
