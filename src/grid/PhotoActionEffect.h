#pragma once

#include "model/Photo.h"

#include <QList>
#include <QString>
#include <QStringList>

// What one photo command comes to, before anything is done: the main window's controller carries it
// out on the window's state and the store. Plain data, so the rules deciding it are tested alone.
struct PhotoActionEffect
{
    enum class Kind
    {
        copyPhotos,    // photos: copy the originals out (the store asks where)
        addToAlbum,    // ids: album editor draft without an album
        openInline,    // photos.first(): open in the inline viewer, selecting it
        openSheet,     // photos.first(): open in the viewer sheet (people section)
        rename,        // photos.first(): rename sheet
        revealFiles,   // paths: show in the file manager, selected, without checking they exist
        revealPhoto,   // photos.first(): show its file, or re-check a missing one
        photoCommand,  // command with ids through a selection file, then arguments
        batchMetadata, // photos with a section: batch metadata editor draft
        deletePhotos,  // photos: delete confirmation draft
    };

    Kind kind = Kind::openInline;
    QList<Photo> photos;
    QStringList ids;
    QStringList paths;
    QString command;
    QStringList arguments;
    QString section;
};
