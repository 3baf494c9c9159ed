#pragma once

#include "window/ContentView.h"

#include <QList>
#include <QString>
#include <optional>

// The sixteen sheets of the main window, in the order the window declares them. Each is shown while
// its field holds a value (an item: its id is the sheet's identity, so a new id replaces the sheet) or
// is true (a flag); closing the sheet clears the field.
class WindowSheets
{
public:
    enum class Sheet
    {
        batchMetadata,
        deletePhotos,
        places,
        storage,
        duplicates,
        jointPeople,
        peopleAlbumEditor,
        albumEditor,
        preview,
        renamePerson,
        renamePhoto,
        purge,
        folderGroupEditor,
        archivedRoots,
        missingFiles,
        mergePeople,
    };

    struct Description
    {
        Sheet sheet;
        ContentView::Field field;
        // Window title and the width (and, when fixed, the height) the content asks for.
        QString title;
        int width = 0;
        int height = 0;
    };

    static const QList<Description> &all();
    static const Description &describe(Sheet sheet);

    // The identity of the sheet's present value: the item's id, "shown" for a true flag, none while
    // the sheet is closed.
    static std::optional<QString> identity(const ContentView &view, Sheet sheet);
    // Closing the sheet by any means clears its field.
    static void clear(ContentView &view, Sheet sheet);
};
