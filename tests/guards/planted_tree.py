"""What the guard tests share: a guard of scripts/ loaded as a module, and a throw-away tree of the
repository's shape in which a case plants its lines."""

import importlib.machinery
import importlib.util
import pathlib
import sys
import tempfile
import textwrap

SCRIPTS = pathlib.Path(__file__).resolve().parents[2] / "scripts"
sys.path.insert(0, str(SCRIPTS))


def guard(name):
    """The script scripts/<name> as a module, so a test calls its check(root)."""
    loader = importlib.machinery.SourceFileLoader(name.replace("-", "_"), str(SCRIPTS / name))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    return module


class PlantedTree:
    """A temporary root holding the given files (path from the root: text), removed on exit."""

    def __init__(self, files):
        self._folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self._folder.name)
        for relative, text in files.items():
            path = self.root / relative
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(textwrap.dedent(text).lstrip("\n"), encoding="utf-8")

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self._folder.cleanup()


def fault_line(text):
    """The line marked "FAULT" (in a comment, which no guard reads) in a planted text: the line the
    guard must name."""
    lines = textwrap.dedent(text).lstrip("\n").splitlines()
    return next(number for number, line in enumerate(lines, 1) if "FAULT" in line)


class GuardCases:
    """The two tests of a guard, mixed into a `unittest.TestCase` that sets `check` (the guard's
    check(root)), `faults` and `innocent` ((file, text) pairs) and, where the guard needs more of the
    tree than the planted file, `tree`: every planted fault is reported, and only at its line, and
    the innocent texts pass."""

    tree = {}

    def test_every_planted_fault_is_reported_at_its_line(self):
        for name, text in self.faults:
            with self.subTest(file=name, text=text), PlantedTree({**self.tree, name: text}) as planted:
                errors = type(self).check(planted.root)
                self.assertTrue(errors, "nothing reported")
                at = f"{name}:{fault_line(text)}:"
                self.assertTrue(all(error.startswith(at) for error in errors), errors)

    def test_innocent_lines_pass(self):
        for name, text in self.innocent:
            with self.subTest(file=name, text=text), PlantedTree({**self.tree, name: text}) as planted:
                self.assertEqual(type(self).check(planted.root), [])
