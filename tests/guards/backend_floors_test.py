#!/usr/bin/env python3
"""scripts/backend-floors --check takes a module's floor from where its file lies: a new module on a
floor passes as check-backend-imports lets it, while an import that names a module by a path it no
longer has, or a module left in the package's top folder, is reported."""

import unittest

from planted_tree import PlantedTree, guard

backend_floors = guard("backend-floors")

PACKAGE = "backend/kestrela_backend"
TREE = {
    f"{PACKAGE}/__init__.py": "",
    f"{PACKAGE}/main.py": "COMMANDS = {}\n",
    f"{PACKAGE}/core/__init__.py": "",
    f"{PACKAGE}/core/errors.py": "class Refusal(Exception):\n    pass\n",
    f"{PACKAGE}/metadata/__init__.py": "",
    f"{PACKAGE}/metadata/reading.py": "from ..core.errors import Refusal\n",
    "backend/python_launcher.py": "",
    "backend/tests/conftest.py": "",
    "bench/runner.py": "",
}

CASES = [
    ("a new module on a floor", {f"{PACKAGE}/metadata/new_module.py": "from ..core.errors import Refusal\n"}, []),
    ("a test importing it by its floor", {"backend/tests/test_x.py": "from kestrela_backend.metadata import reading\n"}, []),
    ("a test importing it by the top folder",
     {"backend/tests/test_x.py": "from kestrela_backend import reading\n"},
     ["backend-floors: backend/tests/test_x.py would be rewritten"]),
    ("a module importing one by a floor it left",
     {f"{PACKAGE}/metadata/new_module.py": "from ..core.reading import read\n"},
     [f"backend-floors: {PACKAGE}/metadata/new_module.py would be rewritten"]),
    ("a module in the top folder", {f"{PACKAGE}/loose.py": ""},
     ["backend-floors: loose.py lies in the package's top folder: move it to the floor it belongs on"]),
]


class BackendFloors(unittest.TestCase):
    def test_the_tree_alone_passes(self):
        with PlantedTree(TREE) as planted:
            self.assertEqual(backend_floors.check(planted.root), [])

    def test_each_case_is_reported_as_it_is(self):
        for case, files, expected in CASES:
            with self.subTest(case), PlantedTree({**TREE, **files}) as planted:
                self.assertEqual(backend_floors.check(planted.root), expected)


if __name__ == "__main__":
    unittest.main()
