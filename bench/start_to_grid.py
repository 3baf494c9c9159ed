#!/usr/bin/env python3
"""Times the program's start to its first painted screen of photos at archive size.

Fills the catalog of a throw-away data folder straight in SQLite (PHOTOS photos in an offline folder,
FACES faces, PEOPLE people; see backend_road.py), starts the real program under its own Xvfb with
KESTRELA_TRACE pointing at a file, and reads when the photo grid first painted cards
("grid-first-paint"), with the backend's start ("backend-started") and the catalog's own marks
("catalog-parsed", "-decoded", "-indexed") for the split; "program-main" is main() reached (after the
program's start again for huge pages), "window-shown" the window built. One run primes the catalog's kept lists;
then a cold run (the page cache dropped, when this user may) and RUNS warm runs. Given --binary more
than once, the programs take turns run by run, each on a catalog of its own filled alike (one build's
schema may be newer than another opens), so a shared machine's changing load falls on all of them alike. Each run also reads the program's resident size when the grid has
painted and again once the store has been quiet for its memory release (--quiet seconds after the
grid, 0 to skip).
GLIBC_TUNABLES=glibc.malloc.hugetlb=0 in the environment measures the program without huge pages
for its heap. --neighbour N runs N processes that only burn CPU, at nice 0, through the timed runs,
so the figure is taken under a known load on top of whatever the machine already carries.

Not run by ctest; needs Xvfb and /usr/bin/python3.

    /usr/bin/python3 bench/start_to_grid.py [--binary build/bench/Kestrela/bin/kestrela ...] [--runs 5]
        [--neighbour 8] [--display :97]
"""

import argparse
import contextlib
import os
import signal
import statistics
import subprocess
import sys
import time

from backend_road import fill_catalog
from backend_runner import ROOT, catalog_arguments, work_folder

MARKS = ("program-main", "backend-started", "window-shown", "catalog-parsed", "catalog-decoded", "catalog-indexed",
         "grid-first-paint")


def environment(work, trace):
    values = dict(os.environ)
    values.update(XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_DATA_HOME=os.path.join(work, "data"),
                  XDG_RUNTIME_DIR=os.path.join(work, "runtime"), KESTRELA_TRACE=trace)
    return values


def first_marks(trace, wanted=MARKS):
    marks = {}
    if os.path.exists(trace):
        with open(trace, encoding="utf-8") as lines:
            for line in lines:
                stamp, _, event = line.strip().partition(" ")
                if (wanted is None or event in wanted) and event not in marks:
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


def run_once(binary, work, display, wait_for=("grid-first-paint",), limit=120, every_mark=False, quiet=0.0):
    """Starts the program, waits for the marks, stops it; the marks in seconds from the start (with
    every_mark, the first of each event in the trace, else those of MARKS), and the resident sizes
    in MiB at the last mark ("rss-grid") and `quiet` seconds later ("rss-quiet")."""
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
        wanted = None if every_mark else MARKS
        result = {mark: stamp - started for mark, stamp in first_marks(trace, wanted).items()}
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


# Each burner leaves as soon as its parent is gone, so not even a killed benchmark leaves one running.
BURNER = """
import os
parent = os.getppid()
while os.getppid() == parent:
    for _ in range(200000):
        pass
"""


def at_nice_zero():
    try:
        os.setpriority(os.PRIO_PROCESS, 0, 0)
    except OSError:
        pass


@contextlib.contextmanager
def neighbour(count):
    """count processes burning CPU at nice 0 while the block runs; all of them stopped after it."""
    burners = []
    try:
        for _ in range(count):
            burners.append(subprocess.Popen([sys.executable, "-I", "-c", BURNER], preexec_fn=at_nice_zero,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        niceness = {os.getpriority(os.PRIO_PROCESS, burner.pid) for burner in burners}
        if niceness - {0}:
            print(f"neighbour not at nice 0 (this user may not raise its priority): nice {sorted(niceness)}")
        yield
    finally:
        for burner in burners:
            burner.kill()
        for burner in burners:
            burner.wait()


def stop_on_terminate(*_):
    # A plain SIGTERM would end the interpreter without the clean-ups; this runs them.
    raise SystemExit(143)


def load_average():
    return " ".join(f"{value:.1f}" for value in os.getloadavg())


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


def report(name, runs, every_mark=False):
    """The medians of runs of one program, and each run's marks with every_mark."""
    if every_mark:
        for run in runs:
            print("  " + "  ".join(f"{mark} {stamp * 1000:.0f}" for mark, stamp in sorted(run.items(), key=lambda item: item[1])))

    def median(mark):
        values = [run[mark] for run in runs if mark in run]
        return f"{statistics.median(values) * 1000:6.0f} ms" if values else "     —   "
    print(f"{name:5} to grid {median('grid-first-paint')}  (main {median('program-main')}, "
          f"backend started {median('backend-started')}, window shown {median('window-shown')}, "
          f"catalog parsed {median('catalog-parsed')}, "
          f"decoded {median('catalog-decoded')}, indexed {median('catalog-indexed')})  runs {len(runs)}")
    grid = sorted(run["grid-first-paint"] for run in runs if "grid-first-paint" in run)
    if len(grid) > 1:
        print("      each run to grid " + ", ".join(f"{value * 1000:.0f}" for value in grid) + " ms")
    for name, title in (("rss-grid", "at the grid"), ("rss-quiet", "once quiet")):
        sizes = sorted(run[name] for run in runs if name in run)
        if sizes:
            print(f"      resident {title}: {' '.join(f'{size:.0f}' for size in sizes)} MiB")


def main():
    parser = argparse.ArgumentParser()
    catalog_arguments(parser)
    parser.add_argument("--binary", action="append",
                        help="the program (default build/bench/Kestrela/bin/kestrela); repeat to alternate several")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--display", default=":97")
    parser.add_argument("--neighbour", type=int, default=0, metavar="N",
                        help="N processes burning CPU at nice 0 through the timed runs")
    parser.add_argument("--every-mark", action="store_true", help="print each run's every trace mark, in ms")
    parser.add_argument("--quiet", type=float, default=7.0)
    parser.add_argument("--warm-only", action="store_true", help="leave the page cache alone")
    options = parser.parse_args()
    binaries = options.binary or [os.path.join(ROOT, "build", "bench", "Kestrela", "bin", "kestrela")]
    signal.signal(signal.SIGTERM, stop_on_terminate)
    server = subprocess.Popen(["Xvfb", options.display, "-screen", "0", "1400x900x24"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        with work_folder(options.keep) as work:
            # A data folder for each program: one build's catalog may have a newer schema than another
            # opens. Each program makes its catalog folder and schema; then the archive is filled in.
            works = {binary: os.path.join(work, f"program{number}") for number, binary in enumerate(binaries)}
            for binary, own in works.items():
                for name in ("config", "data", "runtime"):
                    os.makedirs(os.path.join(own, name), mode=0o700)
                run_once(binary, own, options.display, wait_for=("catalog-indexed",))
                folder = catalog_folder(os.path.join(own, "data"))
                fill_catalog(os.path.join(folder, "catalog.sqlite"), options.photos, options.faces, options.people)
                run_once(binary, own, options.display)
            every = options.every_mark
            cold = {binary: [] for binary in binaries}
            warm = {binary: [] for binary in binaries}
            print(f"load average before the runs {load_average()}, neighbour {options.neighbour}")
            with neighbour(options.neighbour):
                for binary in binaries:
                    if not options.warm_only and drop_page_cache():
                        cold[binary].append(run_once(binary, works[binary], options.display, every_mark=every, quiet=options.quiet))
                for _ in range(options.runs):
                    for binary in binaries:
                        warm[binary].append(run_once(binary, works[binary], options.display, every_mark=every, quiet=options.quiet))
                print(f"load average after the runs {load_average()}")
            for binary in binaries:
                if len(binaries) > 1:
                    print(binary)
                if cold[binary]:
                    report("cold", cold[binary], every)
                elif options.warm_only:
                    print("cold  not measured: --warm-only")
                else:
                    print("cold  not measured: this user may not drop the page cache")
                report("warm", warm[binary], every)
    finally:
        server.terminate()
        server.wait()
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
