#pragma once

#include "kit/GearMenuEntry.h"
#include "window/PlacePhotoFilter.h"
#include "window/WindowServices.h"

#include <QList>

class ContentView;
class MenuActionDispatcher;
class PeopleSection;
class PhotosSection;
class Store;

// What the fixed controls of the main window do: the top bar with the archive search and the gear
// menu, and the buttons of the heading panel. Every action is a change of the window state or a call
// into the store; the widgets only forward to these.
class WindowCommands
{
public:
    WindowCommands(ContentView &view, Store &store, PhotosSection &photos, PeopleSection &people,
                   MenuActionDispatcher &dispatcher, WindowServices services);

    // The top bar and its gear menu.
    void addFolders();
    void showPhotosSection();
    void showPeopleSection();
    // Return in the archive search field.
    void submitSearch();
    void clearSearch();
    void toggleInspector();
    // "Добавить папки" and the whole gear menu wait while the store is busy.
    bool addFoldersEnabled() const;
    QList<GearMenuEntry> gearEntries();
    // Opens the catalog's folder, only when the backend named an existing folder.
    void openCatalogFolder();
    void openHelp();

    // The heading panel's buttons.
    void showMergePeople();
    void confirmOpenedGroup();
    void showJointPeople();
    void toggleYears();
    void showPlaces();
    void showDuplicates();
    void resetPlace();
    void resetJointPeople();
    void resetYear();
    void selectAll();
    void clearSelection();
    void addCheckedToAlbum();
    void removeCheckedFromAlbum();
    void jumpToPendingFaces();
    void showSuggestions();
    void checkChanges();
    void showMissingFiles();

    // What sheets and the inspector report back.
    // A place chosen on the places map filters the whole archive: every other filter, the search,
    // the ticks and the current photo go.
    void choosePlace(const PlacePhotoFilter &filter);
    // The merge sheet merged groups into `personID`: that person opens in the People section.
    void mergeSaved(const QString &personID);
    void closeInspector();
    void openPersonFromInspector(const QString &personID);

private:
    ContentView &m_view;
    Store &m_store;
    PhotosSection &m_photos;
    PeopleSection &m_people;
    MenuActionDispatcher &m_dispatcher;
    WindowServices m_services;
};
