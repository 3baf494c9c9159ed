/*
 * Supplies the factories and shared objects through which the viewer appears in the window.
 * install is run once the pane and the sheet host exist; the viewers themselves are built later,
 * when the pane or the host calls its factory. Both kinds start from the same services, and the
 * sheet adds its own way to close. The callbacks hold the window by reference, so it has to
 * outlive them.
 */
#include "mainwindow/ViewerHosting.h"

#include "details/FileMetadataView.h"
#include "files/RenamePhotoSheet.h"
#include "grid/PhotoViewerLists.h"
#include "grid/PhotosPane.h"
#include "mainwindow/SheetHost.h"
#include "platform/DesktopReduceMotion.h"
#include "store/Images.h"
#include "store/TimerSource.h"
#include "viewer/SlideshowWindowPresenter.h"
#include "window/MainWindowController.h"
#include "window/RevealFiles.h"

#include <QDialog>
#include <QLayout>

// dismiss is left unset here, because only the viewer in a sheet has a dialog to close.
PhotoPreviewServices ViewerHosting::services(MainWindowController &window)
{
    PhotoPreviewServices services;
    services.reveal = RevealFiles::oneReportingTo(window.store());
    services.renameEditor = [&window](const Photo &photo, QDialog &sheet) -> QWidget * {
        return new RenamePhotoSheet(window.store(), photo, sheet);
    };
    services.metadataEditor = [&window](const QString &photoID, QDialog &sheet) -> QWidget * {
        auto *view = new FileMetadataView(window.store(), photoID, sheet);
        // The view gets a pointer to the same run settings that the slideshow environment uses,
        // not a copy.
        view->setPlacesSettings(&window.view().runSettings());
        return view;
    };
    return services;
}

void ViewerHosting::install(MainWindowController &window, PhotosPane &pane, SheetHost &sheets)
{
    // The environment carries plain pointers to the images, timers and settings, so these must
    // live as long as the presenter.
    window.view().shares().slideshow = std::make_shared<SlideshowWindowPresenter>(SlideshowEnvironment{
        .images = &Images::shared(),
        .timers = &QtTimerSource::shared(),
        .clock = systemUptime(),
        .settings = &window.view().runSettings(),
        .reduceMotion = &DesktopReduceMotion::system,
    });
    pane.setViewerFactory([&window](const PhotoSelection &selection, const PhotosPane::ViewerHooks &hooks) {
        // The pane's hooks are handed on as the inline controls, so closing or changing the photo
        // is carried out by the pane.
        PhotoPreviewInline controls{
            .drawingFace = hooks.drawingFace,
            .setDrawingFace = hooks.setDrawingFace,
            .close = hooks.close,
            .showPhoto = hooks.showPhoto,
            .play = hooks.play,
        };
        auto *viewer = new PhotoPreviewView(window.store(),
                                            PhotoPreviewInputs{.originalPhoto = selection.photo,
                                                               .initialFaceID = selection.faceID,
                                                               .navigationPhotos = hooks.photos,
                                                               .inlineControls = std::move(controls)},
                                            services(window));
        // The flag is the window's: the inspector's "Добавить лицо" sets it without the viewer's help.
        QObject::connect(&window.view(), &ContentView::changed, viewer, [viewer](ContentView::Field field) {
            // The viewer is the connection's context object, so Qt drops the connection when the
            // viewer is destroyed and the captured pointer isn't used afterwards.
            if (field == ContentView::Field::drawingInlineFace)
                viewer->model().settle();
        });
        return viewer;
    });
    sheets.setContent(
        WindowSheets::Sheet::preview, [](MainWindowController &window, QDialog &sheet) -> QWidget * {
            // The dereference needs a preview to be set. SheetHost calls this factory only while
            // the sheet has an identity.
            const PhotoSelection selection = *window.view().preview();
            PhotoPreviewServices sheetServices = services(window);
            // Rejecting the dialog emits finished, and through it SheetHost clears the preview
            // field.
            sheetServices.dismiss = [&sheet] { sheet.reject(); };
            sheet.layout()->setContentsMargins(0, 0, 0, 0);
            // Its designed size where the screen has the room, else the room it has.
            sheet.resize(PhotoPreviewView::sheetSize);
            // The list is worked out once, as the sheet opens, and given to the viewer for moving
            // between photos.
            const QList<Photo> photos =
                PhotoViewerLists(window.view(), window.photos(), window.store()).previewPhotos();
            return new PhotoPreviewView(window.store(),
                                        PhotoPreviewInputs{.originalPhoto = selection.photo,
                                                           .initialFaceID = selection.faceID,
                                                           .navigationPhotos = photos},
                                        std::move(sheetServices), &sheet);
        });
}
