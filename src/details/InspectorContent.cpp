/*
 * Works out, from the store's state and one photo id, the value the inspector column is drawn
 * from, without touching a widget. InspectorContent::of looks the photo up first and returns the
 * defaults when there is none, then takes the metadata only if it was read for that photo. The
 * texts, face rows and enabled states that follow come from these two, the catalog index and the
 * busy and drawing flags. inspectorFileDate reshapes the dates, and orDash fills those that are
 * absent.
 */
#include "details/InspectorContent.h"

#include "model/ByteCountText.h"
#include "model/CatalogIndex.h"
#include "model/JoinedTexts.h"

namespace {

// A path without a slash comes back whole.
QString lastComponent(const QString &path)
{
    return path.section(u'/', -1);
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("—") : text;
}

} // namespace

QString inspectorFileDate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    const qsizetype t = text->indexOf(u'T');
    const QStringView date = t < 0 ? QStringView(*text) : QStringView(*text).first(t);
    const QStringView time = t < 0 ? QStringView() : QStringView(*text).sliced(t + 1);
    // Only the length is checked: a date part that is not ten characters long sends the whole text
    // back unchanged.
    if (date.size() != 10)
        return *text;
    QStringList pieces;
    // "2024-05-06" splits into 2024, 05 and 06; prepending turns them round, so the join gives
    // 06.05.2024.
    for (QStringView piece : date.split(u'-', Qt::SkipEmptyParts))
        pieces.prepend(piece.toString());
    QString shown = pieces.join(u'.');
    // Eight characters hold the time to the second: of "10:11:12+03:00" the offset is cut off, not
    // applied.
    if (!time.isEmpty())
        shown += u' ' + time.first(std::min<qsizetype>(8, time.size())).toString();
    return shown;
}

InspectorContent InspectorContent::of(const Inputs &inputs)
{
    InspectorContent content;
    const Photo *photo = inputs.photoID ? inputs.index.photos.find(*inputs.photoID) : nullptr;
    if (!photo)
        return content;
    content.photo = *photo;
    if (inputs.storeMetadata && inputs.storeMetadata->photoID == *inputs.photoID)
        content.metadata = inputs.storeMetadata;
    const Root *root = inputs.index.roots.find(photo->root);
    // A root the index does not know counts as offline.
    content.folderOnline = root && root->online;
    const FileMetadata *metadata = content.metadata ? &*content.metadata : nullptr;

    content.fileName = lastComponent(photo->rel);
    content.sizeLine = joinedNonEmpty(
        {QString::number(photo->width) + QStringLiteral(" × ") + QString::number(photo->height),
         metadata && metadata->fileSize ? byteCountText(*metadata->fileSize) : QString()},
        QStringLiteral(" · "));
    if (metadata && metadata->cutShort.value_or(false))
        content.damage = QStringLiteral("Файл повреждён: он обрывается раньше конца изображения. Недостающая "
                                        "часть показана серым.");
    // The date from the reading goes first and the catalog's stands in for it, so this row can
    // have a date while the two file dates still show a dash.
    const std::optional<QString> shot = metadata && metadata->shotDate ? metadata->shotDate : photo->shotDate;
    content.dates = {
        {QStringLiteral("Создан"),
         orDash(inspectorFileDate(metadata ? metadata->fileCreated : std::nullopt))},
        {QStringLiteral("Изменён"),
         orDash(inspectorFileDate(metadata ? metadata->fileModified : std::nullopt))},
        {QStringLiteral("Снято"), orDash(inspectorFileDate(shot))},
    };
    content.revealEnabled = content.folderOnline;

    content.faces = InspectorFaces::rows(inputs.index.faceTables().photoFaces().value(photo->id).toList(),
                                         inputs.index.people);
    content.addFaceTitle =
        inputs.drawingFace ? QStringLiteral("Отменить выделение") : QStringLiteral("Добавить лицо");
    // While a face is being drawn the button cancels the drawing, so it stays enabled then even if
    // the store is busy.
    content.addFaceEnabled = inputs.drawingFace || (!inputs.busy && !photo->needsReview.value_or(false));
    const bool anyUnknown =
        std::any_of(content.faces.cbegin(), content.faces.cend(), [](const InspectorFaceRow &row) {
            return row.face.confirmed == 0 && row.face.ignored == 0;
        });
    content.ignoreUnknownEnabled = !inputs.busy && !inputs.drawingFace && anyUnknown;
    content.drawingHint = inputs.drawingFace;
    content.renameEnabled = !inputs.busy && !inputs.drawingFace;

    // A reading already in hand is shown even when the drive is offline or the store is busy;
    // without one, an offline drive is named before a running command.
    if (metadata)
        content.metadataState = MetadataState::shown;
    else if (!content.folderOnline)
        content.metadataState = MetadataState::driveOffline;
    else
        content.metadataState = inputs.busy ? MetadataState::reading : MetadataState::unavailable;
    // Without a revision there is nothing the editor could save against; the editor then waits for
    // the reading this button asks for.
    content.editEnabled = !inputs.busy && metadata && metadata->canEdit.value_or(false);
    content.editReadsFirst = !metadata || !metadata->revision;
    content.rereadEnabled = !inputs.busy && content.folderOnline;
    return content;
}
