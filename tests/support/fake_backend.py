"""A scripted stand-in for the backend, used by the store's tests.

It is installed as python_launcher.py in a temporary resources folder. The scenario file named by
KESTRELA_FAKE_SCENARIO holds sections "== <command>"; the n-th run of a command plays the n-th section
for that command (the last one once they are used up; "== *" answers any command without a section).
Each run is recorded as one file in the folder named by KESTRELA_FAKE_LOG before anything is played.

Directives, one per line:
  print <text>      the text and a line feed
  raw <text>        the text without a line feed
  hex <bytes>       raw bytes given in hexadecimal
  sleep <seconds>
  waityield <seconds>   waits until the yield request file of this process exists in the folder
                        named by KESTRELA_CATALOG
  waitfile <path> <seconds>
  exit <status>
  signal <number>   the process kills itself with the signal
  ignoreterm <path> ignores SIGTERM from here on, then creates the file (so a test knows it does)
"""
import json
import os
import signal
import sys
import time


def sections(path):
    result = []
    current = None
    with open(path, encoding="utf-8") as scenario:
        for line in scenario.read().split("\n"):
            if line.startswith("== "):
                current = (line[3:], [])
                result.append(current)
            elif current is not None and line:
                current[1].append(line)
    return result


def record_run(log, command):
    os.makedirs(log, exist_ok=True)
    runs = sorted(os.listdir(log))
    earlier = 0
    for name in runs:
        with open(os.path.join(log, name), encoding="utf-8") as f:
            if f.readline().rstrip("\n") == "command " + command:
                earlier += 1
    lines = ["command " + command, "pid %d" % os.getpid(), "nice %d" % os.nice(0)]
    lines += ["arg " + a for a in sys.argv[1:]]
    # The arguments once more as one JSON line, exact also for arguments holding line breaks.
    lines.append("argv " + json.dumps(sys.argv[1:]))
    lines += ["env %s=%s" % (k, v) for k, v in sorted(os.environ.items())]
    temporary = os.path.join(log, ".run-%d" % os.getpid())
    with open(temporary, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    os.rename(temporary, os.path.join(log, "run-%06d-%d" % (len(runs), os.getpid())))
    return earlier


def wait_for(path, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and not os.path.exists(path):
        time.sleep(0.01)


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    earlier = record_run(os.environ["KESTRELA_FAKE_LOG"], command)
    all_sections = sections(os.environ["KESTRELA_FAKE_SCENARIO"])
    mine = [s[1] for s in all_sections if s[0] == command] or [s[1] for s in all_sections if s[0] == "*"]
    steps = mine[min(earlier, len(mine) - 1)] if mine else []
    out = sys.stdout.buffer
    for step in steps:
        verb, _, rest = step.partition(" ")
        if verb == "print":
            out.write(rest.encode("utf-8") + b"\n")
        elif verb == "raw":
            out.write(rest.encode("utf-8"))
        elif verb == "hex":
            out.write(bytes.fromhex(rest))
        elif verb == "sleep":
            out.flush()
            time.sleep(float(rest))
        elif verb == "waityield":
            out.flush()
            folder = os.environ.get("KESTRELA_CATALOG", "")
            wait_for(os.path.join(folder, ".sync-yield-%d.request" % os.getpid()), float(rest))
        elif verb == "waitfile":
            out.flush()
            path, _, seconds = rest.rpartition(" ")
            wait_for(path, float(seconds))
        elif verb == "exit":
            out.flush()
            sys.exit(int(rest))
        elif verb == "ignoreterm":
            signal.signal(signal.SIGTERM, signal.SIG_IGN)
            open(rest, "w").close()
        elif verb == "signal":
            out.flush()
            os.kill(os.getpid(), int(rest))
            time.sleep(10)
        out.flush()


main()
