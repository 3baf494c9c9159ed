#pragma once

#include "model/Photo.h"
#include "window/KestrelaMenuAction.h"
#include "window/PlacePhotoFilter.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class CatalogIndex;
class ContentView;
class Store;
struct Catalog;

// The members of the Photos section that the window's frame relies on: the shown photo list with
// its ids, the section's title, the inline viewer's closing, selecting photos and keeping the menu's
// photo ids and the inspector's metadata request current. The photo grid builds its views on these.
class PhotosSection
{
public:
    // Carries out a photo command of the menu on photo ids; supplied by the grid's photo actions.
    using PhotoActionPerformer = std::function<void(KestrelaMenuAction action, const QStringList &ids)>;

    PhotosSection(ContentView &view, Store &store);

    // The photos of the section in display order: the index's order for the sort settings, filtered
    // by search, folder, album, joint people, year and place.
    QList<Photo> shownPhotos() const;
    // Their ids; the same list object while the shown list is the same one.
    QStringList shownPhotoIDs() const;
    // What the year strip counts: the same filters without year and place.
    QList<Photo> yearSourcePhotos() const;
    struct YearFilter
    {
        QString search;
        std::optional<QString> root;
        QSet<QString> people;
        std::optional<QString> album;

        friend bool operator==(const YearFilter &, const YearFilter &) = default;
    };
    YearFilter yearFilter() const;
    // The same for given filters, from the catalog and its index alone (any thread).
    static QList<Photo> yearSourcePhotos(const Catalog &catalog, const CatalogIndex &index,
                                         const YearFilter &filter);
    // The selected album's name when it is in the catalog, else the selected folder's last path
    // component when it is, else "Все фотографии".
    QString photoTitle() const;

    // The grid takes the keyboard focus back.
    void closeInlinePreview() const;
    // Closes the inline preview whose photo has left the list (a search being typed, a changed
    // catalog): the focus stays where the user has it.
    void closeInlinePreviewOfGonePhoto() const;
    // The grid's keys (arrows, A, Escape) act only in the Photos section with no viewer open.
    bool gridKeysEnabled() const;
    void selectPhoto(const Photo &photo) const;
    // The photo a viewer opens or steps to becomes the current one, and in the Photos section the
    // only ticked photo and the anchor of the next Shift-click.
    void selectPreviewPhoto(const Photo &photo) const;
    // Opens the photo in the centre column's viewer, selected as above, with the face's box active.
    void openInlinePreview(const Photo &photo, const std::optional<QString> &faceID = std::nullopt) const;
    void selectAllPhotos() const;
    // Clears the ticks, the selected photo and the anchor and gives the grid its focus back.
    void clearPhotoSelection() const;
    // The photo ids the menu bar's photo commands act on.
    void updateMenuPhotos() const;
    // Asks, 0.15 s later, for the metadata preview of the current photo when the inspector is shown and
    // the photo's folder is online; a new request replaces one still waiting. Hiding the inspector
    // cancels a waiting request; a photo it cannot read clears the shown metadata at once.
    void readInspector() const;

    void setPhotoActionPerformer(PhotoActionPerformer performer) { m_performer = std::move(performer); }
    void performPhotoAction(KestrelaMenuAction action, const QStringList &ids) const;

    static constexpr int inspectorReadDelayMs = 150;
    static inline const QString allPhotosTitle = QStringLiteral("Все фотографии");

private:
    void closeInlinePreview(bool focusGrid) const;

    ContentView &m_view;
    Store &m_store;
    PhotoActionPerformer m_performer;
    mutable QList<Photo> m_idsSource;
    mutable QStringList m_ids;
    // The last place-filtered list and what it was made from.
    mutable QList<Photo> m_placeSource;
    mutable PlacePhotoFilter m_placeFilter;
    mutable std::optional<QList<Photo>> m_placeFiltered;
};
