#!/usr/bin/env python3
"""scripts/check-backend-imports finds every way a module of the stand-in loads a command module or
reaches another module's private name, in sub-packages too, imports from a floor its own may not (one
above it above all), or imports a module that imports it back, and passes what tests, benchmarks and
the dispatcher may do."""

import unittest

from planted_tree import GuardCases, PlantedTree, guard

check_backend_imports = guard("check-backend-imports")

PACKAGE = "backend/kestrela_backend"
# A small stand-in: the dispatcher and one command module, a library module with a private name, and
# floors (sub-packages).
STAND_IN = {
    f"{PACKAGE}/__init__.py": "",
    f"{PACKAGE}/main.py": """
        import importlib
        from typing import NamedTuple


        class Command(NamedTuple):
            module: str
            function: str
            least: int


        COMMANDS = {
            "demo": Command("commands_demo", "demo", 0),
        }


        def handler_of(name):
            place = COMMANDS[name]
            return getattr(importlib.import_module(f".{place.module}", __package__), place.function)
        """,
    f"{PACKAGE}/commands_demo.py": "def demo(context):\n    pass\n",
    f"{PACKAGE}/library.py": "def shared():\n    return _secret()\n\n\ndef _secret():\n    return 1\n",
    f"{PACKAGE}/files/__init__.py": "",
    f"{PACKAGE}/files/replacement.py": "def replace():\n    pass\n",
    **{f"{PACKAGE}/{floor}/__init__.py": "" for floor in ("core", "catalog", "metadata", "places", "photos", "faces",
                                                         "commands")},
    f"{PACKAGE}/core/errors.py": "class Refusal(Exception):\n    pass\n",
    f"{PACKAGE}/catalog/steps.py": "STEPS = []\n",
    f"{PACKAGE}/metadata/reading.py": "def read():\n    pass\n",
    f"{PACKAGE}/photos/probe.py": "def stamp():\n    pass\n",
    f"{PACKAGE}/faces/finding.py": "def find():\n    pass\n",
    f"{PACKAGE}/commands/context.py": "class Context:\n    pass\n",
    "backend/tests/conftest.py": "",
    "bench/runner.py": "",
}

PLANTED = f"{PACKAGE}/planted.py"
NESTED = f"{PACKAGE}/files/planted.py"
# A module planted on each floor.
ON = {floor: f"{PACKAGE}/{floor}/planted.py"
      for floor in ("core", "catalog", "files", "places", "metadata", "photos", "faces", "commands")}
TEST = "backend/tests/test_planted.py"

# (file, text): the line marked FAULT is the one the guard must report.
FAULTS = [
    (PLANTED, "from . import commands_demo  # FAULT"),
    (PLANTED, "from .commands_demo import demo  # FAULT"),
    (PLANTED, "from kestrela_backend import commands_demo  # FAULT"),
    (PLANTED, "import kestrela_backend.commands_demo  # FAULT"),
    (PLANTED, "import kestrela_backend.commands_demo as demo  # FAULT"),
    (PLANTED, 'import importlib\nimportlib.import_module("kestrela_backend.commands_demo")  # FAULT'),
    (PLANTED, 'import importlib\nimportlib.import_module(".commands_demo", __package__)  # FAULT'),
    (PLANTED, 'from importlib import import_module\nimport_module("kestrela_backend.commands_demo")  # FAULT'),
    (PLANTED, 'import importlib\nimportlib.import_module(f"kestrela_backend.commands_{name}")  # FAULT'),
    (PLANTED, 'import importlib\nimportlib.import_module(f".{name}", __package__)  # FAULT'),
    (PLANTED, "import importlib\nimportlib.import_module(name)  # FAULT"),
    (PLANTED, '__import__("kestrela_backend.commands_demo")  # FAULT'),
    (PLANTED, '__import__("kestrela_backend", fromlist=["commands_demo"])  # FAULT'),
    (PLANTED, '__import__("commands_demo", globals(), locals(), [], 1)  # FAULT'),
    (PLANTED, '__import__(f"kestrela_backend.{name}")  # FAULT'),
    (PLANTED, 'import sys\nsys.modules["kestrela_backend.commands_demo"].demo(None)  # FAULT'),
    (PLANTED, 'import sys\nsys.modules.get("kestrela_backend.commands_demo")  # FAULT'),
    (PLANTED, 'import sys as system\nsystem.modules[f"kestrela_backend.commands_{name}"]  # FAULT'),
    (PLANTED, 'from sys import modules\nmodules["kestrela_backend.commands_demo"]  # FAULT'),
    (PLANTED, 'import runpy\nrunpy.run_module("kestrela_backend.commands_demo")  # FAULT'),
    (NESTED, "from .. import commands_demo  # FAULT"),
    (NESTED, "from ..commands_demo import demo  # FAULT"),
    # Private names of another module.
    (PLANTED, "from .library import _secret  # FAULT"),
    (PLANTED, "from . import library\nlibrary._secret()  # FAULT"),
    (PLANTED, "import kestrela_backend.library as library\nlibrary._secret()  # FAULT"),
    (PLANTED, "import kestrela_backend.library\nkestrela_backend.library._secret()  # FAULT"),
    (PLANTED, 'from . import library\ngetattr(library, "_secret")  # FAULT'),
    (PLANTED, 'import sys\nsys.modules["kestrela_backend.library"]._secret()  # FAULT'),
    (PLANTED, 'import importlib\nlibrary = importlib.import_module("kestrela_backend.library")\n'
              "library._secret()  # FAULT"),
    (NESTED, "from ..library import _secret  # FAULT"),
    (TEST, 'def test_x(monkeypatch):\n    monkeypatch.setattr("kestrela_backend.library._secret", 2)  # FAULT'),
    (TEST, "from kestrela_backend import library\n\n\ndef test_x(monkeypatch):\n"
           '    monkeypatch.setattr(library, "_secret", lambda: 2)  # FAULT'),
    (TEST, "from kestrela_backend.files import replacement\nreplacement._hidden  # FAULT"),
    # Floors importing what their row of the table does not allow.
    (ON["core"], "from ..files import replacement  # FAULT"),
    (ON["core"], "from .. import files  # FAULT"),
    (ON["core"], "import kestrela_backend.catalog.steps  # FAULT"),
    (ON["files"], "from ..commands import context  # FAULT"),
    (ON["metadata"], "from ..commands.context import Context  # FAULT"),
    (ON["catalog"], "from ..metadata.reading import read  # FAULT"),
    (ON["catalog"], "def later():\n    from ..metadata import reading  # FAULT"),
    (ON["places"], 'import importlib\nimportlib.import_module("kestrela_backend.faces.finding")  # FAULT'),
    (ON["places"], '__import__("kestrela_backend.faces", fromlist=["finding"])  # FAULT'),
    # A relative name read from a package given as a string, not from the module's own.
    (ON["places"], 'import importlib\nimportlib.import_module(".finding", "kestrela_backend.faces")  # FAULT'),
    (ON["catalog"], 'import importlib\nimportlib.import_module(".metadata.reading", package="kestrela_backend")  # FAULT'),
    (ON["core"], 'from importlib import import_module\nimport_module("..files.replacement", "kestrela_backend.core")  # FAULT'),
    (TEST, 'import importlib\nlibrary = importlib.import_module(".library", "kestrela_backend")\nlibrary._secret()  # FAULT'),
    # A floor importing one above it, at the top of the file or only when a function runs: the ways the
    # stand-in's floors once went back and forth.
    (ON["catalog"], "from ..files.replacement import replace  # FAULT"),
    (ON["files"], "def signature():\n    from ..photos.probe import stamp  # FAULT"),
    (ON["places"], "from ..metadata.reading import read  # FAULT"),
    (ON["metadata"], "from ..photos import probe  # FAULT"),
    (ON["photos"], "def repair():\n    from ..faces.finding import find  # FAULT"),
    (ON["faces"], "import kestrela_backend.commands.context  # FAULT"),
    # A floor below, but not one its row names.
    (ON["places"], "from ..catalog.steps import STEPS  # FAULT"),
    (ON["faces"], "from ..metadata import reading  # FAULT"),
]

INNOCENT = [
    (PLANTED, "from . import library\nlibrary.shared()"),
    (PLANTED, "from .library import shared\nfrom .files import replacement\nreplacement.replace()"),
    (PLANTED, 'import importlib\nimportlib.import_module("json")\nimportlib.import_module(f"encodings.{name}")'),
    (PLANTED, 'import sys\nsys.modules.get("numpy")\n__import__("os")'),
    (PLANTED, "# from . import commands_demo would load it for every command\n"
              'text = "from . import commands_demo"'),
    (PLANTED, "def _own():\n    pass\n\n\n_own()"),
    (NESTED, "from . import replacement\nfrom .. import library\nlibrary.shared()"),
    (TEST, "from kestrela_backend import commands_demo\ncommands_demo.demo(None)"),
    (TEST, 'import importlib\nimportlib.import_module(f"kestrela_backend.commands_{name}")'),
    (ON["photos"], 'import importlib\nimportlib.import_module(".reading", "kestrela_backend.metadata")'),
    (PLANTED, 'import importlib\nimportlib.import_module(".decoder", "json")'),
    ("bench/runner_planted.py", "import kestrela_backend.commands_demo\nimport kestrela_backend.library"),
    (ON["core"], "from . import errors\nfrom .errors import Refusal\nimport os"),
    (ON["files"], "from ..catalog import steps\nfrom ..core.errors import Refusal\nfrom . import replacement"),
    (ON["metadata"], "from ..files import replacement\nfrom ..places import planted\nfrom ..catalog.steps import STEPS"),
    (ON["commands"], "from ..metadata import reading\nfrom ..faces import finding\nfrom . import context"),
    (ON["photos"], "from ..metadata import reading\nfrom ..files import replacement\n\n\ndef later():\n"
                   "    from ..catalog import steps"),
    (ON["faces"], "from ..photos import probe\nfrom ..catalog.steps import STEPS\nfrom ..core import errors"),
    (PLANTED, "from .commands import context\nfrom .core import errors"),
    (TEST, "from kestrela_backend.commands import context\nfrom kestrela_backend.core import errors"),
]


# Modules that import one another around a ring: (case, planted files, the file:line of each import on
# the ring, which is what the guard must report and all it may).
FILES = f"{PACKAGE}/files"
CYCLES = [
    ("two modules of a floor", {
        f"{FILES}/planted.py": "from .replacement import replace\n",
        f"{FILES}/replacement.py": "def replace():\n    from . import planted\n",
    }, {f"{FILES}/planted.py:1", f"{FILES}/replacement.py:2"}),
    ("three modules, one only when a function runs", {
        f"{FILES}/first.py": "from . import second\n",
        f"{FILES}/second.py": "import kestrela_backend.files.third\n",
        f"{FILES}/third.py": "def later():\n    from .first import name\n",
    }, {f"{FILES}/first.py:1", f"{FILES}/second.py:1", f"{FILES}/third.py:2"}),
    ("a module of the top folder, which is on no floor", {
        f"{PACKAGE}/library.py": "from .files import replacement\n",
        f"{FILES}/replacement.py": 'import importlib\nimportlib.import_module("kestrela_backend.library")\n',
    }, {f"{PACKAGE}/library.py:1", f"{FILES}/replacement.py:2"}),
    ("no ring: two ways down to one module", {
        f"{FILES}/first.py": "from . import second, third\n",
        f"{FILES}/second.py": "from . import third\n",
        f"{FILES}/third.py": "from ..catalog import steps\n",
    }, set()),
]

# Tables of floors that would let floors import each other or leave one out: (case, rows, the floors
# the guard must name).
TABLES = [
    ("a row naming a floor above", {"catalog": {"files"}}, ["catalog import files"]),
    ("two floors naming each other", {"files": {"catalog", "photos"}, "photos": {"files"}}, ["files import photos"]),
    ("a row naming its own floor", {"metadata": {"metadata", "files"}}, ["metadata import metadata"]),
    ("a floor the order does not know", {"faces": {"pictures"}}, ["faces import pictures"]),
    ("a floor without a row", {"places": None}, ["places has no row"]),
]


class CheckBackendImports(GuardCases, unittest.TestCase):
    check = check_backend_imports.check
    faults = FAULTS
    innocent = INNOCENT
    tree = STAND_IN

    def test_the_stand_in_alone_passes(self):
        with PlantedTree(STAND_IN) as planted:
            self.assertEqual(check_backend_imports.check(planted.root), [])

    def test_each_import_on_a_ring_is_reported(self):
        for case, files, expected in CYCLES:
            with self.subTest(case), PlantedTree({**STAND_IN, **files}) as planted:
                errors = check_backend_imports.check(planted.root)
                self.assertEqual({error.split(": ", 1)[0] for error in errors}, expected, errors)
                self.assertTrue(all("imports it back" in error for error in errors), errors)

    def test_a_table_whose_floors_could_import_each_other_is_a_fault(self):
        self.assertEqual(check_backend_imports.table_faults(), [])
        for case, change, expected in TABLES:
            rows = {**check_backend_imports.FLOOR_IMPORTS, **change}
            rows = {floor: allowed for floor, allowed in rows.items() if allowed is not None}
            with self.subTest(case):
                faults = check_backend_imports.table_faults(rows=rows)
                self.assertEqual(len(faults), len(expected), faults)
                for fault, text in zip(faults, expected):
                    self.assertIn(text, fault)


if __name__ == "__main__":
    unittest.main()
