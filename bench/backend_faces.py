#!/usr/bin/env python3
"""Measures the stand-in backend's face recognition.

detect: generates COUNT 12-megapixel JPEGs that each show a face (a sample portrait from
python3-skimage on a noisy background, every file with its own bytes), adds the folder with
"scan-folders" with the face pass off, then times the pass alone ("sync-files --recognize-new"):
photos per second, the CPU of the whole command, the largest memory of the whole pass (every process
of the backend's tree, resident as `top` adds it up and proportional) and of one worker (a child of
the backend with its own children: a Node helper, or a Python process and its helper in the builds
that ran one per helper). Beside it, in each round, its floor: the helper's models
over the same photos decoded as the pass decodes them, in one bare loop in one process
(face_floor.js), and apart the CPU of that decoding in one bare loop, which the pass does and the
models' floor leaves out. With --compare another backend takes its turn in every round.

refresh: fills a catalog with FACES faces of which CONFIRMED are confirmed (named people of
ten faces each; the other faces near a named person or in unnamed groups) and times
"refresh-suggestions auto".

Not run by ctest; needs /usr/bin/python3 with Pillow and numpy, and the face helper's packages.

    /usr/bin/python3 bench/backend_faces.py detect [--count 200] [--repeat 3] [--resources DIR]
        [--compare OTHER_RESOURCES]
    /usr/bin/python3 bench/backend_faces.py refresh [--faces 150000] [--confirmed 20000]
"""

import argparse
import json
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import threading
import time

from backend_runner import catalog_of, children_cpu, default_resources, selection_argument, start_backend, work_folder
from backend_scan import make_copies

SAMPLE = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png"


def make_portrait(path):
    from PIL import Image, ImageFilter

    size = (4000, 3000)
    noise = Image.effect_noise(size, 40).filter(ImageFilter.GaussianBlur(1)).convert("RGB")
    portrait = Image.open(SAMPLE).convert("RGB").resize((1800, 1800))
    noise.paste(portrait, (1100, 600))
    noise.save(path, "JPEG", quality=88)


class MemoryWatch(threading.Thread):
    """The memory of a backend's process tree while it runs (and the CPU of the backend's own threads,
    sampled with it): the backend's own, the largest worker (a
    child of the backend together with its own children) and the largest sum over the whole
    tree, resident (as `top` adds it up, pages shared between processes counted in each) and
    proportional (each shared page split between the processes that share it)."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid = pid
        self.largest = 0
        self.own = 0
        self.own_cpu = 0.0
        self.whole_resident = 0
        self.whole_proportional = 0
        self.done = threading.Event()

    @staticmethod
    def children(pid):
        """The children of every thread of pid (the backend starts its helpers from threads)."""
        found = []
        try:
            threads = os.listdir(f"/proc/{pid}/task")
        except OSError:
            return found
        for thread in threads:
            try:
                with open(f"/proc/{pid}/task/{thread}/children", encoding="ascii") as handle:
                    found += [int(item) for item in handle.read().split()]
            except OSError:
                pass
        return found

    @staticmethod
    def resident(pid):
        try:
            with open(f"/proc/{pid}/statm", encoding="ascii") as handle:
                return int(handle.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
        except (OSError, ValueError, IndexError):
            return 0

    @staticmethod
    def cpu(pid):
        """The CPU seconds of pid's own threads so far (its children's not counted)."""
        try:
            with open(f"/proc/{pid}/stat", encoding="ascii") as handle:
                fields = handle.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except (OSError, ValueError, IndexError):
            return 0.0

    @staticmethod
    def proportional(pid):
        try:
            with open(f"/proc/{pid}/smaps_rollup", encoding="ascii") as handle:
                for line in handle:
                    if line.startswith("Pss:"):
                        return int(line.split()[1]) * 1024
        except (OSError, ValueError, IndexError):
            pass
        return 0

    def tree(self, pid):
        return [pid] + [process for child in self.children(pid) for process in self.tree(child)]

    def run(self):
        while not self.done.wait(0.25):
            self.own = max(self.own, self.resident(self.pid))
            self.own_cpu = max(self.own_cpu, self.cpu(self.pid))
            for worker in self.children(self.pid):
                total = self.resident(worker) + sum(self.resident(child) for child in self.children(worker))
                self.largest = max(self.largest, total)
            processes = self.tree(self.pid)
            self.whole_resident = max(self.whole_resident, sum(self.resident(process) for process in processes))
            self.whole_proportional = max(self.whole_proportional, sum(self.proportional(process) for process in processes))


DECODE = """
import os, sys
sys.path.insert(0, sys.argv[1])
from kestrela_backend.core.decode_budget import DecodeGuard
from kestrela_backend.faces.face_detection import detector_image, upright_image
guard = DecodeGuard()
names = sorted(os.path.join(top, name) for top, _folders, files in os.walk(sys.argv[2]) for name in files)
for index, path in enumerate(names):
    image = upright_image(path, guard)
    small = detector_image(image)
    pictures = ((f"{index:06}-{image.width}x{image.height}", image),
                (f"{index:06}-detector-{small.width}x{small.height}", small))
    for name, picture in pictures:
        pixels = picture.tobytes()
        if len(sys.argv) > 3:
            with open(os.path.join(sys.argv[3], name + ".rgb"), "wb") as out:
                out.write(pixels)
"""


def decoded_pictures(resources, photos, folder):
    """Each photo decoded as the face pass decodes it, as raw RGB in folder, beside it in the size the
    pass gives the detector (face_floor.js)."""
    os.makedirs(folder, exist_ok=True)
    subprocess.run(["/usr/bin/python3", "-c", DECODE, resources, photos, folder], check=True)


def decode_floor(resources, photos):
    """CPU of decoding the photos as the pass decodes them (upright at its size, and the detector's
    copy), in one bare loop in one process: the work the model's floor leaves out."""
    cpu = children_cpu()
    subprocess.run(["/usr/bin/python3", "-c", DECODE, resources, photos], check=True)
    return children_cpu() - cpu


def helper_node_options(resources):
    """Node's options as the backend in resources gives its helpers (none in builds before it gave any)."""
    code = ("import sys; sys.path.insert(0, sys.argv[1]); from kestrela_backend.faces import face_detection; "
            "print(' '.join(getattr(face_detection, 'HELPER_NODE_OPTIONS', ())))")
    return subprocess.run(["/usr/bin/python3", "-c", code, resources], check=True, capture_output=True,
                          text=True).stdout.split()


def face_floor(resources, pictures):
    """(wall, CPU, faces) of the helper's models over the decoded pictures in one bare loop."""
    cpu = children_cpu()
    started = time.monotonic()
    output = subprocess.run([node_program(), *helper_node_options(resources),
                             os.path.join(os.path.dirname(__file__), "face_floor.js"),
                             os.path.join(resources, "face_helper"), pictures],
                            check=True, capture_output=True).stdout
    return time.monotonic() - started, children_cpu() - cpu, json.loads(output)["faces"]


def node_program():
    return os.environ.get("KESTRELA_NODE") or shutil.which("node")


def catalogued(resources, catalog, selection):
    """Adds the photos with the face pass off, so that the timed command is the pass alone."""
    node = os.environ.get("KESTRELA_NODE")
    os.environ["KESTRELA_NODE"] = "/nonexistent/node"
    try:
        output, _ = start_backend(resources, catalog, "scan-folders", selection).communicate()
    finally:
        if node is None:
            del os.environ["KESTRELA_NODE"]
        else:
            os.environ["KESTRELA_NODE"] = node
    if catalog_of(output) is None:
        print(output.decode("utf-8")[-3000:], file=sys.stderr)
        raise SystemExit(1)


def adopt_orphans():
    """Makes this process the one the backend's orphaned descendants (a worker's helper that outlives
    it by a moment) are given to, so that their CPU time is counted with the command's once reaped."""
    import ctypes

    ctypes.CDLL(None).prctl(36, 1)  # PR_SET_CHILD_SUBREAPER


def reap_orphans():
    """Waits for every descendant given to this process: their CPU time then counts in children_cpu()."""
    while True:
        try:
            os.waitpid(-1, 0)
        except ChildProcessError:
            return


def face_pass(resources, catalog):
    """The pass alone over a catalog whose photos wait for it: "sync-files --recognize-new", with
    nothing to synchronise. (wall from its first progress to its end, CPU of the whole command, the
    memory watch, faces found)."""
    cpu = children_cpu()
    process = start_backend(resources, catalog, "sync-files", "--recognize-new")
    watch = MemoryWatch(process.pid)
    watch.start()
    pass_started = None
    lines = []
    for line in process.stdout:
        lines.append(line)
        if pass_started is None and line.startswith('{"progress":"Ищу лица'.encode()):
            pass_started = time.monotonic()
    process.wait()
    ended = time.monotonic()
    watch.done.set()
    watch.join()
    reap_orphans()
    result = catalog_of(b"".join(lines))
    if process.returncode != 0 or result is None or pass_started is None:
        print(b"".join(lines).decode("utf-8")[-3000:], file=sys.stderr)
        raise SystemExit(1)
    return ended - pass_started, children_cpu() - cpu, watch, len(result["faces"])


def detect(options):
    """The face pass over COUNT photos beside its floor, for each backend in turn, round by round."""
    adopt_orphans()
    with work_folder(options.keep) as work:
        source = os.path.join(work, "source.jpg")
        make_portrait(source)
        photos = os.path.join(work, "photos")
        make_copies(source, photos, options.count)
        pictures = os.path.join(work, "pictures")
        decoded_pictures(options.resources, photos, pictures)
        backends = [options.resources, *options.compare]
        cores = len(os.sched_getaffinity(0))
        figures = {name: [] for name in ("floor", *backends)}
        for round_number in range(options.repeat):
            load = os.getloadavg()[0]
            wall, cpu, faces = face_floor(options.resources, pictures)
            decode = decode_floor(options.resources, photos)
            figures["floor"].append((wall, cpu, decode))
            print(f"round {round_number + 1} (load {load:.1f}): floor {wall:.1f} s ({cpu:.1f} s CPU, "
                  f"{options.count / wall:.2f} photos/s on one core), {faces} faces; "
                  f"decoding the photos {decode:.1f} s CPU", flush=True)
            for number, resources in enumerate(backends):
                catalog = os.path.join(work, f"catalog-{round_number}-{number}")
                catalogued(resources, catalog, selection_argument(work, [photos]))
                wall, cpu, watch, faces = face_pass(resources, catalog)
                figures[resources].append((wall, cpu, watch.whole_resident, watch.whole_proportional, watch.largest, watch.own))
                floor = figures["floor"][-1]
                print(f"  backend {number}: pass {wall:.1f} s = {options.count / wall:.2f} photos/s ({cores} cores), "
                      f"{cpu:.1f} s CPU ({cpu / floor[1]:.2f}× the floor's, {cpu / (floor[1] + floor[2]):.2f}× "
                      f"with the decoding), {faces} faces; "
                      f"whole pass resident {watch.whole_resident / 2**20:.0f} MiB "
                      f"(proportional {watch.whole_proportional / 2**20:.0f} MiB), "
                      f"largest worker {watch.largest / 2**20:.0f} MiB, the backend itself {watch.own / 2**20:.0f} MiB "
                      f"and {watch.own_cpu:.1f} s CPU",
                      flush=True)
                subprocess.run(["rm", "-rf", catalog], check=False)
        floor_cpu = statistics.median(floor[1] for floor in figures["floor"])
        decode_cpu = statistics.median(floor[2] for floor in figures["floor"])
        print(f"median floor {statistics.median(floor[0] for floor in figures['floor']):.1f} s ({floor_cpu:.1f} s CPU), "
              f"decoding {decode_cpu:.1f} s CPU")
        for number, resources in enumerate(backends):
            runs = figures[resources]
            wall = statistics.median(run[0] for run in runs)
            cpu = statistics.median(run[1] for run in runs)
            print(f"backend {number} ({resources}): {options.count / wall:.2f} photos/s, {cpu:.1f} s CPU "
                  f"({cpu / floor_cpu:.2f}× the floor, {cpu / (floor_cpu + decode_cpu):.2f}× with the decoding), whole pass resident "
                  f"{max(run[2] for run in runs) / 2**20:.0f} MiB at most (proportional "
                  f"{max(run[3] for run in runs) / 2**20:.0f} MiB), largest worker {max(run[4] for run in runs) / 2**20:.0f} MiB, "
                  f"the backend itself {max(run[5] for run in runs) / 2**20:.0f} MiB")
        return 0


def fill_catalog(path, face_count, confirmed_count):
    import numpy

    rng = numpy.random.default_rng(7)
    people = confirmed_count // 10
    centres = rng.normal(size=(people + face_count // 5, 128)).astype("float32")
    centres /= numpy.linalg.norm(centres, axis=1, keepdims=True)

    def near(centre_rows):
        noise = rng.normal(size=(len(centre_rows), 128)).astype("float32")
        noise *= 0.12 / numpy.linalg.norm(noise, axis=1, keepdims=True)
        return (centres[centre_rows] + noise).astype("<f4")

    database = sqlite3.connect(path, isolation_level=None)
    database.execute("BEGIN")
    root = database.execute("INSERT INTO roots (path) VALUES ('/nonexistent/bench')").lastrowid
    photo_count = face_count // 10
    database.executemany(
        "INSERT INTO photos (id, root, rel, size, mtime_ns, signature, stamp, thumb, date, width, height, faces_found) "
        "VALUES (?, ?, ?, 0, 0, '', '', '', '2024-01-01', 4000, 3000, 1)",
        [(index + 1, root, f"IMG_{index:06}.jpg") for index in range(photo_count)],
    )
    database.executemany("INSERT INTO people (id, name) VALUES (?, ?)",
                         [(index + 1, f"Человек {index + 1}") for index in range(people)])
    # Confirmed faces: ten per named person. The rest: half near a named person, half in
    # unnamed groups of five.
    confirmed_centres = numpy.repeat(numpy.arange(people), 10)
    rest = face_count - confirmed_count
    near_named = rng.integers(0, people, rest // 2)
    grouped = people + numpy.arange(rest - rest // 2) // 5
    group_people = {}
    rows = []
    for index, (centre, descriptor) in enumerate(zip(confirmed_centres, near(confirmed_centres))):
        rows.append((index % photo_count + 1, int(centre) + 1, 1, descriptor.tobytes()))
    for centre, descriptor in zip(numpy.concatenate([near_named, grouped]), near(numpy.concatenate([near_named, grouped]))):
        person = group_people.get(int(centre))
        if person is None:
            person = database.execute("INSERT INTO people (name) VALUES ('')").lastrowid
            group_people[int(centre)] = person
        rows.append((len(rows) % photo_count + 1, person, 0, descriptor.tobytes()))
    database.executemany(
        "INSERT INTO faces (photo, person, confirmed, x, y, w, h, thumb, descriptor) VALUES (?, ?, ?, 0.4, 0.3, 0.1, 0.15, '', ?)",
        rows,
    )
    database.execute("COMMIT")
    database.close()
    return rest // 2


def refresh(options):
    with work_folder(options.keep) as work:
        catalog = os.path.join(work, "catalog")
        start_backend(options.resources, catalog, "list").communicate()
        expected = fill_catalog(os.path.join(catalog, "catalog.sqlite"), options.faces, options.confirmed)
        started = time.monotonic()
        process = start_backend(options.resources, catalog, "refresh-suggestions", "auto")
        output, _ = process.communicate()
        elapsed = time.monotonic() - started
        result = catalog_of(output)
        if process.returncode != 0 or result is None:
            print(output.decode("utf-8")[-3000:], file=sys.stderr)
            return 1
        proposed = sum(1 for face in result["faces"] if "suggestedPerson" in face)
        print(f"refresh-suggestions: {options.faces} faces, {options.confirmed} confirmed: {elapsed:.1f} s, "
              f"{proposed} proposals (of {expected} faces near a named person)")
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=("detect", "refresh"))
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--faces", type=int, default=150000)
    parser.add_argument("--confirmed", type=int, default=20000)
    parser.add_argument("--resources", default=default_resources())
    parser.add_argument("--keep", action="store_true", help="keep the generated folder")
    parser.add_argument("--repeat", type=int, default=1, help="detect: rounds")
    parser.add_argument("--compare", action="append", default=[], metavar="RESOURCES",
                        help="detect: another backend that takes its turn in every round")
    options = parser.parse_args()
    return detect(options) if options.what == "detect" else refresh(options)


if __name__ == "__main__":
    sys.exit(main())
