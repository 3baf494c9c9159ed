#pragma once

#include <QImage>

// What the loader has put in for the shown photo: the picture at screen size (the thumbnail, then the
// original), the detail picture while magnified, and what the file check found.
struct PreviewPictures
{
    QImage loaded = {};
    QImage detail = {};
    bool originalAvailable = false;
    bool loadingOriginal = false;

    // The picture the photo area draws.
    const QImage &shown() const { return detail.isNull() ? loaded : detail; }
};
