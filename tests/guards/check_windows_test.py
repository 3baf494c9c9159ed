#!/usr/bin/env python3
"""scripts/check-windows reports every way src/ makes a sheet, an alert, a file panel, a dialog
window or a modality by hand, and passes what only mentions one or is the kit's own helper."""

import unittest

from planted_tree import GuardCases, guard

check_windows = guard("check-windows")

# (file, text): the line marked FAULT is the one the guard must report.
FAULTS = [
    ("src/grid/A.cpp", "auto *sheet = new QDialog(this); // FAULT"),
    ("src/grid/A.cpp", "QDialog sheet(this); // FAULT"),
    ("src/grid/A.cpp", "auto sheet = std::make_unique<QDialog>(this); // FAULT"),
    ("src/grid/A.h", "class RenameSheet : public QDialog // FAULT\n{\n};"),
    ("src/grid/A.h", "struct RenameSheet final : QDialog // FAULT\n{\n};"),
    ("src/grid/A.h", "class Progress // FAULT\n    : public QObject,\n      public QProgressDialog\n{\n};"),
    ("src/grid/A.cpp", "const QString name = QInputDialog::getText(this, title, label); // FAULT"),
    ("src/grid/A.cpp", "const QString name = QInputDialog::getText( // FAULT\n    this, title, label);"),
    ("src/grid/A.cpp", "auto *dialog = new QInputDialog(this); // FAULT"),
    ("src/grid/A.cpp", "const QColor colour = QColorDialog::getColor(Qt::white, this); // FAULT"),
    ("src/grid/A.cpp", "QMessageBox::warning(this, title, text); // FAULT"),
    ("src/grid/A.cpp", "QMessageBox::question (this, title, text); // FAULT"),
    ("src/grid/A.cpp", "QMessageBox box; // FAULT"),
    ("src/grid/A.cpp", "auto *box = new   QMessageBox( // FAULT\n    this);"),
    ("src/grid/A.cpp", "const QString file = QFileDialog::getOpenFileName(this); // FAULT"),
    ("src/grid/A.cpp", "setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint); // FAULT"),
    ("src/grid/A.cpp", "QWidget window(nullptr, Qt::Sheet); // FAULT"),
    ("src/grid/A.cpp", "setWindowFlag(Qt::WindowType::Dialog); // FAULT"),
    ("src/grid/A.cpp", "m_sheet->setModal(true); // FAULT"),
    ("src/grid/A.cpp", "widget.setWindowModality(Qt::WindowModal); // FAULT"),
    ("src/grid/A.cpp", "setAttribute(Qt::WA_ShowModal); // FAULT"),
    ("src/grid/A.cpp", "move(screen->availableGeometry().center() - rect().center()); // FAULT"),
    ("src/grid/A.cpp", "const QPoint middle = screen->availableGeometry() // FAULT\n    .center();"),
    # What follows a "//" inside a string, a comment or a raw string is still code.
    ("src/grid/A.cpp", 'const QUrl url(QStringLiteral("https://example.org")); new QDialog(this); // FAULT'),
    ("src/grid/A.cpp", "/* the rename sheet */ new QDialog(this); // FAULT"),
    ("src/grid/A.cpp", 'const char *text = R"(// )"; QMessageBox::critical(this, a, b); // FAULT'),
    ("src/grid/A.cpp", "const char quote = '\"'; new QDialog(this); // FAULT"),
    # The kit's helpers may make their own kind only.
    ("src/kit/SheetWindow.cpp", "QMessageBox::information(parent, title, text); // FAULT"),
    ("src/kit/AlertBox.cpp", "auto *sheet = new QDialog(parent); // FAULT"),
]

INNOCENT = [
    ("src/grid/A.cpp", "// Never new QDialog(this): SheetWindow::make places the sheet."),
    ("src/grid/A.cpp", "/* QMessageBox::warning(this, a, b) would skip AlertBox */"),
    ("src/grid/A.cpp", "/*\n * QInputDialog::getText(this, title, label) asks in the wrong place.\n */"),
    ("src/grid/A.cpp", 'const QString text = QStringLiteral("new QDialog(this); QMessageBox::warning(");'),
    ("src/grid/A.cpp", 'const char *text = R"x(setModal(true); Qt::Dialog)x";'),
    ("src/grid/A.cpp", "return qobject_cast<const QDialog *>(window);"),
    ("src/grid/A.cpp", "return window->windowType() == Qt::Sheet || kind != Qt::Dialog;"),
    ("src/grid/A.cpp", "return Qt::Sheet == window->windowType();"),
    ("src/grid/A.cpp", "QDialog *sheet = SheetWindow::make(this, title);"),
    ("src/grid/A.h", "void place(QDialog &sheet);\nQDialogButtonBox buttons;"),
    ("src/grid/A.cpp", "if (dialog.exec() != QDialog::Accepted)\n    return;"),
    ("src/grid/A.cpp", "connect(box, &QMessageBox::finished, this, done);"),
    ("src/grid/A.cpp", "auto *popover = new QFrame(this, Qt::Popup);"),
    ("src/grid/A.cpp", "const QRect area = screen->availableGeometry();"),
    ("src/grid/A.cpp", "const int bytes = 1'000'000; auto *frame = new QFrame(this);"),
    ("src/grid/A.h", "class PhotoGrid : public QAbstractScrollArea\n{\n    QDialog *m_sheet = nullptr;\n};"),
    ("src/kit/SheetWindow.cpp", "auto *sheet = new QDialog(parent);\nsheet->setWindowModality(Qt::WindowModal);"),
    ("src/kit/AlertBox.cpp", "auto *box = new QMessageBox(parent);\nbox->setWindowModality(Qt::WindowModal);"),
    ("src/kit/FileDialogStorePanels.cpp", "QFileDialog dialog(m_parent());\ndialog.setWindowModality(Qt::WindowModal);"),
    ("src/kit/WindowPlacement.cpp", "window.move(screen->availableGeometry().center());"),
]


class CheckWindows(GuardCases, unittest.TestCase):
    check = check_windows.check
    faults = FAULTS
    innocent = INNOCENT


if __name__ == "__main__":
    unittest.main()
