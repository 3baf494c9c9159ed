/*
 * Ties each sheet of the main window to the view field that opens it. A fixed table gives every
 * sheet its field, window title and size. One switch reads the field and turns it into an identity
 * string, and another empties the same field on closing. Nothing is stored here besides the table,
 * so what is open depends on the ContentView alone. A new sheet needs an enumerator, a table row
 * and a case in both switches.
 */
#include "window/WindowSheets.h"

namespace {

using Sheet = WindowSheets::Sheet;
using Field = ContentView::Field;

// Works for any draft or record with a public `id` member, whether that is a QString or a type
// with its own toString().
template <typename T> std::optional<QString> itemID(const std::optional<T> &item)
{
    // Tested first because both branches below dereference the optional.
    if (!item)
        return std::nullopt;
    // Decided at compile time for each T, so the branch not taken need not compile for that type.
    if constexpr (requires { item->id.toString(); })
        return item->id.toString();
    else
        return QString(item->id);
}

// The text is constant, so a flag sheet's identity changes only between open and closed, whereas
// an item sheet's also changes with the item's id.
std::optional<QString> flag(bool shown)
{
    return shown ? std::optional<QString>(QStringLiteral("shown")) : std::nullopt;
}

} // namespace

const QList<WindowSheets::Description> &WindowSheets::all()
{
    // Rows must stay in the order of the Sheet enumerators, since describe() finds them by
    // position. A height of 0 means the sheet fixes only its width: renamePerson asks for 460 and
    // leaves the height open.
    static const QList<Description> sheets{
        {Sheet::batchMetadata, Field::batchMetadataDraft, QStringLiteral("Метаданные фотографий"), 720, 720},
        {Sheet::deletePhotos, Field::deletePhotosDraft, QStringLiteral("Удалить фотографии?"), 680, 470},
        {Sheet::places, Field::showPlaces, QStringLiteral("Место съёмки"), 800, 600},
        {Sheet::storage, Field::showStorage, QStringLiteral("Хранение и резервные копии"), 1030, 790},
        {Sheet::duplicates, Field::showDuplicates, QStringLiteral("Дубли"), 1080, 760},
        {Sheet::jointPeople, Field::showJointPeople, QStringLiteral("Совместные фото"), 640, 700},
        {Sheet::peopleAlbumEditor, Field::peopleAlbumDraft, QStringLiteral("Альбом людей"), 620, 0},
        {Sheet::albumEditor, Field::albumDraft, QStringLiteral("Альбом"), 570, 0},
        {Sheet::preview, Field::preview, QStringLiteral("Фотография"), 900, 700},
        {Sheet::renamePerson, Field::editPerson, QStringLiteral("Переименовать"), 460, 0},
        {Sheet::renamePhoto, Field::renamePhoto, QStringLiteral("Переименовать файл"), 520, 0},
        {Sheet::purge, Field::purgeRequest, QStringLiteral("Очистить записи"), 590, 0},
        {Sheet::folderGroupEditor, Field::groupDraft, QStringLiteral("Группа папок"), 620, 0},
        {Sheet::archivedRoots, Field::showArchivedRoots, QStringLiteral("Убранные папки"), 850, 0},
        {Sheet::missingFiles, Field::showMissingFiles, QStringLiteral("Связи с файлами"), 1000, 0},
        {Sheet::mergePeople, Field::showMergePeople, QStringLiteral("Объединить группы"), 650, 0},
    };
    // The list is a function-local static, built on the first call, so references to it and its
    // rows stay valid afterwards.
    return sheets;
}

const WindowSheets::Description &WindowSheets::describe(Sheet sheet)
{
    // The enumerator's number is the row index: purge is 11 and its row is the twelfth. A row out
    // of place would silently give another sheet's title and field.
    return all().at(int(sheet));
}

std::optional<QString> WindowSheets::identity(const ContentView &view, Sheet sheet)
{
    switch (sheet) {
    case Sheet::batchMetadata:
        return itemID(view.batchMetadataDraft());
    case Sheet::deletePhotos:
        return itemID(view.deletePhotosDraft());
    case Sheet::places:
        return flag(view.showPlaces());
    case Sheet::storage:
        return flag(view.showStorage());
    case Sheet::duplicates:
        return flag(view.showDuplicates());
    case Sheet::jointPeople:
        return flag(view.showJointPeople());
    case Sheet::peopleAlbumEditor:
        return itemID(view.peopleAlbumDraft());
    case Sheet::albumEditor:
        return itemID(view.albumDraft());
    case Sheet::preview:
        // Here the id is a method, not a data member, so itemID() does not fit and the empty case
        // is checked in place.
        return view.preview() ? std::optional<QString>(view.preview()->id()) : std::nullopt;
    case Sheet::renamePerson:
        return itemID(view.editPerson());
    case Sheet::renamePhoto:
        return itemID(view.renamePhoto());
    case Sheet::purge:
        return itemID(view.purgeRequest());
    case Sheet::folderGroupEditor:
        return itemID(view.groupDraft());
    case Sheet::archivedRoots:
        return flag(view.showArchivedRoots());
    case Sheet::missingFiles:
        return flag(view.showMissingFiles());
    case Sheet::mergePeople:
        return flag(view.showMergePeople());
    }
    // Reached only by a value outside the enumeration, which counts as closed. With no default
    // label, compilers can warn about an enumerator left out of the switch.
    return std::nullopt;
}

void WindowSheets::clear(ContentView &view, Sheet sheet)
{
    // Each case must reset the field that identity() reads for the same sheet, or the sheet would
    // still count as open after closing. Items become nullopt and flags false.
    switch (sheet) {
    case Sheet::batchMetadata:
        return view.setBatchMetadataDraft(std::nullopt);
    case Sheet::deletePhotos:
        return view.setDeletePhotosDraft(std::nullopt);
    case Sheet::places:
        return view.setShowPlaces(false);
    case Sheet::storage:
        return view.setShowStorage(false);
    case Sheet::duplicates:
        return view.setShowDuplicates(false);
    case Sheet::jointPeople:
        return view.setShowJointPeople(false);
    case Sheet::peopleAlbumEditor:
        return view.setPeopleAlbumDraft(std::nullopt);
    case Sheet::albumEditor:
        return view.setAlbumDraft(std::nullopt);
    case Sheet::preview:
        return view.setPreview(std::nullopt);
    case Sheet::renamePerson:
        return view.setEditPerson(std::nullopt);
    case Sheet::renamePhoto:
        return view.setRenamePhoto(std::nullopt);
    case Sheet::purge:
        return view.setPurgeRequest(std::nullopt);
    case Sheet::folderGroupEditor:
        return view.setGroupDraft(std::nullopt);
    case Sheet::archivedRoots:
        return view.setShowArchivedRoots(false);
    case Sheet::missingFiles:
        return view.setShowMissingFiles(false);
    case Sheet::mergePeople:
        return view.setShowMergePeople(false);
    }
}
