#!/usr/bin/env python3
"""Measures how the stand-in reads and keeps short IPTC texts that old programs wrote without naming
their set, in every language people wrote in those sets: single words (some capitalised, some in
capitals), captions of two to four running words, short phrases and places with a year, each with a
letter beyond ASCII, taken from material the detector's tables were not counted from (the message
catalogs under /usr/share/locale that scripts/letter-pairs leaves out, `counted_catalog`, and the
country names of iso-codes), each written in the sets its language was written in (`CORPUS`); and,
apart, Russian, Polish and French in UTF-8, as programs that name no set write it today, which must
read as known (a single-byte text may be valid UTF-8 by chance, so UTF-8 is weighed as one more
reading); and, apart again ("as UTF-8"), words of 2–6 letters whose bytes in their set happen to be
valid UTF-8 (ISO-8859-5's "ЯЛТА", CP866's "радуга", KOI8-U's "ні"), each as a keyword.

Each text goes alone into a JPEG's IPTC, with no CodedCharacterSet (a word as a keyword, anything
longer as the caption). Counted per set and per language:
  misread   (files only) after a keyword is added through "photo-batch-metadata", IPTC or XMP holds
            a text that reads otherwise than written (an old item's bytes changed, or a new one in
            another set than the block's, or XMP holding a misreading)
  wrong     the reading shows the text as known, but not as written
  uncertain the reading shows the text as the file holds it, marked (right texts left unknown)
and the CPU the reading of every text's IPTC takes in this process, the table's load included.

  /usr/bin/python3 bench/legacy_text_corpus.py [--texts-only] [--resources BACKEND] [--per-set 100]

--texts-only reads the texts in this process alone (seconds); without it the files are made, added to
a catalog and written by the backend at --resources (a backend source folder or a build's
share/kestrela; this checkout's backend by default). The files also need exiftool."""

import argparse
import collections
import functools
import gettext
import glob
import importlib
import importlib.machinery
import json
import os
import random
import re
import subprocess
import sys
import time
import unicodedata

from backend_runner import ROOT, catalog_of, selection_argument, timed_command, work_folder

CYRILLIC = ("cp1251", "koi8_r", "cp866", "iso8859_5", "mac_cyrillic")
CENTRAL = ("cp1250", "iso8859_2")
# Each language and the sets its writers used, by the locale folders of its catalogs.
LOCALES = {"ru": ["ru"], "uk": ["uk"], "be": ["be"], "bg": ["bg"], "sr": ["sr"], "mk": ["mk"], "fr": ["fr"], "it": ["it"],
           "de": ["de"], "es": ["es"], "pt": ["pt", "pt_BR"], "da": ["da"], "nb": ["nb", "nn"], "sv": ["sv"], "fi": ["fi"],
           "nl": ["nl"], "ca": ["ca"], "gl": ["gl"], "eu": ["eu"], "is": ["is"], "ga": ["ga"], "pl": ["pl"], "cs": ["cs"],
           "hu": ["hu"], "sk": ["sk"], "sl": ["sl"], "hr": ["hr"], "ro": ["ro"], "sq": ["sq"], "sr-Latn": ["sr@latin"],
           "bs": ["bs"]}
CORPUS = ([("ru", codec) for codec in CYRILLIC] + [("uk", "cp1251"), ("uk", "koi8_u"), ("be", "cp1251")]
          + [(language, codec) for language in ("bg", "sr", "mk") for codec in ("cp1251", "iso8859_5")]
          + [(language, "cp1252") for language in ("fr", "it", "de", "es", "pt", "da", "nb", "sv", "fi", "nl", "ca", "gl", "eu",
                                                   "is", "ga")]
          + [(language, codec) for language in ("pl", "cs", "hu", "sk", "sl", "hr", "ro", "sq", "sr-Latn", "bs") for codec in CENTRAL]
          + [(language, "utf-8") for language in ("ru", "pl", "fr")])
# The keyword added to every file, one a writer of the set would type.
ADDED = {"cp1251": "пакет", "koi8_r": "пакет", "koi8_u": "пакет", "cp866": "пакет", "iso8859_5": "пакет", "mac_cyrillic": "пакет",
         "cp1250": "Kraków", "iso8859_2": "Kraków", "cp1252": "café", "utf-8": "пакет"}
CAPTION, KEYWORDS, CODED_CHARACTER_SET = (2, 120), (2, 25), (1, 90)
SETS = [codec for _language, codec in CORPUS if codec != "utf-8"]
# Letters a set lacks, as its writers typed them: Romanian's comma below as the cedilla CP1250 has.
TYPED_AS = str.maketrans("șțȘȚ", "şţŞŢ")
WORD = re.compile(r"[^\W\d_]+")
# A catalog text that reads as a short phrase: letters, blanks and the signs captions use.
PHRASE = re.compile(r"[^\W\d_]+(?:[ ,'’-]+[^\W\d_]+){1,5}")


def letter_pairs_script():
    path = os.path.join(ROOT, "scripts", "letter-pairs")
    return importlib.machinery.SourceFileLoader("letter_pairs", path).load_module()


def catalog_texts(language):
    """The translated texts of the language's message catalogs that the tables were not counted from,
    and its country names."""
    counted = letter_pairs_script().counted_catalog
    for locale in LOCALES[language]:
        for path in sorted(glob.glob(f"/usr/share/locale/{locale}/LC_MESSAGES/*.mo")):
            name = os.path.basename(path)
            if counted(path) or (name.startswith(("iso_", "geonames", "tzdata")) and name != "iso_3166-1.mo"):
                continue
            try:
                with open(path, "rb") as handle:
                    catalog = gettext.GNUTranslations(handle)
            except Exception:
                continue
            for original, translated in catalog._catalog.items():  # noqa: SLF001
                if original and isinstance(translated, str):
                    yield name, unicodedata.normalize("NFC", translated).translate(TYPED_AS)


def encodable(text, codec):
    try:
        return text.encode(codec).decode(codec) == text
    except UnicodeError:
        return False


@functools.lru_cache(maxsize=None)
def material(language):
    """(words, runs of two to four words, phrases, country names) of the language's texts, each with
    a letter beyond ASCII, sorted so that a seed gives the same corpus on every machine."""
    words, runs, phrases, places = set(), set(), set(), set()
    for name, text in catalog_texts(language):
        text = text.replace("&", "").replace("_", "")
        if name == "iso_3166-1.mo":
            if not text.isascii() and WORD.fullmatch(text.replace(" ", "")):
                places.add(text)
            continue
        found = WORD.findall(text)
        words.update(word for word in found if 2 <= len(word) <= 14 and not word.isascii())
        for line in re.split(r"[.:;!?()\[\]\"«»„“”\n%{}<>/=*|]+", text):
            line = " ".join(line.split()).strip(" ,-'’")
            if PHRASE.fullmatch(line) and not line.isascii() and len(line) <= 60:
                phrases.add(line)
            pieces = line.split()
            for size in (2, 3, 4):
                for start in range(len(pieces) - size + 1):
                    run = " ".join(pieces[start:start + size])
                    if WORD.fullmatch(run.replace(" ", "")) and not run.isascii():
                        runs.add(run)
    return sorted(words), sorted(runs), sorted(phrases), sorted(places)


def capitalised(text):
    return text[:1].upper() + text[1:]


def corpus(per_set):
    """[(language, set, kind, text)]: per language and set, per_set texts: words (some capitalised, a few
    in capitals, as keywords and place names are), runs of two to four words, phrases and places with a
    year."""
    cases = []
    found = {}
    for language, codec in CORPUS:
        if language not in found:
            found[language] = material(language)
        words, runs, phrases, places = ([text for text in texts if encodable(text, codec)] for texts in found[language])
        chance = random.Random(f"{language} {codec}")
        kinds = [("word", words, 35), ("caption", runs, 30), ("phrase", phrases or runs, 15),
                 ("place", places or words, 20)]
        for kind, pool, share in kinds:
            # Basque's catalogs hold hardly a letter beyond ASCII: a language has what its texts have.
            for number in range(per_set * share // 100 if pool else 0):
                text = chance.choice(pool)
                if kind == "word":
                    text = text.upper() if number % 12 == 5 else capitalised(text) if number % 3 == 1 else text
                elif kind == "caption":
                    text = capitalised(text)
                elif kind == "place":
                    text = capitalised(text) + chance.choice([", ", " ", " — " if encodable("—", codec) else " - "]) \
                        + str(chance.randrange(1950, 2024))
                cases.append((language, codec, kind, text))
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
            lists[language] = [word for word in material(language)[0] if 2 <= len(word) <= 6]
        found = set()
        for word in lists[language]:
            for form in (word.lower(), word.upper()):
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
    return {KEYWORDS if kind in ("word", "valid UTF-8") and len(text.encode(codec)) <= 64 else CAPTION: [text.encode(codec)]}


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
    """Prints the counts per set, per language and set, and in all; the uncertain share of captions of
    two or more words."""
    rows = collections.OrderedDict()
    by_language = collections.OrderedDict()
    for index, (language, codec, kind, text) in enumerate(cases):
        shown, known = readings[index]
        for name, group in ((f"{codec} as UTF-8" if kind == "valid UTF-8" else codec, rows),
                            (f"{language} {codec}{' as UTF-8' if kind == 'valid UTF-8' else ''}", by_language)):
            row = group.setdefault(name, collections.Counter())
            row["texts"] += 1
            row["wrong"] += known and shown != text
            row["uncertain"] += not known
            if kind != "valid UTF-8" and len(text.split()) > 1:
                row["captions"] += 1
                row["uncertain captions"] += not known
            if misread is not None:
                row["misread"] += misread[index]
    total = sum((row for codec, row in rows.items() if codec in SETS), collections.Counter())
    valid = sum((row for codec, row in rows.items() if codec.endswith(" as UTF-8")), collections.Counter())

    def printed(name, row):
        stored = f"{row['misread']:>9}" if misread is not None else f"{'–':>9}"
        captions = (f"{row['uncertain captions']:>6} of {row['captions']:<5}"
                    f"{100 * row['uncertain captions'] / row['captions']:4.1f} %") if row["captions"] else ""
        print(f"{name:<28}{row['texts']:>7}{stored}{row['wrong']:>8}"
              f"{row['uncertain']:>6} {100 * row['uncertain'] / row['texts']:4.1f} %  {captions}")

    print(f"{'set':<28}{'texts':>7}{'misread':>9}{'wrong':>8}{'uncertain':>13}  uncertain of captions (2+ words)")
    for codec, row in [*((codec, row) for codec, row in rows.items() if codec in SETS), ("all single-byte", total),
                       *((codec, row) for codec, row in rows.items() if codec == "utf-8"),
                       *((codec, row) for codec, row in rows.items() if codec.endswith(" as UTF-8")),
                       *([("all as UTF-8", valid)] if valid else [])]:
        printed(codec, row)
    print()
    print(f"{'language and set':<28}{'texts':>7}{'misread':>9}{'wrong':>8}{'uncertain':>13}")
    for name, row in by_language.items():
        printed(name, row)
    languages = {language for language, codec, _kind, _text in cases if codec != "utf-8"}
    print(f"\n{len(languages)} languages, {total['texts']} single-byte texts")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--per-set", type=int, default=100, help="texts per language and set")
    parser.add_argument("--resources", default=os.path.join(ROOT, "backend"))
    parser.add_argument("--texts-only", action="store_true")
    parser.add_argument("--show", help="print the misread, wrong and uncertain texts of this set, language, or language and set")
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
            if options.show in (codec, language, f"{language} {codec}", f"{codec} as UTF-8" if kind == "valid UTF-8" else None) \
                    and (not known or shown != text or stored):
                outcome = "MISREAD" if stored else "WRONG" if known else "uncertain"
                print(f"  {outcome:<10}{text!r:<28} shown {shown!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
