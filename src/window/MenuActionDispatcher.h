#pragma once

#include "window/KestrelaMenuAction.h"
#include "window/WindowServices.h"

#include <QList>
#include <QString>

class ContentView;
class PeopleSection;
class PhotosSection;
class Store;
struct Photo;

// Carries out the menu bar's commands in the main window ("Kestrela.MenuAction"). Photo commands act
// on the menu's photo ids as they are when the command arrives; while the viewer sheet is open the
// command waits in `pendingPhotoAction`, the sheet closes, and the command runs once it has gone.
class MenuActionDispatcher
{
public:
    MenuActionDispatcher(ContentView &view, Store &store, PhotosSection &photos, PeopleSection &people,
                         WindowServices services);

    void dispatch(KestrelaMenuAction action);
    // The folder panel of the restore commands; a chosen folder opens the restore confirmation.
    void chooseRestoreFolder();
    // The slideshow's photos: the shown photos in the Photos section, the opened person's in People.
    QList<Photo> slideshowPhotos() const;

    static bool isPhotoCommand(KestrelaMenuAction action);
    static inline const QString restorePanelTitle = QStringLiteral("Выбери папку резервной копии базы");
    static inline const QString restorePanelPrompt = QStringLiteral("Открыть");

private:
    void showPhotos();
    void startSlideshow();
    void photoCommand(KestrelaMenuAction action);

    ContentView &m_view;
    Store &m_store;
    PhotosSection &m_photos;
    PeopleSection &m_people;
    WindowServices m_services;
};
