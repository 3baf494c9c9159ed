/*
 * Pairs six sheets of the main window with the functions that build their contents. Making the
 * list builds no widget: the sheet host calls a factory with the window and the dialog, and only
 * then is a draft or request read from the window's view. Where that value is absent, a default
 * one takes its place.
 */
#include "files/FileSheets.h"

#include "files/ArchivedRootsSheet.h"
#include "files/BatchMetadataView.h"
#include "files/CatalogPurgeSheet.h"
#include "files/DeletePhotosSheet.h"
#include "files/MissingFilesSheet.h"
#include "files/RenamePhotoSheet.h"
#include "window/MainWindowController.h"

namespace FileSheets {

QList<std::pair<WindowSheets::Sheet, Factory>> contents()
{
    using Sheet = WindowSheets::Sheet;
    // The lambdas capture nothing, so the list can be kept for any time. Their differing return
    // types convert to QWidget pointers through Factory.
    return {
        {Sheet::batchMetadata,
         [](MainWindowController &window, QDialog &sheet) {
             // This view gets its settings after construction, so it needs a variable where the
             // other factories return directly.
             auto *view = new BatchMetadataView(
                 window.store(), window.view().batchMetadataDraft().value_or(BatchMetadataDraft{}), sheet);
             view->setPlacesSettings(&window.view().runSettings());
             return view;
         }},
        {Sheet::deletePhotos,
         [](MainWindowController &window, QDialog &sheet) { return new DeletePhotosSheet(window, sheet); }},
        {Sheet::purge,
         [](MainWindowController &window, QDialog &sheet) {
             return new CatalogPurgeSheet(
                 window.store(), window.view().purgeRequest().value_or(CatalogPurgeRequest{}), sheet);
         }},
        {Sheet::renamePhoto,
         [](MainWindowController &window, QDialog &sheet) {
             return new RenamePhotoSheet(window.store(), window.view().renamePhoto().value_or(Photo{}),
                                         sheet);
         }},
        {Sheet::archivedRoots, [](MainWindowController &window,
                                  QDialog &sheet) { return new ArchivedRootsSheet(window.store(), sheet); }},
        {Sheet::missingFiles, [](MainWindowController &window,
                                 QDialog &sheet) { return new MissingFilesSheet(window.store(), sheet); }},
    };
}

} // namespace FileSheets
