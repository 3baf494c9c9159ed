#!/usr/bin/env python3
"""Measures what reading the IPTC of photos that a modern program wrote in UTF-8 without naming it
(no CodedCharacterSet, as most do) costs the stand-in: per photo a caption of three to six words and
five keywords, Russian, Polish, French or mixed with a name in Latin letters, read by
`iptc_text.IptcTexts` as a scan and the inspector read them. Each photo's texts are drawn afresh
(captions seldom repeat; keywords do, as they do in an archive).

Each backend named runs in a process of its own, in turn, ROUNDS times, so that both meet the same
load; the letter-pair table's load is left out (one photo read before the clock starts).

    /usr/bin/python3 bench/undeclared_utf8_reading.py [--photos 3000] [--rounds 5] BACKEND [BACKEND …]

BACKEND is a folder that holds kestrela_backend (this checkout's backend/, or main's exported)."""

import argparse
import os
import random
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CAPTION, KEYWORDS = (2, 120), (2, 25)
# /usr/share/dict lists; Russian from aspell, as bench/legacy_text_corpus.py takes it.
LISTS = {"pl": "/usr/share/dict/polish", "fr": "/usr/share/dict/french", "uk": "/usr/share/dict/ukrainian"}
NAMES = ["Canon", "Nikon", "Paris", "Berlin", "iPhone", "Instagram", "Sony", "Roma"]


def words():
    found = {}
    for language, path in LISTS.items():
        with open(path, encoding="utf-8") as handle:
            found[language] = [word for word in (line.strip() for line in handle) if word.isalpha() and 2 <= len(word) <= 12]
    dump = subprocess.run(["aspell", "-l", "ru", "dump", "master"], check=True, capture_output=True).stdout
    found["ru"] = [word.split("/")[0] for word in dump.decode("utf-8").split() if 2 <= len(word.split("/")[0]) <= 12]
    return found


def photos(count):
    """[{(record, dataset): [bytes, …]}] of count photos, the same for every backend."""
    lists = words()
    chance = random.Random("undeclared utf-8")
    made = []
    for _ in range(count):
        language = chance.choice(sorted(lists))
        pool = lists[language]
        caption = [chance.choice(pool) for _ in range(chance.randint(3, 6))]
        if chance.random() < 0.3:
            caption.insert(chance.randrange(len(caption)), chance.choice(NAMES))
        caption[0] = caption[0][:1].upper() + caption[0][1:]
        keywords = [chance.choice(pool[:400]) for _ in range(5)]  # a small vocabulary, as an archive's
        made.append({CAPTION: [" ".join(caption).encode("utf-8")], KEYWORDS: [word.encode("utf-8") for word in keywords]})
    return made


def inner(backend, count):
    sys.path.insert(0, backend)
    from kestrela_backend.metadata.iptc_text import IptcTexts

    blocks = photos(count)
    IptcTexts({CAPTION: ["Подпись".encode("utf-8")], KEYWORDS: ["лес".encode("utf-8")]})
    uncertain = 0
    started = time.process_time()
    for found in blocks:
        read = IptcTexts(found)
        uncertain += sum(not getattr(text, "known", True) for texts in read.texts.values() for text in texts)
    cpu = time.process_time() - started
    print(f"{cpu} {uncertain}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--photos", type=int, default=3000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--inner", help=argparse.SUPPRESS)
    parser.add_argument("backends", nargs="*", default=[os.path.join(ROOT, "backend")])
    options = parser.parse_args()
    if options.inner:
        inner(options.inner, options.photos)
        return 0
    runs = {backend: [] for backend in options.backends}
    for number in range(options.rounds):
        line = []
        for backend in options.backends:
            load = os.getloadavg()[0]
            output = subprocess.run([sys.executable, "-B", __file__, "--photos", str(options.photos), "--inner", backend],
                                    check=True, capture_output=True, text=True).stdout.split()
            cpu, uncertain = float(output[0]), int(output[1])
            runs[backend].append(cpu)
            line.append(f"{backend}: {1e6 * cpu / options.photos:.0f} µs a photo ({uncertain} texts uncertain) at load {load:.1f}")
        print(f"round {number + 1}: " + "; ".join(line), flush=True)
    for backend, cpu in runs.items():
        print(f"{backend}: median {1e6 * statistics.median(cpu) / options.photos:.0f} µs a photo, "
              f"min {1e6 * min(cpu) / options.photos:.0f} µs (caption and five keywords, CPU)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
