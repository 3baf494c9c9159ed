"""The ctest programs that share one test file (its shares, its cases for root) run each of the
file's cases exactly once between them: none left out, none run twice."""

import collections
import json
import os
import shutil
import subprocess
import sys

import pytest

from conftest import shard_of

PYTEST_ENVIRONMENT = {key: value for key, value in os.environ.items() if not key.startswith("PYTHON")}


def collected(command, folder):
    """The ids of the cases that the pytest command line, quiet once (-q), would run."""
    listing = subprocess.run([*command, "--collect-only"], cwd=folder, env=PYTEST_ENVIRONMENT,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    text = listing.stdout.decode("utf-8", "replace")
    assert listing.returncode in (0, 5), text
    return [line for line in text.splitlines() if "::" in line]


def programs_by_file(folder):
    """The pytest programs ctest knows in folder, by the test file they run."""
    listing = subprocess.run([shutil.which("ctest") or "ctest", "--show-only=json-v1"], cwd=folder,
                             stdout=subprocess.PIPE, check=True, timeout=120)
    programs = collections.defaultdict(list)
    for test in json.loads(listing.stdout)["tests"]:
        command = test.get("command", [])
        if command[1:4] == ["-B", "-m", "pytest"]:
            programs[command[-1]].append((test["name"], command))
    return programs


@pytest.mark.skipif("KESTRELA_BACKEND_RESOURCES" not in os.environ, reason="reads the ctest programs of a configured build")
def test_the_programs_of_a_file_run_each_of_its_cases_exactly_once():
    folder = os.getcwd()
    programs = programs_by_file(folder)
    shared = {path: commands for path, commands in programs.items() if len(commands) > 1}
    assert any(len(commands) > 2 for commands in shared.values()), f"no file runs in shares: {sorted(programs)}"
    for path, commands in shared.items():
        whole = collected([sys.executable, "-B", "-m", "pytest", "-q", "-p", "no:cacheprovider", path], folder)
        assert whole, path
        runs = collections.Counter()
        for _, command in commands:
            runs.update(collected(command, folder))
        assert runs == collections.Counter(whole), (
            path, [name for name, _ in commands],
            sorted(set(whole) - set(runs)), sorted(case for case, count in runs.items() if count > 1))


@pytest.mark.parametrize("text", ["", "2", "0/3", "4/3", "a/b", "1/0"])
def test_a_share_not_of_the_form_i_of_n_is_refused(text):
    with pytest.raises(pytest.UsageError):
        shard_of(text)
