#!/usr/bin/env python3
"""scripts/check-layers judges an include by the file it reaches, however it is spelled, and reads
no include inside a comment."""

import unittest

from planted_tree import GuardCases, guard

check_layers = guard("check-layers")

# (file, text): the line marked FAULT is the one the guard must report.
FAULTS = [
    ("src/kit/HeadingBar.cpp", '#include "mainwindow/HeadingPanel.h" // FAULT'),
    ("src/kit/HeadingBar.cpp", '#include "../mainwindow/HeadingPanel.h" // FAULT'),
    ("src/kit/HeadingBar.cpp", '#include "./../mainwindow/HeadingPanel.h" // FAULT'),
    ("src/kit/HeadingBar.cpp", '#include "kit/../mainwindow/HeadingPanel.h" // FAULT'),
    ("src/kit/HeadingBar.cpp", "#include <mainwindow/HeadingPanel.h> // FAULT"),
    ("src/kit/HeadingBar.cpp", "#  include   <window/ContentView.h> // FAULT"),
    ("src/kit/HeadingBar.cpp", '#include"window/ContentView.h" // FAULT'),
    ("src/grid/PhotoGrid.cpp", '#include "people/PeopleGrid.h" // FAULT'),
    ("src/grid/PhotoGrid.cpp", '#include "../people/PeopleGrid.h" // FAULT'),
    ("src/grid/PhotoGrid.cpp", '#include "map/MapView.h" // FAULT'),
    ("src/store/Store.cpp", '#include "../../tests/support/FakeBackend.h" // FAULT'),
    ("src/store/Store.cpp", '#include "../../backend/launcher.h" // FAULT'),
    ("src/store/Store.cpp", '#include "../Outside.h" // FAULT'),
    ("src/quillet/Quillet.cpp", '#include "model/Photo.h" // FAULT'),
    ("tests/kit/HeadingBarTest.cpp", '#include "../../src/mainwindow/HeadingPanel.h" // FAULT'),
    ("tests/support/Fixture.cpp", "#include <grid/PhotoGrid.h> // FAULT"),
    # A commented-out include is not read; the real one after it is.
    ("src/kit/HeadingBar.cpp", '// #include "store/Store.h"\n#include "mainwindow/HeadingPanel.h" // FAULT'),
    ("src/kit/HeadingBar.cpp", '/* #include "store/Store.h" */\n#include <grid/PhotoGrid.h> // FAULT'),
]

INNOCENT = [
    ("src/kit/HeadingBar.cpp", '#include "store/Store.h"\n#include "model/Photo.h"'),
    ("src/kit/HeadingBar.cpp", '#include "../store/Store.h"\n#include <store/Store.h>'),
    ("src/kit/HeadingBar.cpp", '#include "HeadingBar.h"\n#include "./HeadingBar.h"'),
    ("src/kit/HeadingBar.cpp", "#include <QWidget>\n#include <xcb/xcb.h>\n#include <map>"),
    ("src/kit/HeadingBar.cpp", '// #include "mainwindow/HeadingPanel.h" would point up'),
    ("src/kit/HeadingBar.cpp", '/*\n#include "mainwindow/HeadingPanel.h"\n*/'),
    ("src/kit/HeadingBar.cpp", 'const char *text = "#include \\"mainwindow/HeadingPanel.h\\"";'),
    ("src/map/MapView.cpp", '#include "kit/Symbols.h"'),
    ("src/details/PhotoInspector.cpp", '#include "map/MapView.h"\n#include "../map/MapView.h"'),
    ("tests/kit/HeadingBarTest.cpp", '#include "support/Fixture.h"\n#include "../support/Fixture.h"'),
    ("tests/e2e/RoadTest.cpp", '#include "store/Store.h"\n#include "e2e/Road.h"'),
]


class CheckLayers(GuardCases, unittest.TestCase):
    check = check_layers.check
    faults = FAULTS
    innocent = INNOCENT


if __name__ == "__main__":
    unittest.main()
