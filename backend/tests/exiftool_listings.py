"""Files as exiftool lists them (`exiftool -a -G1 -s`), for the tests that write metadata into files
other programs wrote and compare every tag before and after."""

import base64
import collections
import itertools
import json
import os
import re
import subprocess

EXIFTOOL = ["exiftool", "-charset", "utf8", "-charset", "iptc=utf8"]
# What any write may change besides the tags it is about: the file's own size and dates, and the
# digest, record versions and tool name exiftool keeps beside what it wrote (the IPTC record's version
# goes with its last item), and where a TIFF's pixels now begin.
BOOKKEEPING = {"System:FileSize", "System:FileModifyDate", "System:FileAccessDate", "System:FileInodeChangeDate",
               "File:CurrentIPTCDigest", "Photoshop:IPTCDigest", "IPTC:ApplicationRecordVersion",
               "IPTC:EnvelopeRecordVersion", "XMP-x:XMPToolkit", "IFD0:StripOffsets"}
_LISTED = re.compile(r"\[([^\]]+)\]\s+(\S+)\s*: ?(.*)")
UTF8 = {"IPTC:CodedCharacterSet": "UTF8"}


def iptc_datasets(path):
    """The file's IPTC datasets by (record, dataset), from the block exiftool finds (in any container)."""
    return _datasets(subprocess.run(["exiftool", "-b", "-IPTC", str(path)], check=True, capture_output=True).stdout)


def iptc_of_folder(folder):
    """iptc_datasets of every file of the folder, by name, from one exiftool run: its start costs more
    than reading a small file."""
    names = sorted(os.listdir(folder))
    output = subprocess.run(["exiftool", "-j", "-b", "-IPTC", *(str(folder / name) for name in names)],
                            check=True, capture_output=True).stdout
    found = {}
    for entry in json.loads(output):
        block = entry.get("IPTC", "")
        # A block opens with a control character, so exiftool always gives it in base64.
        assert not block or block.startswith("base64:"), entry
        found[os.path.basename(entry["SourceFile"])] = _datasets(base64.b64decode(block[len("base64:"):]))
    assert sorted(found) == names, (sorted(found), names)
    return found


def _datasets(block):
    found, offset = {}, 0
    while offset + 5 <= len(block) and block[offset] == 0x1C:
        length = int.from_bytes(block[offset + 3:offset + 5], "big")
        found.setdefault((block[offset + 1], block[offset + 2]), []).append(block[offset + 5:offset + 5 + length])
        offset += 5 + length
    return found


def listings(folder, legacy_sets, standard=False):
    """Each file of the folder as `exiftool -a -G1 -s` lists it: (group:tag, value) pairs in its order.
    IPTC declaring no set is read as its writer meant it (legacy_sets: exiftool's set by file name) or,
    standard, as a reader that follows the standard reads it."""
    names = sorted(os.listdir(folder))
    groups = {(): names} if standard else {
        ("-charset", f"iptc={charset}"): [name for name in names if legacy_sets.get(name, "utf8") == charset]
        for charset in {"utf8", *legacy_sets.values()}}
    files = {}
    for options, chosen in groups.items():
        if not chosen:
            continue
        output = subprocess.run(["exiftool", *options, "-a", "-G1", "-s", *(str(folder / name) for name in chosen)],
                                check=True, capture_output=True, text=True).stdout
        # exiftool heads each file's lines with its name only when it lists more than one.
        pairs = files.setdefault(chosen[0], [])
        for line in output.splitlines():
            if line.startswith("======== "):
                pairs = files.setdefault(os.path.basename(line[9:]), [])
            elif match := _LISTED.fullmatch(line):
                pairs.append((f"{match[1]}:{match[2]}", match[3]))
    return files


class ExiftoolSession:
    """One exiftool kept open (-stay_open) for many commands, each as if exiftool had been started for
    it alone: for fixtures that write many small files, whose cost is mostly exiftool's start."""

    def __init__(self):
        self.process = subprocess.Popen(["exiftool", "-stay_open", "True", "-@", "-"],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.numbers = itertools.count(1)

    def run(self, command):
        """Runs command (["exiftool", arguments...]) as subprocess.run(command, check=True) would."""
        assert command[0] == "exiftool", command
        for argument in command[1:]:
            # An argument file trims blanks at a line's start and after "=", and skips "#" lines.
            if "\n" in argument or "\r" in argument or argument[:1].isspace() or argument.startswith("#") \
                    or re.match(r"-[-:\w]+#?\s*[-+<]?= ", argument) or re.match(r"-[-:\w]+#?\s+[-+<]?=", argument):
                raise ValueError(f"exiftool's argument file would change {argument!r}")
        number = next(self.numbers)
        lines = [*command[1:], "-echo3", "${status}", f"-execute{number}"]
        self.process.stdin.write("".join(f"{line}\n" for line in lines).encode("utf-8"))
        self.process.stdin.flush()
        output = b""
        ready = f"{{ready{number}}}\n".encode()
        while not output.endswith(ready):
            chunk = self.process.stdout.read1(65536)
            assert chunk, "exiftool ended"
            output += chunk
        status = output[:-len(ready)].splitlines()[-1]
        if status != b"0":
            raise subprocess.CalledProcessError(int(status), command, output)

    def close(self):
        self.process.stdin.write(b"-stay_open\nFalse\n")
        self.process.stdin.close()
        self.process.wait(timeout=60)
        self.process.stdout.close()


def changed_tags(before, after):
    """The tags whose listed values differ, bookkeeping aside."""
    was, now = collections.Counter(before), collections.Counter(after)
    return {key for key, _ in (was - now) + (now - was)} - BOOKKEEPING


def assert_changed_only(name, before, after, intended):
    """The listing after a write differs from the one before in the intended tags alone, and they hold
    the intended values (None: the tag is gone)."""
    assert changed_tags(before, after) <= set(intended), name
    values = dict(after)
    assert {key: values.get(key) for key in intended} == intended, name


# The record versions exiftool adds to a block it writes.
IPTC_VERSIONS = {(1, 0), (2, 0)}


def assert_iptc_kept(name, before, after, replaced=()):
    """Every dataset of the IPTC block before a write (datasets by key) that the user did not replace
    or clear (replaced: their keys) is there after it byte for byte: added items after its own, an
    added description after the caption's bytes (the record versions exiftool adds aside)."""
    for key, values in before.items():
        if key in {*replaced, *IPTC_VERSIONS}:
            continue
        kept = after.get(key, [])[:len(values)]
        if key == (2, 120) and kept and kept[0] != values[0]:
            # A description added to the caption; exiftool keeps one caption.
            assert kept[0].startswith(values[0] + b"\n"), name
            continue
        assert kept == values, (name, key)


def gps_tags(before):
    return {key: None for key, _ in before if key.startswith(("GPS:", "Composite:GPS"))}


def for_files(table, others=None):
    """The expectation of a case: a table by file name, others for the files it does not name."""
    return lambda name, before: table.get(name, others or {})


def write_each(backend, photos, changes):
    """Writes changes into every photo in one batch (its answer), or, for None, the spot each
    photo's own editor sends (`spot_change`)."""
    if changes is not None:
        return backend.ok("photo-batch-metadata", backend.selection([photo["id"] for photo in photos.values()]), json.dumps(changes))
    for photo in photos.values():
        reading = backend.ok("metadata", photo["id"]).value("metadata")
        backend.ok("write-metadata", photo["id"], json.dumps(spot_change(reading)), reading["revision"])
    return None


def spot_change(reading):
    """What an editor opened on the reading sends when the user types a spot alone: the file's own
    place with the spot, without the names the reading guessed beside it."""
    place = dict(reading.get("location") or {"country": "", "city": "", "region": "", "place": "", "approximate": False})
    return {"location": {**place, "place": "Пристань"}}


def full_listings(paths, iptc_charset="cp1252"):
    """Each file as `exiftool -a -G1 -s -b` lists it, binary values in full (base64): (group:tag,
    value) pairs by name, an IPTC block declaring no set read in iptc_charset (any one set reads a
    change of its bytes as a change)."""
    output = subprocess.run(["exiftool", "-j", "-a", "-G1", "-s", "-b", "-charset", f"iptc={iptc_charset}", *map(str, paths)],
                            check=True, capture_output=True).stdout
    # With -a a tag listed twice in one group is a repeated key: every pair is kept.
    entries = json.loads(output, object_pairs_hook=lambda pairs: pairs)
    return {os.path.basename(dict(pairs)["SourceFile"]): [(key, json.dumps(value, ensure_ascii=False)) for key, value in pairs
                                                           if key != "SourceFile"] for pairs in entries}
