#!/usr/bin/env python3
"""Scrolls the photo grid of an archive end to end with the mouse wheel and times its frames.

Fills the catalog of a throw-away data folder straight in SQLite (PHOTOS photos in an offline folder,
as start_to_grid.py does) and gives every photo a thumbnail file of its own: PICTURES different
500-pixel WebP pictures, as the stand-in writes them, each reached through many hard links, so every
card asks the image cache for a file of its own. Starts the real program under its own Xvfb with
KESTRELA_TRACE, waits for its first painted grid, puts the pointer over the grid and turns the wheel
down at RATE notches a second (XTest, as a mouse does) until the grid stops moving. Then reads the
trace: the grid records "grid-frame cards N waiting M" for each paint (the cards it painted and how
many of them still waited for their picture).

Reports the notches and their rate, how long the scroll took, the frames a second (every paint of
the grid, and the paints of a whole screen alone), the longest time between two frames and how many
were over 16.7 and 32 ms, and the share of whole-screen frames with cards still waiting. At the end a
notch up and one down paint the last screen again: whether every picture of it was there.
Targets: 50 frames a second on a quiet machine, no frame over 32 ms.

Not run by ctest; needs Xvfb, libXtst and /usr/bin/python3 with Pillow.

    /usr/bin/python3 bench/grid_scroll.py [--binary build/bench/Kestrela/bin/kestrela] [--photos 100000]
        [--rate 100] [--display :97] [--cores 4-7] [--work FOLDER]
"""

import argparse
import contextlib
import ctypes
import os
import statistics
import subprocess
import sys
import time

from backend_road import fill_catalog
from backend_runner import ROOT, work_folder
from frame_trace import FrameWatch, frames
from start_to_grid import catalog_folder, environment, load_average, run_once

WHEEL_DOWN, WHEEL_UP = 5, 4


class Wheel:
    """A mouse wheel on an X display, through the XTest extension."""

    def __init__(self, display):
        self._x = ctypes.CDLL("libX11.so.6")
        self._xtst = ctypes.CDLL("libXtst.so.6")
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XFlush.argtypes = [ctypes.c_void_p]
        self._x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self._xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_ulong]
        self._display = self._x.XOpenDisplay(display.encode())
        if not self._display:
            raise RuntimeError(f"cannot open display {display}")

    def move(self, x, y):
        self._xtst.XTestFakeMotionEvent(self._display, -1, x, y, 0)
        self._x.XFlush(self._display)

    def notch(self, button=WHEEL_DOWN):
        self._xtst.XTestFakeButtonEvent(self._display, button, 1, 0)
        self._xtst.XTestFakeButtonEvent(self._display, button, 0, 0)
        self._x.XFlush(self._display)

    def close(self):
        self._x.XCloseDisplay(self._display)


def make_thumbnails(data, photo_count, pictures):
    """Gives each photo of the filled catalog a thumbnail file of its own in the catalog's thumbnail
    folder: hard links to `pictures` different 500-pixel WebP pictures."""
    import sqlite3

    from PIL import Image, ImageDraw

    folder = catalog_folder(data)
    thumbnails = os.path.join(folder, "thumbnails")
    sources = []
    os.makedirs(os.path.join(thumbnails, "sources"), exist_ok=True)
    for index in range(pictures):
        picture = Image.effect_noise((500, 375), 30 + index % 40).convert("RGB")
        draw = ImageDraw.Draw(picture)
        draw.rectangle((40 + index % 300, 60, 200 + index % 300, 300), fill=(index * 7 % 255, 120, 200 - index % 200))
        path = os.path.join(thumbnails, "sources", f"{index:04}.webp")
        picture.save(path, "WEBP", quality=70, method=0)
        sources.append(path)
    database = sqlite3.connect(os.path.join(folder, "catalog.sqlite"), isolation_level=None)
    rows = []
    for index in range(photo_count):
        name = f"{index:024x}"
        path = os.path.join(thumbnails, name[:2], name + ".webp")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if not os.path.exists(path):
            os.link(sources[index % pictures], path)
        rows.append((path, index + 1))
    database.execute("BEGIN")
    database.executemany("UPDATE photos SET thumb = ? WHERE id = ?", rows)
    database.execute("COMMIT")
    database.close()


def window_centre(display, pid):
    """The middle of the program's main window (its largest one) on the display."""
    env = dict(os.environ, DISPLAY=display)
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)], env=env,
                           capture_output=True, text=True, timeout=30).stdout.split()
    best = None
    for window in found:
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env,
                               capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in shell.split() if "=" in line)
        size = int(values["WIDTH"]) * int(values["HEIGHT"])
        if best is None or size > best[0]:
            best = (size, int(values["X"]) + int(values["WIDTH"]) // 2, int(values["Y"]) + int(values["HEIGHT"]) // 2)
    return best[1:]


def scroll(wheel, trace, rate, limit, idle=1.0):
    """Turns the wheel down at `rate` notches a second until no frame was painted for `idle` seconds
    (the end reached) or `limit` seconds passed; (notches, seconds, uptime of the first notch)."""
    step = 1.0 / rate
    started = time.monotonic()
    notches = 0
    last_look = started
    watch = FrameWatch(trace, started)
    last_frame = started
    while True:
        now = time.monotonic()
        due = started + notches * step
        if now < due:
            time.sleep(due - now)
        wheel.notch()
        notches += 1
        now = time.monotonic()
        if now - last_look >= 0.25:
            last_look = now
            if watch.new_frames():
                last_frame = watch.last[0]
            if now - last_frame > idle or now - started > limit:
                return notches, now - started, started


def schedule(pid):
    """(seconds on a core, seconds waiting for one) of a process's main thread so far."""
    try:
        with open(f"/proc/{pid}/task/{pid}/schedstat", encoding="ascii") as stats:
            running, waiting, _slices = stats.read().split()
        return int(running) / 1e9, int(waiting) / 1e9
    except (OSError, ValueError):
        return 0.0, 0.0


def gaps_of(stamps):
    return [later - earlier for earlier, later in zip(stamps, stamps[1:])]


def report(found, notches, seconds, ended):
    scrolled = [frame for frame in found if frame[0] <= ended]
    stamps = [stamp for stamp, _cards, _waiting in scrolled]
    span = stamps[-1] - stamps[0]
    screen = max(cards for _stamp, cards, _waiting in scrolled)
    whole = [frame for frame in scrolled if frame[1] >= screen * 0.75]
    print(f"notches {notches} in {seconds:.1f} s ({notches / seconds:.1f} a second); the grid moved for {span:.1f} s")
    for name, chosen in (("every paint", scrolled), ("whole screens", whole)):
        gaps = gaps_of([stamp for stamp, _cards, _waiting in chosen])
        if not gaps:
            continue
        ordered = sorted(gaps)
        print(f"  {name:13} {len(chosen) / span:6.1f} frames/s ({len(chosen)} frames), longest gap "
              f"{ordered[-1] * 1000:.1f} ms, 99th percentile {ordered[int(len(ordered) * 0.99)] * 1000:.1f} ms, "
              f"median {statistics.median(gaps) * 1000:.1f} ms, over 16.7 ms {sum(gap > 1 / 60 for gap in gaps)}, "
              f"over 32 ms {sum(gap > 0.032 for gap in gaps)}")
    waiting = [frame for frame in whole if frame[2]]
    print(f"  whole screens with cards waiting for their picture: {len(waiting)} of {len(whole)} "
          f"({100 * len(waiting) / max(1, len(whole)):.0f} %), {screen} cards a screen")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "bench", "Kestrela", "bin", "kestrela"))
    parser.add_argument("--photos", type=int, default=100000)
    parser.add_argument("--pictures", type=int, default=200)
    parser.add_argument("--rate", type=float, default=100.0, help="wheel notches a second")
    parser.add_argument("--limit", type=float, default=1200.0, help="seconds of scrolling at most")
    parser.add_argument("--display", default=":97")
    parser.add_argument("--screen", default="1400x900")
    parser.add_argument("--cores", default=None, help="e.g. 4-7: the program runs on these")
    parser.add_argument("--work", help="a folder that keeps the filled catalog for the next run (filled when new)")
    options = parser.parse_args()
    server = subprocess.Popen(["Xvfb", options.display, "-screen", "0", f"{options.screen}x24"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        if options.work:
            os.makedirs(options.work, exist_ok=True)
        with contextlib.nullcontext(options.work) if options.work else work_folder() as work:
            for name in ("config", "data", "runtime"):
                os.makedirs(os.path.join(work, name), mode=0o700, exist_ok=True)
            data = os.path.join(work, "data")
            if catalog_folder(data) is None or not os.path.exists(os.path.join(work, "filled")):
                run_once(options.binary, work, options.display, wait_for=("catalog-indexed",))
                fill_catalog(os.path.join(catalog_folder(data), "catalog.sqlite"), options.photos, 0, 1)
                make_thumbnails(data, options.photos, options.pictures)
                open(os.path.join(work, "filled"), "w").close()
            trace = os.path.join(work, "trace.txt")
            if os.path.exists(trace):
                os.remove(trace)
            env = environment(work, trace)
            env["DISPLAY"] = options.display
            command = [options.binary]
            if options.cores:
                command = ["taskset", "-c", options.cores, *command]
            program = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wheel = Wheel(options.display)
            try:
                started = time.monotonic()
                while not os.path.exists(trace) or not any(
                        line.split()[1:2] == ["grid-first-paint"] for line in open(trace, encoding="utf-8")):
                    if program.poll() is not None or time.monotonic() - started > 300:
                        print("the program showed no grid", file=sys.stderr)
                        return 1
                    time.sleep(0.1)
                x, y = window_centre(options.display, program.pid)
                wheel.move(x, y)
                # The start-up's own work (the catalog's kept lists, the first pictures) settles first.
                time.sleep(8)
                load = load_average()
                before = {"program": schedule(program.pid), "X server": schedule(server.pid)}
                notches, seconds, began = scroll(wheel, trace, options.rate, options.limit)
                after = {"program": schedule(program.pid), "X server": schedule(server.pid)}
                found = frames(trace, began)
                ended = found[-1][0] if found else began
                print(f"load average before {load}, after {load_average()}; {options.photos} photos, pointer at {x},{y}")
                if len(found) < 2:
                    print("the grid did not move: is the pointer over it?", file=sys.stderr)
                    return 1
                report(found, notches, seconds, ended)
                # Whether the frames waited for the program's own work or for a core on a busy machine.
                print("  main threads while scrolling: " + ", ".join(
                    f"{name} {after[name][0] - before[name][0]:.1f} s on a core, "
                    f"{after[name][1] - before[name][1]:.1f} s waiting for one" for name in before))
                # The last screen painted whole again, once its pictures had time to arrive.
                time.sleep(2)
                wheel.notch(WHEEL_UP)
                time.sleep(0.3)
                wheel.notch(WHEEL_DOWN)
                time.sleep(0.5)
                last = frames(trace, ended + 0.1)
                whole = [frame for frame in last if frame[1] > 1]
                if whole:
                    print(f"  the last screen painted again: {whole[-1][1]} cards, {whole[-1][2]} without their picture")
            finally:
                wheel.close()
                program.terminate()
                try:
                    program.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    program.kill()
                    program.wait()
    finally:
        server.terminate()
        server.wait()
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
