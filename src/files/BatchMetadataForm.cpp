/*
 * Holds the rules that turn the batch editor's entries into one set of metadata changes. opened()
 * picks the starting modes, prefill() copies in a single photo's values, and save() reads the
 * modes to decide which entries are sent. Prefilled values alone change nothing: a date or place
 * left at keep is not written.
 */
#include "files/BatchMetadataForm.h"

#include "model/ShotDateText.h"

#include <cmath>

QString MetadataFieldModes::title(MetadataFieldMode mode)
{
    switch (mode) {
    case MetadataFieldMode::keep:
        return QStringLiteral("Не менять");
    case MetadataFieldMode::set:
        return QStringLiteral("Задать");
    case MetadataFieldMode::clear:
        return QStringLiteral("Очистить");
    }
    return {};
}

namespace {

bool finiteOrAbsent(const std::optional<double> &number)
{
    return !number || std::isfinite(*number);
}

} // namespace

BatchMetadataForm BatchMetadataForm::opened(const BatchMetadataDraft &draft)
{
    BatchMetadataForm form;
    if (!readsFile(draft))
        return form;
    if (draft.section == u"date")
        form.dateMode = MetadataFieldMode::set;
    else if (draft.section == u"location")
        form.locationMode = MetadataFieldMode::set;
    else if (draft.section == u"text")
        form.textEdits.descriptionMode = MetadataTextMode::add;
    return form;
}

// A refusal leaves `loaded` false, so a later call with the right photo's metadata can still fill
// the form. After that, calls return early and the user's entries are not overwritten.
bool BatchMetadataForm::prefill(const BatchMetadataDraft &draft, const std::optional<FileMetadata> &metadata)
{
    if (loaded || !readsFile(draft) || !metadata || metadata->photoID != draft.photos.first().id)
        return false;
    loaded = true;
    const QString shotDate = metadata->shotDate.value_or(QString());
    date = ShotDateText::date(shotDate);
    time = ShotDateText::time(shotDate);
    location = DerivedPlaceNames::shownPlace(*metadata).value_or(ShootingLocation());
    derivedNames = DerivedPlaceNames::of(*metadata);
    return true;
}

bool BatchMetadataForm::changed() const
{
    return dateMode != MetadataFieldMode::keep || locationMode != MetadataFieldMode::keep ||
           textEdits.changed();
}

BatchMetadataForm::Outcome BatchMetadataForm::save() const
{
    Outcome out;
    out.changes = textEdits.changes();
    if (dateMode == MetadataFieldMode::clear) {
        out.changes.shotDate = QString();
    } else if (dateMode == MetadataFieldMode::set) {
        if (date.trimmed().isEmpty()) {
            out.error = QStringLiteral("Введи дату или выбери «Очистить».");
            // Drops the text edits gathered above too, so an error never comes with a partial
            // change.
            out.changes = {};
            return out;
        }
        out.changes.shotDate = ShotDateText::value(date, time);
    }
    if (locationMode == MetadataFieldMode::clear) {
        // Carries no place values, just the order to replace the coordinates.
        out.changes.location = ShootingLocation{.replaceCoordinates = true};
    } else if (locationMode == MetadataFieldMode::set) {
        if (!finiteOrAbsent(location.latitude) || !finiteOrAbsent(location.longitude)) {
            out.error = QStringLiteral("Место съёмки не сохранено: его координаты не числа. "
                                       "Выбери место заново.");
            out.changes = {};
            return out;
        }
        // derivedNames is set by prefill() alone; without it, as with several photos, the entered
        // place goes out unchanged.
        out.changes.location = derivedNames ? derivedNames->written(location) : location;
    }
    return out;
}
