#pragma once

#include "model/Photo.h"

#include <QList>
#include <QString>
#include <optional>

class Store;

// Opens the full-screen slideshow window of the main window; one per window. The viewer supplies
// the real one; the window only asks it to show a list.
class SlideshowPresenter
{
public:
    virtual ~SlideshowPresenter() = default;
    // With an empty list nothing happens; otherwise any open slideshow closes and a new one starts
    // at the photo `start`.
    virtual void show(const QList<Photo> &photos, const std::optional<QString> &start, const QString &title,
                      Store &store) = 0;
};
