#!/usr/bin/env python3
"""Times the program's start to its first painted screen of photos at archive size.

Fills the catalog of a throw-away data folder straight in SQLite (PHOTOS photos in an offline folder,
FACES faces, PEOPLE people; see backend_road.py), starts the real program under its own Xvfb with
KESTRELA_TRACE pointing at a file, and reads when the photo grid first painted cards
("grid-first-paint"), with the backend's start ("backend-started") and the catalog's own marks
("catalog-parsed", "-decoded", "-indexed") for the split. One run primes the catalog's kept lists;
then a cold run (the page cache dropped, when this user may) and RUNS warm runs. Each run also reads
the program's resident size when the grid has painted and again once the store has been quiet for
its memory release (--quiet seconds after the grid, 0 to skip).
GLIBC_TUNABLES=glibc.malloc.hugetlb=0 in the environment measures the program without huge pages
for its heap.

Not run by ctest; needs Xvfb and /usr/bin/python3.

    /usr/bin/python3 bench/start_to_grid.py [--binary build/bench/Kestrela/bin/kestrela] [--runs 5]
"""

import argparse
import os
import signal
import statistics
import subprocess
import time

from backend_road import fill_catalog
from backend_runner import ROOT, catalog_arguments, work_folder

MARKS = ("backend-started", "catalog-parsed", "catalog-decoded", "catalog-indexed", "grid-first-paint")


def environment(work, trace):
    values = dict(os.environ)
    values.update(XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_DATA_HOME=os.path.join(work, "data"),
                  XDG_RUNTIME_DIR=os.path.join(work, "runtime"), KESTRELA_TRACE=trace)
    return values


def first_marks(trace):
    marks = {}
    if os.path.exists(trace):
        with open(trace, encoding="utf-8") as lines:
            for line in lines:
                stamp, _, event = line.strip().partition(" ")
                if event in MARKS and event not in marks:
                    marks[event] = float(stamp)
    return marks


def resident_megabytes(pid):
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


def run_once(binary, work, display, wait_for=("grid-first-paint",), limit=120, quiet=0.0):
    """Starts the program, waits for the marks, stops it; the marks in seconds from the start, and
    the resident sizes in MiB at the last mark ("rss-grid") and `quiet` seconds later ("rss-quiet")."""
    trace = os.path.join(work, "trace.txt")
    if os.path.exists(trace):
        os.remove(trace)
    env = environment(work, trace)
    env["DISPLAY"] = display
    started = time.monotonic()
    program = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - started < limit:
            marks = first_marks(trace)
            if all(mark in marks for mark in wait_for) or program.poll() is not None:
                break
            time.sleep(0.02)
        result = {mark: stamp - started for mark, stamp in first_marks(trace).items()}
        sizes = {"rss-grid": resident_megabytes(program.pid)}
        if quiet > 0:
            time.sleep(quiet)
            sizes["rss-quiet"] = resident_megabytes(program.pid)
        result.update({name: size for name, size in sizes.items() if size is not None})
        return result
    finally:
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


def catalog_folder(data):
    for folder, _, files in os.walk(data):
        if "catalog.sqlite" in files:
            return folder
    return None


def drop_page_cache():
    try:
        subprocess.run(["sync"], check=True)
        with open("/proc/sys/vm/drop_caches", "w", encoding="ascii") as control:
            control.write("3\n")
        return True
    except OSError:
        return False


def report(name, runs):
    def median(mark):
        values = [run[mark] for run in runs if mark in run]
        return f"{statistics.median(values) * 1000:6.0f} ms" if values else "     —   "
    print(f"{name:5} to grid {median('grid-first-paint')}  (backend started {median('backend-started')}, "
          f"catalog parsed {median('catalog-parsed')}, "
          f"decoded {median('catalog-decoded')}, indexed {median('catalog-indexed')})  runs {len(runs)}")
    for name, title in (("rss-grid", "at the grid"), ("rss-quiet", "once quiet")):
        sizes = sorted(run[name] for run in runs if name in run)
        if sizes:
            print(f"      resident {title}: {' '.join(f'{size:.0f}' for size in sizes)} MiB")


def main():
    parser = argparse.ArgumentParser()
    catalog_arguments(parser)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "bench", "Kestrela", "bin", "kestrela"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--display", default=":97")
    parser.add_argument("--quiet", type=float, default=7.0)
    parser.add_argument("--warm-only", action="store_true", help="leave the page cache alone")
    options = parser.parse_args()
    server = subprocess.Popen(["Xvfb", options.display, "-screen", "0", "1400x900x24"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        with work_folder(options.keep) as work:
            for name in ("config", "data", "runtime"):
                os.makedirs(os.path.join(work, name), mode=0o700)
            # The program makes its catalog folder and schema; then the archive is filled in.
            run_once(options.binary, work, options.display, wait_for=("catalog-indexed",))
            folder = catalog_folder(os.path.join(work, "data"))
            fill_catalog(os.path.join(folder, "catalog.sqlite"), options.photos, options.faces, options.people)
            run_once(options.binary, work, options.display)
            if options.warm_only:
                print("cold  not measured: --warm-only")
            elif drop_page_cache():
                report("cold", [run_once(options.binary, work, options.display, quiet=options.quiet)])
            else:
                print("cold  not measured: this user may not drop the page cache")
            report("warm", [run_once(options.binary, work, options.display, quiet=options.quiet)
                            for _ in range(options.runs)])
    finally:
        server.terminate()
        server.wait()
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
