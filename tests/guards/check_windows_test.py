#!/usr/bin/env python3
"""scripts/check-windows reports every way src/ makes a sheet, an alert, a file panel, a dialog
window, a modality or a font size by hand, and passes what only mentions one or is the kit's own
helper."""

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
    # A window centred in every other spelling: the whole screen's middle, a rectangle moved to it, Qt's
    # aligned rectangle, the halves worked out by hand, and a name given the screen's area first.
    ("src/grid/A.cpp", "move(window()->screen()->geometry().center() - rect().center()); // FAULT"),
    ("src/grid/A.cpp", "move(QGuiApplication::primaryScreen()->virtualGeometry().center()); // FAULT"),
    ("src/grid/A.cpp", "QRect frame = rect();\nframe.moveCenter(screen()->availableGeometry().center()); // FAULT"),
    ("src/grid/A.cpp", "frame.moveCenter( // FAULT\n    QGuiApplication::primaryScreen()->geometry().center());"),
    ("src/grid/A.cpp", "setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), area)); // FAULT"),
    ("src/grid/A.cpp", "move((screen->availableGeometry().width() - width()) / 2, 40); // FAULT"),
    ("src/grid/A.cpp", "const int top = (screen()->availableVirtualGeometry().height() - height()) * 0.5; // FAULT"),
    ("src/grid/A.cpp", "const QRect area = screen->availableGeometry();\nmove(area.center() - rect().center()); // FAULT"),
    ("src/grid/A.cpp", "QRect area(window.screen()->geometry());\nQRect frame = rect();\nframe.moveCenter(area.center()); // FAULT"),
    ("src/grid/A.cpp", "const QRect work{screen->availableGeometry()};\nconst int x = work.x() + (work.width() - w) / 2; // FAULT"),
    # Its size alone halved, Qt's aligned rectangle asked of a style, the mean of two edges.
    ("src/grid/A.cpp", "move((screen()->availableSize().width() - width()) / 2, 0); // FAULT"),
    ("src/grid/A.cpp", "const int x = (window()->screen()->size().width() - w) >> 1; // FAULT"),
    ("src/grid/A.cpp", "setGeometry(style()->alignedRect(layoutDirection(), Qt::AlignCenter, size(), area)); // FAULT"),
    ("src/grid/A.cpp", "const QRect area = screen->availableGeometry();\nconst int x = (area.left() + area.right() - w) / 2; // FAULT"),
    ("src/grid/A.cpp", "const int y = (screen->geometry().top() + screen->geometry().bottom()) / 2; // FAULT"),
    # What follows a "//" inside a string, a comment or a raw string is still code.
    ("src/grid/A.cpp", 'const QUrl url(QStringLiteral("https://example.org")); new QDialog(this); // FAULT'),
    ("src/grid/A.cpp", "/* the rename sheet */ new QDialog(this); // FAULT"),
    ("src/grid/A.cpp", 'const char *text = R"(// )"; QMessageBox::critical(this, a, b); // FAULT'),
    ("src/grid/A.cpp", "const char quote = '\"'; new QDialog(this); // FAULT"),
    # The kit's helpers may make their own kind only.
    ("src/kit/SheetWindow.cpp", "QMessageBox::information(parent, title, text); // FAULT"),
    ("src/kit/AlertBox.cpp", "auto *sheet = new QDialog(parent); // FAULT"),
    # A text's size set anywhere but DesignFont.
    ("src/grid/A.cpp", "font.setPixelSize(16); // FAULT"),
    ("src/grid/A.cpp", "m_font.setPointSizeF(labelPointSize); // FAULT"),
    ("src/grid/A.cpp", "title->font().setPointSize (22); // FAULT"),
    ("src/grid/A.cpp", "QFont font = label->font();\nfont.setPixelSize( // FAULT\n    std::max(1, int(w * 0.66)));"),
    ("src/grid/A.cpp", "format.setFontPointSize(12); // FAULT"),
    ("src/grid/A.cpp", 'const QFont font = QFontDatabase::font(family, QString(), 12); // FAULT'),
    ("src/grid/A.cpp", 'label->setFont(QFont(QStringLiteral("monospace"), 11)); // FAULT'),
    ("src/grid/A.cpp", "QFont digits(family, 11, QFont::Bold); // FAULT"),
    ("src/grid/A.cpp", "QFont digits{family, pointSize}; // FAULT"),
    ("src/grid/A.cpp", "auto font = std::make_unique<QFont>(family, 11); // FAULT"),
    ("src/grid/A.cpp", 'button->setStyleSheet(QStringLiteral("QToolButton { padding: 6px; font-size: 12pt; }")); // FAULT'),
    ("src/grid/A.cpp", 'setStyleSheet("QLabel { font: bold 14px; }"); // FAULT'),
    ("src/grid/A.cpp", 'label->setText(QStringLiteral("<font size=\\"5\\">") + name); // FAULT'),
    ("src/grid/A.cpp", 'label->setText(QStringLiteral("<big>%1</big>").arg(name)); // FAULT'),
    ("src/grid/A.cpp", 'label->setStyleSheet(QStringLiteral(R"(QLabel { font-size: 13px; })")); // FAULT'),
    ("src/kit/PlainLabel.cpp", "font.setPointSizeF(points); // FAULT"),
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
    ("src/grid/A.cpp", "const QRect area = screen->availableGeometry();\nif (!area.contains(frame))\n    move(area.topLeft());"),
    ("src/grid/A.cpp", "const QRect area = screen->availableGeometry();\nconst int fits = area.width() - frame.width();"),
    ("src/grid/A.cpp", "rect.moveCenter(frame.center());\nconst int x = (box.width() - side) / 2;"),
    ("src/grid/A.cpp", "QScreen *screen = QGuiApplication::screenAt(anchor.center());"),
    ("src/grid/A.cpp", "window->setGeometry(screen->geometry());"),
    ("src/kit/WindowPlacement.cpp", "QRect frame(QPoint(), size);\nframe.moveCenter(screen->availableGeometry().center());"),
    ("src/grid/A.cpp", "const int bytes = 1'000'000; auto *frame = new QFrame(this);"),
    ("src/grid/A.h", "class PhotoGrid : public QAbstractScrollArea\n{\n    QDialog *m_sheet = nullptr;\n};"),
    ("src/kit/SheetWindow.cpp", "auto *sheet = new QDialog(parent);\nsheet->setWindowModality(Qt::WindowModal);"),
    ("src/kit/AlertBox.cpp", "auto *box = new QMessageBox(parent);\nbox->setWindowModality(Qt::WindowModal);"),
    ("src/kit/FileDialogStorePanels.cpp", "QFileDialog dialog(m_parent());\ndialog.setWindowModality(Qt::WindowModal);"),
    ("src/kit/WindowPlacement.cpp", "window.move(screen->availableGeometry().center());"),
    ("src/grid/A.cpp", "label->setFont(DesignFont::pixels(label->font(), 16, QFont::Medium));"),
    ("src/grid/A.cpp", "// font.setPixelSize(16) would not grow with the desktop's text size."),
    ("src/grid/A.cpp", 'const QString help = QStringLiteral("setPointSize(22), QFont(family, 12)");'),
    ("src/grid/A.cpp", "const int size = QFontInfo(font).pixelSize() + font.pointSize();"),
    ("src/grid/A.cpp", 'QFont digits(QStringLiteral("monospace"));\nQFont font = label->font();\nQFont copy{font};'),
    ("src/grid/A.cpp", "return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);"),
    ("src/grid/A.h", "static QFont lineFont(const QFont &base, int extra = 0);\nQFont titleFont(QFont font, double size);"),
    ("src/grid/A.cpp", 'setStyleSheet(QStringLiteral("QToolButton { font-weight: 600; color: black; }"));'),
    ("src/grid/A.cpp", 'const QString text = QStringLiteral("Шрифт: крупный");'),
    ("src/kit/DesignFont.cpp", "font.setPixelSize(std::max(1, qRound(size)));\nfont.setPointSizeF(size);"),
]


class CheckWindows(GuardCases, unittest.TestCase):
    check = check_windows.check
    faults = FAULTS
    innocent = INNOCENT


if __name__ == "__main__":
    unittest.main()
