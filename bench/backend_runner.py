"""Starts the stand-in backend the way the application does, for the backend benchmarks."""

import contextlib
import json
import os
import resource
import subprocess
import sys
import tempfile
import time
import typing

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def default_resources():
    for preset in ("bench", "release", "test", "debug"):
        folder = os.path.join(ROOT, "build", preset, "Kestrela", "share", "kestrela")
        if os.path.exists(os.path.join(folder, "python_launcher.py")):
            return folder
    return os.path.join(ROOT, "backend")


def start_backend(resources, catalog, *arguments):
    """The backend process of one command, its output on one pipe."""
    interpreter = os.path.join(resources, "python", "bin", "python3")
    if not os.path.exists(interpreter):
        interpreter = "/usr/bin/python3"
    environment = {key: value for key, value in os.environ.items() if not key.startswith("PYTHON")}
    environment["KESTRELA_CATALOG"] = catalog
    command = [interpreter, "-I", "-B", "-u", os.path.join(resources, "python_launcher.py"), *arguments]
    return subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


class TimedRun(typing.NamedTuple):
    output: bytes
    seconds: float
    # The CPU time of the process and its children: on a busy machine it says more than the wall time.
    cpu_seconds: float


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed_command(resources, catalog, *arguments, allow_failure=False):
    """One command run to its end; exits the benchmark when it fails, unless allow_failure."""
    cpu = children_cpu()
    started = time.monotonic()
    process = start_backend(resources, catalog, *arguments)
    output, _ = process.communicate()
    elapsed = time.monotonic() - started
    if process.returncode != 0 and not allow_failure:
        print(output.decode("utf-8")[-3000:], file=sys.stderr)
        raise SystemExit(1)
    return TimedRun(output, elapsed, children_cpu() - cpu)


def selection_argument(folder, value):
    """A selection file in folder holding value, as the "@" argument that names it."""
    path = os.path.join(folder, "selection.json")
    with open(path, "w", encoding="utf-8") as handle:
        json.dump(value, handle)
    return "@" + path


def catalog_of(output):
    """The last catalog the backend sent, or None."""
    catalog = None
    for line in output.decode("utf-8").splitlines():
        if line.startswith('{"catalog"'):
            catalog = json.loads(line)["catalog"]
    return catalog


def catalog_arguments(parser):
    """The options every benchmark over a generated catalog takes: its size, the repeats, the
    application folder's resources and whether the generated folder stays."""
    parser.add_argument("--photos", type=int, default=100000)
    parser.add_argument("--faces", type=int, default=150000)
    parser.add_argument("--people", type=int, default=3300)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--resources", default=default_resources())
    parser.add_argument("--keep", action="store_true", help="keep the generated folder")


@contextlib.contextmanager
def work_folder(keep=False):
    """A temporary folder for the generated files and the catalog, removed afterwards
    (by rm, which goes deeper than shutil.rmtree's recursion)."""
    work = tempfile.mkdtemp(prefix="kestrela-bench-")
    try:
        yield work
    finally:
        if keep:
            print(f"kept {work}", file=sys.stderr)
        else:
            subprocess.run(["rm", "-rf", work], check=False)
