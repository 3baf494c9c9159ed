/*
 * Derives the texts and enable flags of the viewer's bars from the model's present state, without
 * changing the model. The result is a snapshot, so of() has to be called again after the state
 * changes.
 */
#include "viewer/PhotoPreviewControls.h"

#include "model/DisplayedFileName.h"
#include "model/PhotoOrdering.h"
#include "viewer/PhotoPreviewModel.h"

#include <cmath>

QString PhotoPreviewControls::percent(double scale)
{
    // A scale of 1.254 becomes 125.4 and gives 125%.
    return QString::number(std::llround(scale * 100)) + u'%';
}

PhotoPreviewControls PhotoPreviewControls::of(const PhotoPreviewModel &model)
{
    const Photo photo = model.photo();
    const bool busy = model.busy();
    const bool drawing = model.drawingFace();
    const bool online = model.rootOnline();
    const bool original = model.originalAvailable();
    // An unset value counts as no review needed.
    const bool review = photo.needsReview.value_or(false);
    const double scale = model.zoom().scale;

    PhotoPreviewControls c;
    c.title = DisplayedFileName::lastComponent(photo.rel);
    c.hint = drawing ? drawingHint : viewingHint;
    // The order matters: the original counts as unavailable for most of its load, so the loading
    // text must be tested before the last one.
    if (review)
        c.status = QStringLiteral("Изображение изменено. Показана прежняя миниатюра; разметка сохранена.");
    else if (model.loadingOriginal())
        c.status = QStringLiteral("Загружаю оригинал с диска…");
    else if (online && original)
        c.status = QString::number(photo.width) + QStringLiteral(" × ") + QString::number(photo.height) +
                   QStringLiteral(" · ") + PhotoOrdering::dateLabel(photo.shotDate);
    else
        c.status = QStringLiteral("Оригинал недоступен — показана сохранённая миниатюра");
    c.unknownText = QStringLiteral("Без подтверждённого имени: ") + QString::number(model.unknownCount());
    c.zoomPercent = percent(scale);
    c.previousEnabled = model.canMove(-1);
    c.nextEnabled = model.canMove(1);
    c.zoomInEnabled = scale < PhotoZoom::maximum;
    // At scale 1 this and the fit button are both off; at 1.1 both are on.
    c.zoomOutEnabled = scale > 1;
    c.fitEnabled = scale != 1;
    // Unlike the metadata rule below, this one also refuses a photo that needs review.
    c.renameEnabled = online && original && !review && !busy;
    c.faceButtonText = drawing ? QStringLiteral("Отменить выделение") : QStringLiteral("Добавить лицо");
    c.faceButtonHelp = online ? QStringLiteral("Обвести лицо, которое программа не нашла")
                              : QStringLiteral("Добавить рамку по сохранённой миниатюре");
    // Any loaded picture will do, so a box can be drawn on the thumbnail with the disk offline.
    // Drawing is not tested, because the same button then cancels it.
    c.faceButtonEnabled = !review && !model.loadedImage().isNull() && !busy;
    c.ignoreUnknownEnabled = !busy && !drawing && model.unknownCount() > 0;
    c.metadataEnabled = online && original && !busy;
    c.revealEnabled = online && original;
    c.faceChipsEnabled = !busy && !drawing;
    c.inlineBarEnabled = !drawing;
    c.busyRowShown = busy;
    c.facesListed = !model.photoFaces().isEmpty();
    return c;
}
