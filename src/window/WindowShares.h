#pragma once

#include "model/PersonFaceListCache.h"
#include "model/PhotoListCache.h"

#include <QTimer>
#include <memory>

class PhotoGridScrollController;
class SlideshowPresenter;

// What the panes of one window share besides its state: the list caches, the slideshow, the grid's
// scroller and the inspector's delayed read. None is a fact of the window's state, so none announces
// a change when it is set or used.
struct WindowShares
{
    WindowShares() { inspectorReadTask.setSingleShot(true); }

    // Installed by the viewer; absent until then.
    std::shared_ptr<SlideshowPresenter> slideshow;
    // Installed by the grid on first use; one per window.
    std::shared_ptr<PhotoGridScrollController> gridScroller;
    PhotoListCache photoListCache;
    PersonFaceListCache personFaceListCache;
    // The inspector's pending delayed metadata request (single shot, restarted by each request).
    QTimer inspectorReadTask;
};
