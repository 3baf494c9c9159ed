/*
 * Puts the duplicate finder into the window's duplicates sheet. install() registers a builder that
 * sizes the dialog and creates the finder on the window's store. The builder takes its callbacks
 * from services(), which close that same sheet and build a photo viewer over the photos passed in.
 */
#include "mainwindow/DuplicatesHosting.h"

#include "mainwindow/SheetHost.h"
#include "mainwindow/ViewerHosting.h"
#include "store/Images.h"
#include "window/MainWindowController.h"
#include "window/RevealFiles.h"

#include <QDialog>
#include <QLayout>

DuplicateBrowserServices DuplicatesHosting::services(MainWindowController &window, QDialog &sheet)
{
    DuplicateBrowserServices services;
    // The callbacks hold the window and the sheet by reference, so both must outlive the last
    // call.
    services.dismiss = [&sheet] { sheet.reject(); };
    services.reveal = RevealFiles::oneReportingTo(window.store());
    services.images = &Images::shared();
    services.viewerSize = PhotoPreviewView::sheetSize;
    services.viewer = [&window](const PhotoSelection &selection, const QList<Photo> &photos,
                                std::function<void()> close, QWidget *parent) -> QWidget * {
        PhotoPreviewServices viewerServices = ViewerHosting::services(window);
        // Whatever ViewerHosting put here, the viewer closes through the function its caller
        // passed.
        viewerServices.dismiss = std::move(close);
        // The finder's viewer selects no face first.
        return new PhotoPreviewView(
            window.store(), PhotoPreviewInputs{.originalPhoto = selection.photo, .navigationPhotos = photos},
            std::move(viewerServices), parent);
    };
    return services;
}

void DuplicatesHosting::install(SheetHost &sheets)
{
    sheets.setContent(WindowSheets::Sheet::duplicates,
                      [](MainWindowController &window, QDialog &sheet) -> QWidget * {
                          // The sheet must already have a layout when the builder runs.
                          sheet.layout()->setContentsMargins(0, 0, 0, 0);
                          // Its designed size where the screen has the room, else the room it has.
                          sheet.resize(DuplicateBrowserView::sheetSize);
                          return new DuplicateBrowserView(window.store(), services(window, sheet), &sheet);
                      });
}
