#pragma once

#include "viewer/PhotoPreviewView.h"

class MainWindowController;
class PhotosPane;
class SheetHost;

// Plugs the photo viewer into the window: the inline viewer of the photos pane, the viewer sheet and the
// window's slideshow presenter.
class ViewerHosting
{
public:
    static void install(MainWindowController &window, PhotosPane &pane, SheetHost &sheets);
    // What every viewer of the window gets, wherever it is shown: the file manager, the rename sheet
    // and the metadata editor. A viewer shown as a sheet adds its own `dismiss`.
    static PhotoPreviewServices services(MainWindowController &window);
};
