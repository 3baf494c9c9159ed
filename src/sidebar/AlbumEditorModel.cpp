/*
 * Decides what the album editor may do and turns its state into one store command. The draft fixes
 * the mode, while name and destination change as the user edits. save() checks saveEnabled()
 * again, then resolves the target album and sends the command.
 */
#include "sidebar/AlbumEditorModel.h"

#include "store/BackendProtocol.h"
#include "store/Store.h"

// m_draft is declared before m_name and so is initialised first; the name is read from it because
// draft has been moved from.
AlbumEditorModel::AlbumEditorModel(AlbumDraft draft)
    : m_draft(std::move(draft)), m_name(m_draft.album ? m_draft.album->name : QString())
{
}

AlbumEditorModel::Mode AlbumEditorModel::mode() const
{
    // Photos take precedence: a draft with both photos and an album means addPhotos, not rename.
    if (!m_draft.photoIDs.isEmpty())
        return Mode::addPhotos;
    return m_draft.album ? Mode::rename : Mode::create;
}

QString AlbumEditorModel::title() const
{
    switch (mode()) {
    case Mode::addPhotos:
        return QStringLiteral("Добавить в альбом");
    case Mode::create:
        return QStringLiteral("Создать альбом");
    case Mode::rename:
        break;
    }
    return QStringLiteral("Переименовать альбом");
}

QString AlbumEditorModel::saveTitle() const
{
    return mode() == Mode::addPhotos ? QStringLiteral("Добавить") : QStringLiteral("Сохранить");
}

QList<Album> AlbumEditorModel::albums(const Catalog &catalog)
{
    return catalog.albums.value_or(QList<Album>());
}

void AlbumEditorModel::catalogChanged(const Catalog &catalog)
{
    m_destination.forgetUnlessIn(albums(catalog));
}

bool AlbumEditorModel::saveEnabled(const Store &store) const
{
    return m_destination.allowsSave(albums(store.data()), m_name, store.busy());
}

bool AlbumEditorModel::save(Store &store)
{
    if (!saveEnabled(store)) {
        // A destination that left the catalog would otherwise make a new, perhaps nameless, album.
        catalogChanged(store.data());
        return false;
    }
    // A draft without an album passes an empty id here.
    const auto [id, name] =
        m_destination.target(albums(store.data()), m_draft.album ? m_draft.album->id : QString(), m_name);
    store.runIDs(Command::saveAlbum, m_draft.photoIDs, {id, name});
    return true;
}
