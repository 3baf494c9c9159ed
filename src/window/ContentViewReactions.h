#pragma once

#include "window/ReactionEngine.h"

#include <QObject>
#include <QStringList>

class ContentView;
class PeopleSection;
class PhotosSection;
class Store;

// What the main window does by itself, apart from drawing: the first appearance, the application's
// activation, the pause of automatic synchronisation while the rename-photo or merge-people sheet is
// open, the name field that follows the opened person, and the reactions that keep the window's
// state consistent when the catalog, the filters or the selection change. Reactions run after each
// mutation of the window state and after each new catalog, in the order below, never for the values
// the window started with.
class ContentViewReactions : public QObject
{
    Q_OBJECT
public:
    ContentViewReactions(ContentView &view, Store &store, PhotosSection &photos, PeopleSection &people,
                         QObject *parent = nullptr);

    // The window's content came on screen: starts the store once and brings the menu's photo ids
    // up to date.
    void appear();
    // The application became active: every folder's availability is checked again.
    void applicationBecameActive();
    // The viewer sheet has gone: the menu's photo ids are brought up to date, then a photo command
    // that waited for the sheet runs.
    void previewDismissed();

    // Runs the reactions whose watched value changed.
    void settle() { m_engine.settle(); }

    void selectedPersonChanged();
    void tabChanged();
    void peopleModeChanged(const QString &old, const QString &now);
    void shownPhotosChanged(const QStringList &shown);
    void forgetCheckedPhotosGone();
    void forgetSelectedRootGone();
    void closeViewersOfGonePhotos();
    // Asks for name proposals as soon as the store is idle when decisions made them stale.
    void requestSuggestionRefresh();
    void updateSyncPause();

private:
    void catalogChanged();
    // Whether the selected photo's folder is known and online.
    bool selectedPhotoFolderOnline() const;

    ContentView &m_view;
    Store &m_store;
    PhotosSection &m_photos;
    PeopleSection &m_people;
    ReactionEngine m_engine;
};
