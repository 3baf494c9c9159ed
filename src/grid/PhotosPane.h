#pragma once

#include "model/PhotoSelection.h"

#include <QWidget>
#include <functional>

class CatalogErrorView;
class CatalogLoadFailure;
class ContentView;
class MainWindowController;
class PhotoGridController;
class PhotoGridView;
class PhotoKeyboard;
class PhotosSection;
class PhotosWelcomeView;
class QFrame;
class QLabel;
class QStackedLayout;
class QVBoxLayout;
class Store;

// The photos section of the centre column: the error view while the catalog could not be read, the
// welcome view while the catalog holds no photo, else the
// thumbnail grid (under the main window's heading), or the photo opened large in place of both. The
// viewer is plugged in by its owner; the pane only hosts it. It also holds the grid's key view,
// enabled while no photo is open in a viewer.
class PhotosPane : public QWidget
{
    Q_OBJECT
public:
    // What the inline viewer is given besides its photo.
    struct ViewerHooks
    {
        // The photos it steps through.
        QList<Photo> photos;
        std::function<void()> close;
        // Reports each photo the viewer steps to.
        std::function<void(const Photo &)> showPhoto;
        // Starts a slideshow of the viewer's photos from a photo.
        std::function<void(const Photo &)> play;
        // Face drawing, kept in the window's state.
        std::function<bool()> drawingFace;
        std::function<void(bool)> setDrawingFace;
    };
    // Builds the inline viewer for a photo.
    using ViewerFactory = std::function<QWidget *(const PhotoSelection &selection, const ViewerHooks &hooks)>;

    static constexpr int gridMinimumHeight = 160;
    static constexpr int searchHintWidth = 520;

    PhotosPane(MainWindowController &window, PhotoGridController &controller, QWidget *parent = nullptr);

    void setViewerFactory(ViewerFactory factory) { m_viewerFactory = std::move(factory); }

    PhotoGridView *grid() const { return m_grid; }
    // The pane's height that shows `rows` whole rows of plain cards of `cardSize` at the grid's top.
    int heightForRows(int rows, double cardSize) const;
    PhotosWelcomeView *welcome() const { return m_welcome; }
    CatalogErrorView *catalogError() const { return m_error; }
    PhotoKeyboard *keyboard() const { return m_keyboard; }
    // Over the grid while a search finds nothing: why.
    QLabel *searchHint() const { return m_searchHint; }
    QWidget *viewer() const { return m_viewer; }

    // A large picture of the photo with a close button, until the real viewer is plugged in.
    static QWidget *standInViewer(const PhotoSelection &selection, const ViewerHooks &hooks);

    // Only the page on show asks for room: the welcome view's height must not squeeze the heading
    // that stands over the grid.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

private:
    void refresh();

    ViewerHooks viewerHooks();

    ContentView &m_view;
    PhotosSection &m_section;
    Store &m_store;
    const CatalogLoadFailure &m_failure;
    PhotoGridController &m_controller;
    ViewerFactory m_viewerFactory;
    QStackedLayout *m_pages;
    PhotosWelcomeView *m_welcome;
    CatalogErrorView *m_error;
    QWidget *m_workspace;
    QVBoxLayout *m_workspaceColumn;
    QFrame *m_divider;
    PhotoGridView *m_grid;
    QLabel *m_searchHint;
    QWidget *m_viewer = nullptr;
    QString m_viewerIdentity;
    PhotoKeyboard *m_keyboard;
};
