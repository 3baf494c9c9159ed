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
    // What every viewer of the window is given: the file manager, its rename and metadata sheets.
    static PhotoPreviewServices services(MainWindowController &window);
};
