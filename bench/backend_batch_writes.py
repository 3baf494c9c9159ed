#!/usr/bin/env python3
"""Measures what replacing users' files costs: a batch write and a batch turn of PHOTOS photos of a
camera's size (1600 × 1200, about 1 MB), each file made anew beside the photo, checked and swapped,
its original kept before the first write and its journal settled.

Adds a folder of PHOTOS photos (not measured), then REPEAT rounds, each with the load average at its
start:
  write     "photo-batch-metadata" adding a keyword of the round to every photo
  turn      "photo-rotate" of every photo
With --compare, another backend (a build's share/kestrela, or a backend source folder such as main's)
gets a folder and catalog of its own and the backends take turns in every round, so both meet the same
load. The turn runs the orientation tool of this build's application folder (KESTRELA_QUILLET).
With --legacy each photo carries an IPTC block that declares no set, as old programs left it (a
caption and three keywords, in one of six sets by the photo's number), which the write reads and
keeps, and only the write is measured (no quillet needed); --utf8 with it gives every photo the same
texts in UTF-8, declared so, the figure a legacy block's write is held to; --beside-utf8 gives each
backend both folders, written in turn in every round.

Not run by ctest; needs /usr/bin/python3 with Pillow, exiftool and a built quillet.

    /usr/bin/python3 bench/backend_batch_writes.py [--photos 100] [--repeat 3] [--compare OTHER_RESOURCES] [--legacy [--utf8 | --beside-utf8]]
"""

import argparse
import json
import os
import statistics
import sys

from backend_runner import catalog_of, default_resources, selection_argument, timed_command, work_folder


# The legacy blocks of --legacy: a set and its texts (a caption, then keywords).
LEGACY_BLOCKS = [
    ("cp1251", ["Дача у реки летом", "дача", "лес", "река"]), ("koi8_r", ["Дом у реки", "ДОМ", "мир", "лес"]),
    ("cp866", ["Вид на город", "тут", "дом", "сад"]), ("iso8859_5", ["Москва зимой", "ОМОН", "мир", "снег"]),
    ("cp1250", ["Příliš žluťoučký kůň", "Praha", "kůň", "léto"]), ("cp1252", ["Café de la gare", "café", "crème", "été"]),
]


def legacy_block(number, utf8=False):
    """An IPTC block of the photo's set, with no CodedCharacterSet, wrapped as Photoshop's APP13 resource;
    utf8: the same texts in UTF-8, declared so."""
    codec, (caption, *keywords) = LEGACY_BLOCKS[number % len(LEGACY_BLOCKS)]
    codec = "utf-8" if utf8 else codec
    datasets = b"\x1c\x01\x5a\x00\x03\x1b%G" if utf8 else b""
    datasets += b"".join(b"\x1c\x02" + bytes([dataset]) + len(raw).to_bytes(2, "big") + raw for dataset, raw in
                        [(120, caption.encode(codec))] + [(25, keyword.encode(codec)) for keyword in keywords])
    resource = b"8BIM\x04\x04\x00\x00" + len(datasets).to_bytes(4, "big") + datasets + b"\x00" * (len(datasets) % 2)
    payload = b"Photoshop 3.0\x00" + resource
    return b"\xff\xed" + (len(payload) + 2).to_bytes(2, "big") + payload


def make_photos(folder, count, legacy=False, utf8=False):
    from PIL import Image, ImageDraw  # only here: the runner itself needs no Pillow

    os.makedirs(folder)
    for number in range(count):
        picture = Image.effect_noise((1600, 1200), 40).convert("RGB")
        ImageDraw.Draw(picture).rectangle([100, 100, 700, 600], fill=(number * 7 % 256, 90, 30))
        path = os.path.join(folder, f"IMG_{number:04d}.jpg")
        picture.save(path, quality=92)
        if legacy:
            with open(path, "rb") as handle:
                data = handle.read()
            with open(path, "wb") as handle:
                handle.write(data[:2] + legacy_block(number, utf8) + data[2:])


def checked(run):
    if b'{"error"' in run.output or catalog_of(run.output) is None:
        print(run.output.decode("utf-8")[-3000:], file=sys.stderr)
        raise SystemExit(1)
    return run


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--photos", type=int, default=100)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--resources", default=default_resources())
    parser.add_argument("--compare", help="another backend's resources or source folder")
    parser.add_argument("--keep", action="store_true", help="keep the generated folder")
    parser.add_argument("--legacy", action="store_true", help="photos with undeclared legacy IPTC; the write alone")
    parser.add_argument("--utf8", action="store_true", help="with --legacy: the same texts in UTF-8, declared")
    parser.add_argument("--beside-utf8", action="store_true", help="with --legacy: both, each backend's in turn")
    options = parser.parse_args()
    quillet = os.path.normpath(os.path.join(default_resources(), "..", "..", "bin", "quillet"))
    kinds = ("write",) if options.legacy else ("write", "turn")
    if not options.legacy and not os.access(quillet, os.X_OK):
        print(f"no quillet at {quillet}: build the application first", file=sys.stderr)
        return 1
    os.environ["KESTRELA_QUILLET"] = quillet
    backends = {"this": options.resources, **({"other": options.compare} if options.compare else {})}
    if options.beside_utf8:
        # Each backend also writes the same texts in UTF-8 blocks, in the same rounds.
        backends |= {f"{name} utf-8": resources for name, resources in backends.items()}
    with work_folder(options.keep) as work:
        made = {}
        for name, resources in backends.items():
            folder = os.path.join(work, name, "Фото")
            make_photos(folder, options.photos, options.legacy, options.utf8 or name.endswith(" utf-8"))
            catalog = os.path.join(work, name, "catalog")
            answer = checked(timed_command(resources, catalog, "scan-folders", selection_argument(work, [folder])))
            made[name] = (catalog, [photo["id"] for photo in catalog_of(answer.output)["photos"]])
        print(f"{options.photos} photos of about 1 MB; backends: {', '.join(f'{n} = {r}' for n, r in backends.items())}")
        figures = {(name, kind): [] for name in backends for kind in kinds}
        for round_number in range(options.repeat):
            print(f"round {round_number + 1}: load {os.getloadavg()[0]:.1f}")
            change = {"keywords": [f"слово {round_number}"], "keywordsMode": "add"}
            if options.legacy:  # the caption's path too
                change |= {"description": f"прогулка {round_number}", "descriptionMode": "add"}
            change = json.dumps(change)
            # Each backend goes first in every other round: what the first run leaves (warm caches, a
            # load rising) falls on both alike.
            order = list(backends.items())
            for name, resources in order[round_number % 2:] + order[:round_number % 2]:
                catalog, ids = made[name]
                for kind, arguments in (
                    ("write", ("photo-batch-metadata", selection_argument(work, ids), change)),
                    ("turn", ("photo-rotate", selection_argument(work, ids), "clockwise")),
                )[:len(kinds)]:
                    run = checked(timed_command(resources, catalog, *arguments))
                    figures[(name, kind)].append((run.seconds, run.cpu_seconds))
                    print(f"  {name:6} {kind:6} wall {run.seconds:6.2f} s, CPU {run.cpu_seconds:6.2f} s")
        for (name, kind), runs in figures.items():
            walls, cpus = [run[0] for run in runs], [run[1] for run in runs]
            print(f"{name:6} {kind:6} wall median {statistics.median(walls):6.2f} s (min {min(walls):.2f}), "
                  f"CPU median {statistics.median(cpus):6.2f} s (min {min(cpus):.2f})")
        print(f"load {os.getloadavg()[0]:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
