/*
 * Stacks its pages in one layout and shows one at a time. Changes in the view, the store and the
 * load failure all lead to refresh, which rebuilds the viewer if another photo or face is open,
 * picks the page, sets the search hint and then brings the keyboard up to date. The state is read
 * afresh on each call; the pane itself remembers only the viewer and the identity it was built
 * for.
 */
#include "grid/PhotosPane.h"

#include "grid/CatalogErrorView.h"
#include "grid/EmptySearchHint.h"
#include "grid/PhotoCardGeometry.h"
#include "grid/PhotoGridController.h"
#include "grid/PhotoGridLayout.h"
#include "grid/PhotoGridView.h"
#include "grid/PhotoViewerLists.h"
#include "grid/PhotosWelcomeView.h"
#include "kit/PhotoKeyboard.h"
#include "kit/Thumb.h"
#include "store/Store.h"
#include "window/ContentView.h"
#include "window/MainWindowController.h"
#include "window/PhotosSection.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

// Members are initialised in the order the class declares them, and some depend on earlier ones:
// the column, divider and grid need m_workspace, and the search hint needs the grid's viewport.
// Keep that order when adding or moving fields.
PhotosPane::PhotosPane(MainWindowController &window, PhotoGridController &controller, QWidget *parent)
    : QWidget(parent), m_view(window.view()), m_section(window.photos()), m_store(window.store()),
      m_failure(window.catalogFailure()), m_controller(controller), m_viewerFactory(standInViewer),
      m_pages(new QStackedLayout(this)), m_welcome(new PhotosWelcomeView(m_store, this)),
      m_error(new CatalogErrorView(this)), m_workspace(new QWidget(this)),
      m_workspaceColumn(new QVBoxLayout(m_workspace)), m_divider(new QFrame(m_workspace)),
      m_grid(new PhotoGridView(m_workspace)), m_searchHint(new QLabel(m_grid->viewport())),
      m_keyboard(new PhotoKeyboard(this))
{
    m_workspaceColumn->setContentsMargins(0, 0, 0, 0);
    m_workspaceColumn->setSpacing(0);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Plain);
    // A hairline like the window's other dividers, not a text-coloured rule.
    m_divider->setForegroundRole(QPalette::Mid);
    m_workspaceColumn->addWidget(m_divider);
    // However tall the heading above, a row of the smallest cards stays in view.
    m_grid->setMinimumHeight(gridMinimumHeight);
    m_workspaceColumn->addWidget(m_grid, 1);
    m_searchHint->setTextFormat(Qt::PlainText);
    m_searchHint->setWordWrap(true);
    m_searchHint->setAlignment(Qt::AlignCenter);
    m_searchHint->setForegroundRole(QPalette::PlaceholderText);
    // Clicks on the hint's text go through to the grid's viewport below it.
    m_searchHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_searchHint->setMaximumWidth(searchHintWidth);
    m_searchHint->hide();
    // A layout on the viewport itself keeps the hint centred when the grid is resized.
    auto *hintArea = new QVBoxLayout(m_grid->viewport());
    hintArea->setContentsMargins(24, 24, 24, 24);
    hintArea->addWidget(m_searchHint, 0, Qt::AlignCenter);
    m_pages->addWidget(m_welcome);
    m_pages->addWidget(m_workspace);
    m_pages->addWidget(m_error);

    m_controller.attach(m_grid);
    connect(&m_view, &ContentView::mutated, this, &PhotosPane::refresh);
    connect(&m_store, &Store::dataChanged, this, &PhotosPane::refresh);
    connect(&m_failure, &CatalogLoadFailure::changed, this, &PhotosPane::refresh);
    // The signals report only later changes, so the first page has to be chosen by hand.
    refresh();
}

int PhotosPane::heightForRows(int rows, double cardSize) const
{
    // Only the top padding is counted, and there is one gap fewer than rows: three rows take one
    // padding, three card heights and two gaps. Rounding up keeps a fraction of a pixel from
    // cutting the last row, so 500.2 becomes 501.
    const double cards = PhotoGridLayout::padding + rows * PhotoCardGeometry::cardHeight(cardSize, false) +
                         (rows - 1) * PhotoGridLayout::rowSpacing;
    return m_divider->sizeHint().height() + 2 * m_grid->frameWidth() + int(std::ceil(cards));
}

PhotosPane::ViewerHooks PhotosPane::viewerHooks()
{
    ViewerHooks hooks;
    // The list is taken once, when the viewer is built. Later refreshes for the same photo and
    // face do not replace it.
    hooks.photos = PhotoViewerLists(m_view, m_section, m_store).inlineViewerPhotos();
    hooks.close = [this] { m_section.closeInlinePreview(); };
    hooks.showPhoto = [this](const Photo &photo) { m_controller.selectPreviewPhoto(photo); };
    // The slideshow hook carries its own copy of the list, so it works after this hooks object is
    // gone and plays the same photos the viewer was given.
    hooks.play = [this, photos = hooks.photos](const Photo &photo) {
        m_controller.playSlideshow(photos, photo.id);
    };
    hooks.drawingFace = [this] { return m_view.drawingInlineFace(); };
    hooks.setDrawingFace = [this](bool drawing) { m_view.setDrawingInlineFace(drawing); };
    return hooks;
}

QWidget *PhotosPane::standInViewer(const PhotoSelection &selection, const ViewerHooks &hooks)
{
    // Made without a parent; the pane's stacked layout adopts it when refresh adds it as a page.
    auto *viewer = new QWidget;
    auto *column = new QVBoxLayout(viewer);
    auto *bar = new QHBoxLayout;
    auto *closeButton = new QPushButton(QStringLiteral("Закрыть"), viewer);
    // Copies the function out, because the hooks are a temporary in refresh and are gone by the
    // time the button is clicked.
    QObject::connect(closeButton, &QPushButton::clicked, viewer, [close = hooks.close] { close(); });
    bar->addWidget(closeButton);
    bar->addStretch();
    column->addLayout(bar);
    column->addWidget(new Thumb(selection.photo.path, false, viewer), 1);
    return viewer;
}

QSize PhotosPane::minimumSizeHint() const
{
    const QWidget *page = m_pages->currentWidget();
    // A page can have an explicit minimum larger than its layout's hint, so the larger value
    // counts for width and height separately.
    return page ? page->minimumSizeHint().expandedTo(page->minimumSize()) : QWidget::minimumSizeHint();
}

QSize PhotosPane::sizeHint() const
{
    const QWidget *page = m_pages->currentWidget();
    return page ? page->sizeHint() : QWidget::sizeHint();
}

void PhotosPane::refresh()
{
    const bool empty = m_store.data().photos.isEmpty();
    const auto &open = m_view.inlinePreview();
    // Photo "p1" with face "f2" gives "p1:f2", and without a face "p1:". The colon keeps an open
    // photo different from the empty string that means nothing is open.
    const QString identity = open ? open->photo.id + u':' + open->faceID.value_or(QString()) : QString();
    bool viewerHadFocus = false;
    if (identity != m_viewerIdentity) {
        // Another photo or face builds a new viewer.
        if (m_viewer) {
            // Asked before the viewer leaves the layout, since removing it can move the focus.
            // With no focus widget at all the answer is false.
            viewerHadFocus = m_viewer->isAncestorOf(QApplication::focusWidget());
            m_pages->removeWidget(m_viewer);
            // The refresh may have been set off by a click inside this viewer, so it is deleted
            // only once control is back in the event loop.
            m_viewer->deleteLater();
            m_viewer = nullptr;
        }
        m_viewerIdentity = identity;
        // With an empty factory no viewer is made and the grid stays on show. As the identity is
        // already stored, a factory set later takes effect only when another photo or face is
        // opened.
        if (open && m_viewerFactory) {
            m_viewer = m_viewerFactory(*open, viewerHooks());
            m_pages->addWidget(m_viewer);
        }
    }
    // The first match wins. A load failure or an empty catalog covers an open viewer without
    // destroying it, so it comes back once the cause is gone.
    if (const auto &failure = m_failure.message()) {
        m_error->setMessage(*failure);
        m_pages->setCurrentWidget(m_error);
    } else if (empty) {
        m_pages->setCurrentWidget(m_welcome);
    } else if (m_viewer) {
        m_pages->setCurrentWidget(m_viewer);
    } else {
        m_pages->setCurrentWidget(m_workspace);
    }
    // A search of spaces alone counts as no search, and no hint is worked out while another page
    // covers the grid.
    const bool searching = m_pages->currentWidget() == m_workspace && !m_view.search().trimmed().isEmpty();
    std::optional<QString> hint;
    if (searching) {
        EmptySearchHint::Search search{.text = m_view.search(), .shownCount = m_section.shownPhotos().size()};
        if (search.shownCount == 0) {
            search.year = m_view.selectedYear();
            search.yearStripShown = m_view.showYears();
            if (const auto &place = m_view.placeFilter())
                search.place = place->title;
            // The wider count matters only when a year or place narrows the search. If the grid
            // shows 0 photos for a chosen year and the year source has 7, the hint is given 7.
            if (search.year || search.place)
                search.foundWithoutYearAndPlace = m_section.yearSourcePhotos().size();
        }
        hint = EmptySearchHint::text(search, m_store.data().photos);
    }
    m_searchHint->setText(hint.value_or(QString()));
    m_searchHint->setVisible(hint.has_value());
    // The size hints follow the current page, so the parent layout has to ask for them again after
    // a change of page.
    updateGeometry();
    // Comes before the focus is handed over below, because a key view that is still disabled would
    // not accept it.
    m_keyboard->update(m_controller.keyboardConfiguration(), m_view.gridFocusToken());
    // A viewer that goes with the keyboard focus hands it to the grid, not to whatever follows it in
    // the window's order.
    if (viewerHadFocus && !m_viewer && m_pages->currentWidget() == m_workspace && m_keyboard->keyView())
        m_keyboard->keyView()->setFocus(Qt::OtherFocusReason);
}
