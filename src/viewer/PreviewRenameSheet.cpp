/*
 * Brings the rename dialog in line with the model's flag on each sync(): an open sheet is
 * dismissed when the flag is off, and one is built when the flag is on and none is open. The
 * finished handler clears both the pointer and the flag, so a later request can open a new sheet.
 */
#include "viewer/PreviewRenameSheet.h"

#include "kit/SheetHeightFit.h"
#include "kit/SheetWindow.h"
#include "viewer/PhotoPreviewModel.h"
#include "window/WindowSheets.h"

#include <QDialog>
#include <QVBoxLayout>

PreviewRenameSheet::PreviewRenameSheet(PhotoPreviewModel &model, EditorFactory editor, QWidget &host)
    : QObject(&host), m_model(model), m_editor(std::move(editor)), m_host(host)
{
}

PreviewRenameSheet::~PreviewRenameSheet()
{
    // The sheet is a window of its own; it goes with the viewer.
    delete m_sheet;
}

void PreviewRenameSheet::sync()
{
    if (m_sheet && !m_model.showRename()) {
        SheetWindow::dismiss(m_sheet, this);
    }
    if (!m_model.showRename() || m_sheet || !m_editor)
        return;
    const WindowSheets::Description &description = WindowSheets::describe(WindowSheets::Sheet::renamePhoto);
    QDialog *sheet = SheetWindow::make(&m_host, description.title, SheetWindow::Margins::standard);
    sheet->setObjectName(QStringLiteral("renameSheet"));
    sheet->setMinimumWidth(description.width);
    SheetHeightFit::install(*sheet);
    SheetWindow::column(*sheet).addWidget(m_editor(m_model.photo(), *sheet));
    m_sheet = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // Cleared before the flag, so a sync() run in response to setShowRename(false) finds no
        // sheet to dismiss again.
        m_sheet = nullptr;
        // The dialog is still emitting its signal here, so its deletion waits for the event loop.
        sheet->deleteLater();
        m_host.window()->activateWindow();
        m_model.setShowRename(false);
        m_model.requestKeyboardFocus();
    });
    SheetWindow::open(*sheet);
}
