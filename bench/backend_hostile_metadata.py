#!/usr/bin/env python3
"""Measures what a photo whose metadata exiftool would stall on costs the stand-in: for each hostile
XMP file the tests build (backend/tests/test_outside_text.py, HOSTILE_XMP: each way XMP reaches
exiftool), and for a JPEG holding KEYWORDS IPTC keywords, the seconds of
  metadata   the full reading ("Перечитать из файла")
  write      "write-metadata" adding one keyword (refused in Russian for the hostile files)
  add        "photo-batch-metadata" adding one keyword (the keywords file only)
With --compare, another backend (a build's share/kestrela, or a backend source folder such as main's)
answers the same files in turn, each with a catalog of its own.

Not run by ctest; needs /usr/bin/python3 with Pillow and pytest (the tests' builders) and exiftool.

    /usr/bin/python3 bench/backend_hostile_metadata.py [--resources DIR] [--compare OTHER] [--keywords 60000]
"""

import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys

from backend_runner import catalog_of, default_resources, selection_argument, timed_command, work_folder

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "backend", "tests"))

from test_outside_text import HOSTILE_XMP  # noqa: E402  (the tests' own builders of each hostile file)


def many_keywords(folder, count):
    """A JPEG whose IPTC holds count keywords (declared UTF-8), as exiftool writes them."""
    from conftest import write_jpeg

    path = write_jpeg(folder / "keywords.jpg", color=(30, 120, 60))
    arguments = folder / "keywords.args"
    arguments.write_text("-IPTC:CodedCharacterSet=UTF8\n" + "".join(f"-IPTC:Keywords=слово {index}\n" for index in range(count)),
                         encoding="utf-8")
    subprocess.run(["exiftool", "-q", "-m", "-overwrite_original", "-@", str(arguments), str(path)], check=True)
    arguments.unlink()
    return path


def make_files(folder, keywords):
    """{case: path} of each file, each in a folder of its own under folder."""
    files = {}
    for case, (make, packet, _refusal, _editable) in HOSTILE_XMP.items():
        (folder / case).mkdir(parents=True)
        files[case] = make(folder / case, packet())
    (folder / "keywords").mkdir()
    files[f"{keywords} IPTC keywords"] = many_keywords(folder / "keywords", keywords)
    return files


def measure(resources, work, files):
    """{case: {what: seconds}} of one backend over its own copy of the files."""
    photos = work / "photos"
    shutil.copytree(files["root"], photos)
    catalog = str(work / "catalog")
    scanned = catalog_of(timed_command(resources, catalog, "scan-folders", selection_argument(str(work), [str(photos)])).output)
    ids = {photo["path"]: photo["id"] for photo in scanned["photos"]}
    results = {}
    for case, path in files["cases"].items():
        photo = ids[str(photos / path.relative_to(files["root"]))]
        change = json.dumps({"keywords": ["мост"], "keywordsMode": "add"})
        reading = timed_command(resources, catalog, "metadata", photo)
        revision = next(json.loads(line)["metadata"]["revision"] for line in reading.output.decode("utf-8").splitlines()
                        if line.startswith('{"metadata"'))
        written = timed_command(resources, catalog, "write-metadata", photo, change, revision, allow_failure=True)
        results[case] = {"metadata": reading.seconds, "write": written.seconds}
        if "keywords" in case:
            added = timed_command(resources, catalog, "photo-batch-metadata", selection_argument(str(work), [photo]), change)
            results[case]["add"] = added.seconds
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--resources", default=default_resources())
    parser.add_argument("--compare", help="another backend's resources, measured in turn")
    parser.add_argument("--keywords", type=int, default=60000)
    options = parser.parse_args()
    with work_folder() as folder:
        root = pathlib.Path(folder) / "files"
        files = {"root": root, "cases": make_files(root, options.keywords)}
        backends = [("this", options.resources)] + ([("compare", options.compare)] if options.compare else [])
        measured = {name: measure(resources, pathlib.Path(folder) / name, files) for name, resources in backends}
    for case in files["cases"]:
        row = "  ".join(f"{name}: " + ", ".join(f"{what} {seconds:.2f} s" for what, seconds in measured[name][case].items())
                        for name, _ in backends)
        print(f"{case:40} {row}")


if __name__ == "__main__":
    main()
