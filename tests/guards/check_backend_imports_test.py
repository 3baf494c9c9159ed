#!/usr/bin/env python3
"""scripts/check-backend-imports finds every way a module of the stand-in loads a command module or
reaches another module's private name, in sub-packages too, or imports from a floor its own may not,
and passes what tests, benchmarks and the dispatcher may do."""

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

        COMMANDS = {
            "demo": ("commands_demo", "demo"),
        }


        def handler_of(name):
            module, function = COMMANDS[name]
            return getattr(importlib.import_module(f".{module}", __package__), function)
        """,
    f"{PACKAGE}/commands_demo.py": "def demo(context):\n    pass\n",
    f"{PACKAGE}/library.py": "def shared():\n    return _secret()\n\n\ndef _secret():\n    return 1\n",
    f"{PACKAGE}/files/__init__.py": "",
    f"{PACKAGE}/files/replacement.py": "def replace():\n    pass\n",
    **{f"{PACKAGE}/{floor}/__init__.py": "" for floor in ("core", "catalog", "metadata", "places", "faces", "commands")},
    f"{PACKAGE}/core/errors.py": "class Refusal(Exception):\n    pass\n",
    f"{PACKAGE}/catalog/steps.py": "STEPS = []\n",
    f"{PACKAGE}/metadata/reading.py": "def read():\n    pass\n",
    f"{PACKAGE}/faces/finding.py": "def find():\n    pass\n",
    f"{PACKAGE}/commands/context.py": "class Context:\n    pass\n",
    "backend/tests/conftest.py": "",
    "bench/runner.py": "",
}

PLANTED = f"{PACKAGE}/planted.py"
NESTED = f"{PACKAGE}/files/planted.py"
# A module planted on each floor.
ON = {floor: f"{PACKAGE}/{floor}/planted.py" for floor in ("core", "catalog", "files", "metadata", "places", "commands")}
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
    ("bench/runner_planted.py", "import kestrela_backend.commands_demo\nimport kestrela_backend.library"),
    (ON["core"], "from . import errors\nfrom .errors import Refusal\nimport os"),
    (ON["files"], "from ..catalog import steps\nfrom ..core.errors import Refusal\nfrom . import replacement"),
    (ON["metadata"], "from ..files import replacement\nfrom ..places import planted\nfrom ..catalog.steps import STEPS"),
    (ON["commands"], "from ..metadata import reading\nfrom ..faces import finding\nfrom . import context"),
    (PLANTED, "from .commands import context\nfrom .core import errors"),
    (TEST, "from kestrela_backend.commands import context\nfrom kestrela_backend.core import errors"),
]


class CheckBackendImports(GuardCases, unittest.TestCase):
    check = check_backend_imports.check
    faults = FAULTS
    innocent = INNOCENT
    tree = STAND_IN

    def test_the_stand_in_alone_passes(self):
        with PlantedTree(STAND_IN) as planted:
            self.assertEqual(check_backend_imports.check(planted.root), [])


if __name__ == "__main__":
    unittest.main()
