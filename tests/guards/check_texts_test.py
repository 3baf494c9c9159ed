#!/usr/bin/env python3
"""scripts/check-texts reports every text that says "вы" to the user or names a Mac thing, however the
text is laid out in the source (one literal, literals the compiler joins, a word split over two), and
passes the words of that shape that address nobody and what no user reads."""

import unittest

from planted_tree import GuardCases, guard

check_texts = guard("check-texts")

# (file, text): the line marked FAULT is the one the guard must report.
FAULTS = [
    ("src/grid/A.cpp", 'const QString hint = QStringLiteral("Проверьте папку"); // FAULT'),
    ("src/grid/A.cpp", 'const QString hint = QStringLiteral("Вы можете вернуть папку"); // FAULT'),
    # Verbs of the formal plural in -ете and -ёте, which no imperative ending catches.
    ("src/grid/A.cpp", 'const QString hint = QStringLiteral("Если можете, закрой окно позже"); // FAULT'),
    ("src/grid/A.cpp", 'const QString hint = QStringLiteral("Здесь найдёте убранные папки"); // FAULT'),
    ("src/grid/A.cpp", 'const QString hint = QStringLiteral("Когда будете готовы, начни"); // FAULT'),
    # A word split over literals the compiler joins is named at the line where it starts.
    ("src/grid/A.cpp", 'const QString hint = QStringLiteral("Сохран" // FAULT\n    "ите копию");'),
    ("src/grid/A.cpp", 'const QString hint = QStringLiteral(\n    "Копия готова. Провер" // FAULT\n    /* the rest */ "ьте её");'),
    ("src/grid/A.cpp", 'const auto hint = u"Вы" u"бери папку, " u"потом закро" "ете окно"; // FAULT'),
    ("src/grid/A.cpp", 'const char *hint = R"(Нажмите)"; // FAULT'),
    ("backend/kestrela_backend/a.py", 'raise CommandError("Папка не найдена; проверьте диск.")  # FAULT'),
    ("backend/kestrela_backend/a.py", 'raise CommandError(f"Файл «{name}» занят; повтор" # FAULT\n                   "ите позже.")'),
    ("backend/kestrela_backend/a.py", 'TEXT = ("Вы сможете " # FAULT\n        "вернуть её")'),
    ("backend/kestrela_backend/a.py", 'TEXT = """Тогда её\n           увидите снова"""  # FAULT'),
    ("src/grid/A.cpp", 'const QString label = QStringLiteral("Показать в Finder"); // FAULT'),
    ("resources/help.html", "<p>Нажми ⌘ и клавишу со стрелкой</p> <!-- FAULT -->"),
    # The help page speaks as the window does.
    ("resources/help.html", "<h2>1. Папки</h2>\n<p>Здесь <b>вы</b> найдёте ответы.</p> <!-- FAULT -->"),
    ("resources/help.html", "<h2>1. Добавьте папки</h2> <!-- FAULT -->"),
]

INNOCENT = [
    ("src/grid/A.cpp", 'const QString hint = QStringLiteral("Проверь папку и закрой окно");'),
    ("src/grid/A.cpp", 'const QString hint = QStringLiteral("Размер в лимите; сведения в пакете и в ответе");'),
    ("src/grid/A.cpp", 'const QString hint = QStringLiteral("На портрете при ярком свете");'),
    ("src/grid/A.cpp", 'const QString name = QStringLiteral("Введите имя…");'),
    ("src/grid/A.cpp", 'const QString hint = QStringLiteral("Выбери папку");'),
    # Literals that are not joined are separate texts: an argument list, an operator between them.
    ("src/grid/A.cpp", 'box.setText(QStringLiteral("Провер"), QStringLiteral("ьте"));'),
    ("src/grid/A.cpp", 'const QString hint = QStringLiteral("Сохран") + ui->suffix("ите");'),
    ("src/grid/A.cpp", '// Проверьте, что вы сохранили файл\nconst QString hint = QStringLiteral("Сохранено");'),
    ("src/grid/A.cpp", '#include "вы/Проверьте.h"\nconst int count = 3;'),
    ("src/grid/A.h", "class DuplicateFinder;\nconst char *key = \"finder\";"),
    ("backend/kestrela_backend/a.py", '# Проверьте диск\nraise CommandError("Папка не найдена; проверь диск.")'),
    ("backend/kestrela_backend/a.py", 'TEXTS = ["Провер", "ьте"]'),
    ("backend/kestrela_backend/a.py", 'first = "Сохран"\nsecond = "ите"'),
    ("backend/tests/test_a.py", 'assert answer.error == "Проверьте диск"'),
    ("resources/help.html", "<p>Здесь ты найдёшь ответы; <b>Выбери</b> папку в Kestrela.</p>"),
]


class CheckTexts(GuardCases, unittest.TestCase):
    check = check_texts.check
    faults = FAULTS
    innocent = INNOCENT


if __name__ == "__main__":
    unittest.main()
