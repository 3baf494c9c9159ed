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

Not run by ctest; needs /usr/bin/python3 with Pillow, exiftool and a built quillet.

    /usr/bin/python3 bench/backend_batch_writes.py [--photos 100] [--repeat 3] [--compare OTHER_RESOURCES]
"""

import argparse
import json
import os
import statistics
import sys

from backend_runner import catalog_of, default_resources, selection_argument, timed_command, work_folder


def make_photos(folder, count):
    from PIL import Image, ImageDraw  # only here: the runner itself needs no Pillow

    os.makedirs(folder)
    for number in range(count):
        picture = Image.effect_noise((1600, 1200), 40).convert("RGB")
        ImageDraw.Draw(picture).rectangle([100, 100, 700, 600], fill=(number * 7 % 256, 90, 30))
        picture.save(os.path.join(folder, f"IMG_{number:04d}.jpg"), quality=92)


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
    options = parser.parse_args()
    quillet = os.path.normpath(os.path.join(default_resources(), "..", "..", "bin", "quillet"))
    if not os.access(quillet, os.X_OK):
        print(f"no quillet at {quillet}: build the application first", file=sys.stderr)
        return 1
    os.environ["KESTRELA_QUILLET"] = quillet
    backends = {"this": options.resources, **({"other": options.compare} if options.compare else {})}
    with work_folder(options.keep) as work:
        made = {}
        for name, resources in backends.items():
            folder = os.path.join(work, name, "Фото")
            make_photos(folder, options.photos)
            catalog = os.path.join(work, name, "catalog")
            answer = checked(timed_command(resources, catalog, "scan-folders", selection_argument(work, [folder])))
            made[name] = (catalog, [photo["id"] for photo in catalog_of(answer.output)["photos"]])
        print(f"{options.photos} photos of about 1 MB; backends: {', '.join(f'{n} = {r}' for n, r in backends.items())}")
        figures = {(name, kind): [] for name in backends for kind in ("write", "turn")}
        for round_number in range(options.repeat):
            print(f"round {round_number + 1}: load {os.getloadavg()[0]:.1f}")
            change = json.dumps({"keywords": [f"слово {round_number}"], "keywordsMode": "add"})
            for name, resources in backends.items():
                catalog, ids = made[name]
                for kind, arguments in (
                    ("write", ("photo-batch-metadata", selection_argument(work, ids), change)),
                    ("turn", ("photo-rotate", selection_argument(work, ids), "clockwise")),
                ):
                    run = checked(timed_command(resources, catalog, *arguments))
                    figures[(name, kind)].append((run.seconds, run.cpu_seconds))
        for (name, kind), runs in figures.items():
            walls, cpus = [run[0] for run in runs], [run[1] for run in runs]
            print(f"{name:6} {kind:6} wall median {statistics.median(walls):6.2f} s (min {min(walls):.2f}), "
                  f"CPU median {statistics.median(cpus):6.2f} s (min {min(cpus):.2f})")
        print(f"load {os.getloadavg()[0]:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
