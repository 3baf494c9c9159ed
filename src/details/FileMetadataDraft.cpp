/*
 * Holds the logic of the metadata editor apart from its widgets. load() fills the draft and its
 * originals from one reading, dirty() and changes() compare the two, and
 * FileMetadataSheetState::of() combines the draft with the store's state into what the sheet shows
 * and permits. Saving needs both dirty() and a non-empty changes(), since an edit can make the
 * draft differ without giving anything to write.
 */
#include "details/FileMetadataDraft.h"

#include "model/CanonicalText.h"
#include "model/PlainTextOrder.h"
#include "model/ShotDateText.h"

#include <algorithm>

bool FileMetadataDraft::load(const FileMetadata &metadata)
{
    if (!metadata.revision)
        return false;
    const QString shotDate = metadata.shotDate.value_or(QString());
    date = ShotDateText::date(shotDate);
    time = ShotDateText::time(shotDate);
    location = DerivedPlaceNames::shownPlace(metadata).value_or(ShootingLocation());
    originalLocation = location;
    derivedNames = DerivedPlaceNames::of(metadata);
    textEdits = MetadataTextEdits();
    originalDate = date;
    originalTime = time;
    return true;
}

bool FileMetadataDraft::dirty() const
{
    // The last test can make the draft dirty with the location untouched: accepting guessed place
    // names is a change in itself, because the file does not hold them as confirmed yet.
    return date != originalDate || time != originalTime || textEdits.changed() ||
           !(location == originalLocation) || (derivedNames && derivedNames->writtenAsConfirmed(location));
}

MetadataChanges FileMetadataDraft::changes() const
{
    MetadataChanges out = textEdits.changes();
    if (date != originalDate || time != originalTime) {
        const QString trimmedDate = date.trimmed();
        // An emptied field removes the date only when there was one to show: a date the field could
        // not show (a year and a month) must not go because the time was edited.
        if (trimmedDate.isEmpty()) {
            // With an original date of "2001" and an emptied field, an empty shotDate is sent and
            // removes the date. If the field was empty from the start and only a time was typed,
            // shotDate stays unset and the file keeps its date.
            if (!originalDate.isEmpty())
                out.shotDate = QString();
        } else {
            out.shotDate = ShotDateText::value(trimmedDate, time);
        }
    }
    // This condition has to match the location part of dirty(); otherwise a place edit could
    // enable saving and send nothing, or be sent unnoticed.
    if (!(location == originalLocation) || (derivedNames && derivedNames->writtenAsConfirmed(location)))
        out.location = derivedNames ? derivedNames->written(location) : location;
    return out;
}

bool FileMetadataSheetState::writable(const std::optional<FileMetadata> &metadata)
{
    return metadata && metadata->canEdit.value_or(false) && metadata->revision;
}

FileMetadataSheetState FileMetadataSheetState::of(const QString &photoID,
                                                  const std::optional<FileMetadata> &storeMetadata, bool busy,
                                                  bool syncing, const FileMetadataDraft &draft)
{
    FileMetadataSheetState state;
    // The store holds metadata for one photo at a time. A reading of another photo counts as none,
    // so its values never appear in this sheet.
    if (storeMetadata && storeMetadata->photoID == photoID)
        state.metadata = storeMetadata;
    state.rereadEnabled = !busy;
    state.closeEnabled = !busy;
    if (!state.metadata) {
        state.body = busy || syncing ? Body::reading : Body::failed;
        return state;
    }
    const FileMetadata &metadata = *state.metadata;
    state.body = Body::metadata;
    state.progressShown = busy;
    state.fileName = metadata.path.section(u'/', -1);
    const bool writable = FileMetadataSheetState::writable(state.metadata);
    state.editorsEnabled = writable && !busy;
    // A time typed beside an empty original date makes dirty() true but changes() empty, so both
    // are asked.
    state.saveEnabled =
        writable && !busy && draft.dirty() && draft.textEdits.ready() && !draft.changes().isEmpty();
    state.note =
        metadata.canEdit.value_or(false)
            ? QStringLiteral("Сохранение изменит метаданные самого файла. Резервная копия сохранится "
                             "отдельно в папке каталога программы; рядом с фото .jpg_original не появится.")
            : QStringLiteral("Редактирование этого формата пока недоступно или связь с оригиналом требует "
                             "проверки.");
    // Names from both lists are sorted by key, which puts equal keys side by side, and the loop
    // below keeps the first of each run. Keys b, a, b sort to a, b, b and come out as a, b.
    QList<std::pair<QString, QString>> keyed;
    for (const QList<QString> *list : {&metadata.names, &metadata.regionNames})
        for (const QString &name : *list)
            keyed.append({CanonicalText::key(name), name});
    std::sort(keyed.begin(), keyed.end(),
              [](const auto &a, const auto &b) { return PlainTextOrder::less(a.first, b.first); });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        if (i == 0 || keyed[i].first != keyed[i - 1].first)
            state.writtenNames.append(keyed[i].first);
    return state;
}
