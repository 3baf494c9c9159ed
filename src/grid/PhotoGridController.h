#pragma once

#include "grid/PhotoActionRules.h"
#include "grid/PhotoGridSelection.h"
#include "grid/PhotoGridView.h"
#include "kit/PhotoKeyboard.h"
#include "model/Photo.h"
#include "window/ContentView.h"
#include "window/KestrelaMenuAction.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class MainWindowController;
class PeopleSection;
class PhotoGridScrollController;
class PhotosSection;
class Store;
class TimerSource;

// What the photo actions ask of the desktop and of the file operations, as replaceable calls.
struct PhotoActionServices
{
    // Copies the originals out to a folder the user chooses (the file operations' copy); absent until
    // they exist, and then the command does nothing.
    std::function<void(const QList<Photo> &)> copyPhotos;
    // Shows files in the file manager, selected.
    std::function<void(const QStringList &paths)> revealFiles;
    std::function<bool(const QString &path)> fileExists;
};

// The photos pane's behaviour on the main window's state: the selecting members (click, check box,
// keys, rubber band with auto-scroll), opening a photo in the inline viewer, and the photo actions of
// the menu and of the cards. It keeps a grid view in step with the state and turns the grid's gestures
// into these members. Everything runs on the main thread.
class PhotoGridController : public QObject
{
    Q_OBJECT
public:
    static inline const QString revealStatus =
        QStringLiteral("Проверяю связь с исходной фотографией. Если диск отключён, подключи его.");

    PhotoGridController(MainWindowController &window, PhotoActionServices services, TimerSource &timers);
    ~PhotoGridController() override;

    // The grid to keep in step; one at a time.
    void attach(PhotoGridView *grid);

    // The main window's key view for the grid.
    PhotoKeyboardConfiguration keyboardConfiguration();
    bool keyboardEnabled() const;

    void clickPhoto(const Photo &photo, Qt::KeyboardModifiers modifiers);
    void checkPhoto(const Photo &photo, bool checked);
    void clearPhotoSelection();
    void selectAllPhotos();
    bool handleGridKey(int key, Qt::KeyboardModifiers modifiers);
    void movePhoto(int key);
    void beginOrUpdatePhotoRectangle(ViewPoint start, ViewPoint current, ViewPoint viewportPointer,
                                     Qt::KeyboardModifiers modifiers);
    void updatePhotoRectangle(ViewPoint point);
    void endPhotoRectangle();

    // A click on a card's thumbnail: with Shift or Ctrl a selecting click, else the photo opens inline.
    void thumbnailTap(const Photo &photo, Qt::KeyboardModifiers modifiers);
    void openInlinePreview(const Photo &photo, const std::optional<QString> &faceID = std::nullopt);
    void selectPreviewPhoto(const Photo &photo);
    // Face drawing in the inline viewer, opening the selected photo there first (from the people
    // section too, which then gives way to all photos).
    void toggleInlineFaceDrawing();
    // A slideshow of `photos` from `start`, titled after the section.
    void playSlideshow(const QList<Photo> &photos, const std::optional<QString> &start);

    void performPhotoAction(KestrelaMenuAction action, const QStringList &ids);
    void performContextItem(PhotoContextItem item, const Photo &photo);
    QList<PhotoContextMenuEntry> contextMenu(const Photo &photo) const;
    void reveal(const Photo &photo);
    void apply(const PhotoActionEffect &effect);

private:
    PhotoGridSelectionState selection() const;
    void store(const PhotoGridSelectionState &state);
    template <typename Action> void select(Action action);
    void refreshGrid();
    // A change of the field shows other photos, not the same ones anew.
    static bool choosesShownPhotos(ContentView::Field field);
    void gridLaidOut();
    // The frames of the attached grid's cards; none without a grid.
    PhotoCardFrames cardFrames() const;
    void gridDisappeared();

    ContentView &m_view;
    PhotosSection &m_section;
    PeopleSection &m_people;
    Store &m_store;
    PhotoActionServices m_services;
    std::shared_ptr<PhotoGridScrollController> m_scroller;
    QPointer<PhotoGridView> m_grid;
    // The user chose other photos to show since the grid last took its list: the new list starts where
    // the old one was scrolled to. Any other new list is the catalog's, which keeps the photos in view
    // in place.
    bool m_otherPhotosChosen = false;
};
