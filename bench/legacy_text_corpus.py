#!/usr/bin/env python3
"""Measures how the stand-in reads and keeps short IPTC texts that old programs wrote without naming
their set: single words of 2–10 letters with a letter beyond ASCII, and two-word captions, from word
lists the detector's tables were not counted from (Debian's /usr/share/dict lists and aspell's
dictionaries, where the tables come from hunspell's), each written in the sets its language was
written in: Russian in the five Cyrillic sets, Ukrainian in CP1251 and KOI8-U, Polish, Czech and
Hungarian in CP1250 and ISO-8859-2, French, Italian and German in CP1252; and, apart, Russian,
Polish and French in UTF-8, as programs that name no set write it today, which must read as known
(a single-byte text may be valid UTF-8 by chance, so UTF-8 is weighed as one more reading); and, apart
again ("as UTF-8"), up to half as many words of 2–6 letters per language and set whose bytes in the set
happen to be valid UTF-8 (ISO-8859-5's "ЯЛТА", CP866's "радуга", KOI8-U's "ні"), each as a keyword.

Each text goes alone into a JPEG's IPTC, with no CodedCharacterSet (a word as a keyword, a caption
as the caption). Counted per set:
  misread   (files only) after a keyword is added through "photo-batch-metadata", IPTC or XMP holds
            a text that reads otherwise than written (an old item's bytes changed, or a new one in
            another set than the block's, or XMP holding a misreading)
  wrong     the reading shows the text as known, but not as written
  uncertain the reading shows the text as the file holds it, marked (right texts left unknown)
and the CPU the reading of every text's IPTC takes in this process, the table's load included.

  /usr/bin/python3 bench/legacy_text_corpus.py [--texts-only] [--resources BACKEND] [--per-set 200]

--texts-only reads the texts in this process alone (seconds); without it the files are made, added to
a catalog and written by the backend at --resources (a backend source folder or a build's
share/kestrela; this checkout's backend by default). Needs aspell with aspell-ru, aspell-cs and
aspell-hu, and wukrainian, wpolish, wfrench, witalian and wngerman; the files also need exiftool."""

import argparse
import collections
import importlib
import json
import os
import random
import subprocess
import sys
import time

from backend_runner import ROOT, catalog_of, selection_argument, timed_command, work_folder

# Where each language's words come from: a /usr/share/dict list, or an aspell dictionary (expanded
# into its forms where that stays small; Hungarian's stems alone, whose forms run to billions).
WORD_LISTS = {
    "ru": ("aspell", "ru", True), "uk": ("dict", "ukrainian"), "pl": ("dict", "polish"), "cs": ("aspell", "cs", True),
    "hu": ("aspell", "hu", False), "fr": ("dict", "french"), "it": ("dict", "italian"), "de": ("dict", "ngerman"),
}
CORPUS = [("ru", codec) for codec in ("cp1251", "koi8_r", "cp866", "iso8859_5", "mac_cyrillic")] + [
    ("uk", "cp1251"), ("uk", "koi8_u")] + [(language, codec) for language in ("pl", "cs", "hu") for codec in ("cp1250", "iso8859_2")] + [
    (language, "cp1252") for language in ("fr", "it", "de")] + [(language, "utf-8") for language in ("ru", "pl", "fr")]
# The keyword added to every file, one a writer of the set would type.
ADDED = {"cp1251": "пакет", "koi8_r": "пакет", "koi8_u": "пакет", "cp866": "пакет", "iso8859_5": "пакет", "mac_cyrillic": "пакет",
         "cp1250": "Kraków", "iso8859_2": "Kraków", "cp1252": "café", "utf-8": "пакет"}
CAPTION, KEYWORDS, CODED_CHARACTER_SET = (2, 120), (2, 25), (1, 90)
SETS = [codec for _language, codec in CORPUS if codec != "utf-8"]


def words_of(language):
    kind, name, *expand = WORD_LISTS[language]
    if kind == "dict":
        with open(f"/usr/share/dict/{name}", encoding="utf-8") as handle:
            return [line.strip() for line in handle]
    dump = subprocess.run(["aspell", "-l", name, "dump", "master"], check=True, capture_output=True).stdout
    if expand[0]:
        dump = subprocess.run(["aspell", "-l", name, "expand"], input=dump, check=True, capture_output=True).stdout
    return [word.split("/")[0] for word in dump.decode("utf-8").split()]


def encodable(text, codec):
    try:
        return text.encode(codec).decode(codec) == text
    except UnicodeError:
        return False


def corpus(per_set):
    """[(language, set, kind, text)]: per language and set, per_set texts, three in five single words."""
    cases = []
    lists = {}
    for language, codec in CORPUS:
        if language not in lists:
            lists[language] = sorted({word for word in words_of(language) if word.isalpha()})
        pool = [word for word in lists[language] if 2 <= len(word) <= 10 and encodable(word, codec)]
        chance = random.Random(f"{language} {codec}")
        words = [word for word in pool if not word.isascii()]
        for number in range(per_set * 3 // 5):
            word = chance.choice(words)
            # Some capitalised, a few in capitals, as keywords and place names are.
            word = word.upper() if number % 20 == 7 else word[:1].upper() + word[1:] if number % 5 == 2 else word
            cases.append((language, codec, "word", word))
        for _ in range(per_set - per_set * 3 // 5):
            first, second = chance.choice(pool), chance.choice(words)
            if chance.random() < 0.5:
                first, second = second, first
            cases.append((language, codec, "caption", f"{first[:1].upper()}{first[1:]} {second}"))
    return cases


def valid_utf8_corpus(per_set):
    """[(language, set, "valid UTF-8", text)]: per language and single-byte set, up to per_set words of
    2–6 letters (some in capitals, as abbreviations and signs are) whose bytes in the set happen to be
    valid UTF-8, which a reading that takes such bytes as UTF-8 outright misreads."""
    cases = []
    lists = {}
    for language, codec in CORPUS:
        if codec == "utf-8":
            continue
        if language not in lists:
            lists[language] = sorted({word for word in words_of(language) if word.isalpha() and 2 <= len(word) <= 6})
        found = set()
        for word in lists[language]:
            for form in (word, word.upper()):
                if encodable(form, codec) and not form.isascii():
                    try:
                        form.encode(codec).decode("utf-8")
                    except UnicodeDecodeError:
                        continue
                    found.add(form)
        chance = random.Random(f"{language} {codec} valid UTF-8")
        cases += [(language, codec, "valid UTF-8", text) for text in chance.sample(sorted(found), min(per_set, len(found)))]
    return cases


def iptc_module(resources):
    """The IPTC text reading of the backend at resources, wherever its version keeps it (a backend from
    before its modules were put on floors has it at the top)."""
    sys.path.insert(0, resources)
    for place in ("metadata.iptc_text", "iptc_text"):
        try:
            return importlib.import_module(f"kestrela_backend.{place}")
        except ImportError:
            continue
    raise SystemExit(f"no IPTC text reading in {resources}")


def datasets_of(kind, text, codec):
    return {KEYWORDS if kind in ("word", "valid UTF-8") else CAPTION: [text.encode(codec)]}


def read_texts(iptc_text, cases):
    """[(shown text, known)] of each case, and the CPU seconds the reading took."""
    started = time.process_time()
    readings = []
    for _language, codec, kind, text in cases:
        found = datasets_of(kind, text, codec)
        read = iptc_text.IptcTexts(found)
        key = next(iter(found))
        value = read.texts[key][0]
        readings.append((value.text, getattr(value, "known", True)))
    return readings, time.process_time() - started


def make_files(folder, cases):
    sys.path.insert(0, os.path.join(ROOT, "backend", "tests"))
    from conftest import iptc_dataset, with_jpeg_iptc, write_jpeg

    os.makedirs(folder)
    names = []
    for number, (_language, codec, kind, text) in enumerate(cases):
        path = os.path.join(folder, f"{number:05d}.jpg")
        from pathlib import Path
        write_jpeg(Path(path), size=(32, 24), color=(number % 256, number // 256 % 256, 90))
        found = datasets_of(kind, text, codec)
        with_jpeg_iptc(Path(path), b"".join(iptc_dataset(key[1], value) for key, values in found.items() for value in values))
        names.append(path)
    return names


def stored_misreadings(cases, paths, iptc_text):
    """Whether each file, after the write, holds a text that reads otherwise than written."""
    xmp = {os.path.basename(entry["SourceFile"]): entry for entry in json.loads(subprocess.run(
        ["exiftool", "-j", "-charset", "utf8", "-XMP-dc:Subject", "-XMP-dc:Description", *paths],
        check=True, capture_output=True).stdout)}
    misread = []
    for (_language, codec, kind, text), path in zip(cases, paths):
        added = ADDED[codec]
        found = iptc_text.of_file(path).found
        utf8 = b"".join(found.get(CODED_CHARACTER_SET, [])).strip() == b"\x1b%G"
        before = datasets_of(kind, text, codec)
        wrong = False
        for key, values in found.items():
            if key[0] != 2 or key[1] in (0,):
                continue
            for value in values:
                read = value.decode("utf-8", "replace") if utf8 else value.decode(codec, "replace")
                kept = value in before.get(key, [])
                if not kept and read not in (text, added):
                    wrong = True
        entry = xmp.get(os.path.basename(path), {})
        subjects = entry.get("Subject", [])
        subjects = subjects if isinstance(subjects, list) else [subjects]
        wrong |= any(str(item) not in (text, added) for item in subjects)
        wrong |= "Description" in entry and entry["Description"] != text
        misread.append(wrong)
    return misread


def write_through_backend(resources, work, cases):
    folder = os.path.join(work, "photos")
    paths = make_files(folder, cases)
    catalog = os.path.join(work, "catalog")
    run = timed_command(resources, catalog, "scan-folders", selection_argument(work, [folder]))
    photos = {os.path.join(folder, photo["rel"]): photo["id"] for photo in catalog_of(run.output)["photos"]}
    by_set = collections.defaultdict(list)
    for case, path in zip(cases, paths):
        by_set[case[1]].append(photos[path])
    for codec, ids in by_set.items():
        changes = json.dumps({"keywords": [ADDED[codec]], "keywordsMode": "add"})
        run = timed_command(resources, catalog, "photo-batch-metadata", selection_argument(work, ids), changes)
        if b'"errors":[]' not in run.output:
            print(run.output.decode("utf-8")[-2000:], file=sys.stderr)
            raise SystemExit(1)
    return paths


def table(cases, readings, misread):
    rows = collections.OrderedDict()
    for index, (language, codec, kind, text) in enumerate(cases):
        row = rows.setdefault(f"{codec} as UTF-8" if kind == "valid UTF-8" else codec, collections.Counter())
        shown, known = readings[index]
        row["texts"] += 1
        row["wrong"] += known and shown != text
        row["uncertain"] += not known
        if kind == "caption" and codec in ("cp1251", "cp1252"):
            row["captions"] += 1
            row["uncertain captions"] += not known
        if misread is not None:
            row["misread"] += misread[index]
    # The single-byte sets' total; UTF-8 apart, and the words whose bytes are valid UTF-8 with a total of their own.
    total = sum((row for codec, row in rows.items() if codec in SETS), collections.Counter())
    valid = sum((row for codec, row in rows.items() if codec.endswith(" as UTF-8")), collections.Counter())
    print(f"{'set':<24}{'texts':>7}{'misread':>9}{'wrong':>8}{'uncertain':>11}")
    for codec, row in [*((codec, row) for codec, row in rows.items() if codec in SETS), ("all", total),
                       *((codec, row) for codec, row in rows.items() if codec == "utf-8"),
                       *((codec, row) for codec, row in rows.items() if codec.endswith(" as UTF-8")),
                       *([("all as UTF-8", valid)] if valid else [])]:
        stored = f"{row['misread']:>9}" if misread is not None else f"{'–':>9}"
        print(f"{codec:<24}{row['texts']:>7}{stored}{row['wrong']:>8}"
              f"{row['uncertain']:>6} {100 * row['uncertain'] / row['texts']:4.1f} %")
    if total["captions"]:
        print(f"uncertain CP1251/CP1252 captions of two words: {total['uncertain captions']} of {total['captions']} "
              f"({100 * total['uncertain captions'] / total['captions']:.1f} %)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--per-set", type=int, default=200, help="texts per language and set")
    parser.add_argument("--resources", default=os.path.join(ROOT, "backend"))
    parser.add_argument("--texts-only", action="store_true")
    parser.add_argument("--show", help="print the misread, wrong and uncertain texts of this set")
    parser.add_argument("--only", help="measure this set alone")
    parser.add_argument("--keep", action="store_true", help="keep the generated folder")
    options = parser.parse_args()
    cases = [case for case in corpus(options.per_set) if options.only in (None, case[1])]
    iptc_text = iptc_module(options.resources)
    # The single-byte sets' texts first (the table's load with them), then UTF-8's, timed apart.
    legacy = [case for case in cases if case[1] != "utf-8"]
    utf8 = [case for case in cases if case[1] == "utf-8"]
    legacy_readings, cpu = read_texts(iptc_text, legacy)
    utf8_readings, utf8_cpu = read_texts(iptc_text, utf8)
    valid = [case for case in valid_utf8_corpus(options.per_set // 2) if options.only in (None, case[1])]
    valid_readings, _cpu = read_texts(iptc_text, valid)
    cases, readings = legacy + utf8 + valid, legacy_readings + utf8_readings + valid_readings
    misread = None
    if not options.texts_only:
        with work_folder(options.keep) as work:
            paths = write_through_backend(options.resources, work, cases)
            misread = stored_misreadings(cases, paths, iptc_text)
    table(cases, readings, misread)
    if legacy:
        print(f"reading: {1000 * cpu:.0f} ms CPU for {len(legacy)} texts ({1e6 * cpu / len(legacy):.0f} µs a text, the table's load included)")
    if utf8:
        print(f"reading UTF-8: {1000 * utf8_cpu:.0f} ms CPU for {len(utf8)} texts ({1e6 * utf8_cpu / len(utf8):.0f} µs a text)")
    if options.show:
        for index, ((language, codec, kind, text), (shown, known)) in enumerate(zip(cases, readings)):
            stored = misread is not None and misread[index]
            if options.show in (codec, f"{codec} as UTF-8" if kind == "valid UTF-8" else None) \
                    and (not known or shown != text or stored):
                outcome = "MISREAD" if stored else "WRONG" if known else "uncertain"
                print(f"  {outcome:<10}{text!r:<28} shown {shown!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
