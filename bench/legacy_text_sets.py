#!/usr/bin/env python3
"""Scores readers of legacy IPTC text on the table of short texts the tests use
(backend/tests/legacy_texts.json): this stand-in's reading (`iptc_text.read_texts`) and, where they
are installed, the general detectors Debian packages (charset-normalizer, chardet, uchardet).

Each case is a text written in a single-byte set without a declaration, perhaps beside other texts
of its IPTC block. A reading is right when it gives the text as written (or, for a case the table
calls uncertain, when it says it cannot tell); a misreading when it gives another text as known; a
guess when it gives the text as known where the table says nothing tells its set (right by luck: the
other reading was as likely); a miss when it leaves uncertain a text the table says can be told. A detector that only names a set (no
"cannot tell") is uncertain below its own confidence of one half.

    python3 bench/legacy_text_sets.py [--backend DIR] [--list]

--backend names the folder that holds kestrela_backend (the source's backend/ by default; an older
build's copy to compare); --list prints every case a reader did not read right."""

import argparse
import json
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "backend", "tests", "legacy_texts.json")
CAPTION, KEYWORDS = (2, 120), (2, 25)
# Detectors' names of the two sets the table is written in, as Python codecs.
CODECS = {"windows-1251": "cp1251", "cp1251": "cp1251", "windows-1252": "cp1252", "cp1252": "cp1252",
          "iso-8859-1": "cp1252", "latin_1": "cp1252", "ascii": "ascii", "utf-8": "utf-8", "utf_8": "utf-8"}


def cases():
    with open(TABLE, encoding="utf-8") as handle:
        return json.load(handle)["cases"]


def stand_in_reader(backend):
    sys.path.insert(0, backend)
    from kestrela_backend.metadata.iptc_text import read_texts

    def read(case):
        found = {CAPTION: [case["text"].encode(case["set"])]}
        if case.get("block"):
            found[KEYWORDS] = [text.encode(codec) for text, codec in case["block"]]
        text = read_texts(found)[CAPTION][0]
        return text.text if text.known else None
    return read


def decoded(data, name):
    codec = CODECS.get((name or "").lower().replace("_", "-"), (name or "").lower())
    try:
        return data.decode(codec) if name else None
    except (LookupError, UnicodeDecodeError):
        return f"<{name}>"


def charset_normalizer_reader():
    import charset_normalizer

    def read(case):
        best = charset_normalizer.from_bytes(case["text"].encode(case["set"])).best()
        return str(best) if best is not None and best.chaos < 0.5 else None
    return read


def chardet_reader():
    import chardet

    def read(case):
        data = case["text"].encode(case["set"])
        guess = chardet.detect(data)
        return decoded(data, guess["encoding"]) if (guess["confidence"] or 0) >= 0.5 else None
    return read


def uchardet_reader():
    def read(case):
        data = case["text"].encode(case["set"])
        name = subprocess.run(["uchardet"], input=data, capture_output=True, check=True).stdout.decode().strip()
        return None if name in ("", "unknown") else decoded(data, name)
    return read


def readers(backend):
    found = {"stand-in": stand_in_reader(backend)}
    for name, make in (("charset-normalizer", charset_normalizer_reader), ("chardet", chardet_reader)):
        try:
            found[name] = make()
        except ImportError:
            pass
    if shutil.which("uchardet"):
        found["uchardet"] = uchardet_reader()
    return found


def score(read, table):
    """(right, misread, guessed, missed, the cases not read right): a misreading gives another text
    as known; a guess gives the text as known where the table says nothing can tell its set."""
    right = misread = guessed = missed = 0
    faults = []
    for case in table:
        reading = read(case)
        if (reading == case["text"]) if case["reads"] else reading is None:
            right += 1
            continue
        if reading is None:
            missed += 1
        elif reading == case["text"]:
            guessed += 1
        else:
            misread += 1
        faults.append((case, reading))
    return right, misread, guessed, missed, faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--backend", default=os.path.join(ROOT, "backend"))
    parser.add_argument("--list", action="store_true")
    options = parser.parse_args()
    table = cases()
    for name, read in readers(options.backend).items():
        right, misread, guessed, missed, faults = score(read, table)
        print(f"{name:20} right {right:3} of {len(table)}   misread {misread:3}   guessed on weak evidence {guessed:3}"
              f"   left uncertain {missed:3}")
        if options.list:
            for case, reading in faults:
                block = f" beside {[text for text, _ in case['block']]}" if case.get("block") else ""
                print(f"    {case['set']} {case['text']!r}{block}: {'uncertain' if reading is None else repr(reading)}")


if __name__ == "__main__":
    main()
