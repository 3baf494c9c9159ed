#include "viewer/PreviewManualFaceSheet.h"

#include "kit/SheetWindow.h"
#include "viewer/FaceOverlayContent.h"
#include "viewer/ManualFaceEditor.h"
#include "viewer/PhotoCanvas.h"
#include "viewer/PhotoPreviewModel.h"

#include <QDialog>

PreviewManualFaceSheet::PreviewManualFaceSheet(PhotoPreviewModel &model, PhotoCanvas &canvas, QWidget &host)
    : QObject(&host), m_model(model), m_canvas(canvas), m_host(host)
{
}

PreviewManualFaceSheet::~PreviewManualFaceSheet()
{
    // The sheet is a window of its own; it goes with the viewer.
    delete m_sheet;
}

void PreviewManualFaceSheet::sync()
{
    const auto &box = m_model.manualSelection();
    if (m_sheet && !box) {
        SheetWindow::dismiss(m_sheet, this);
    }
    if (!box || m_sheet)
        return;
    // Beside the drawn box, so the photo and the box stay in sight while the name is asked for.
    const ViewRect drawn = FaceOverlayContent::of(m_model).manualBox;
    const QRect onScreen(m_canvas.mapToGlobal(QPoint(int(drawn.x), int(drawn.y))),
                         QSize(int(drawn.width), int(drawn.height)));
    QDialog *sheet = ManualFaceEditor::makeSheet(m_model.store(), m_model.photo(), *box, &m_host);
    m_sheet = sheet;
    connect(ManualFaceEditor::of(*sheet), &ManualFaceEditor::saved, this,
            [this](const QString &id) { m_model.drawingInput().faceSaved(id); });
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        m_sheet = nullptr;
        sheet->deleteLater();
        m_model.drawingInput().sheetClosed();
    });
    SheetWindow::open(*sheet, onScreen);
}
