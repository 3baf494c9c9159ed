/*
 * Builds the main window's widgets around one MainWindowController and keeps them matched to its
 * state. The constructor stacks the bars and the workspace, registers the sheets' content and then
 * starts listening. Changes of the view, the store's data or the catalog failure reach
 * updateCentre, which shows one of two panes; the view's inspector flag reaches updateInspector,
 * which makes or deletes that column. Font, screen and heading changes reach
 * fitMinimumSizeToControls instead. The store's start waits for the first show event, and the
 * destructor takes the widgets down before the controllers they use.
 */
#include "mainwindow/MainWindowContent.h"

#include "details/PhotoInspector.h"
#include "files/FileOperations.h"
#include "files/FileSheets.h"
#include "grid/PhotoGridController.h"
#include "grid/PhotosPane.h"
#include "kit/ClassicPalette.h"
#include "kit/FileDialogStorePanels.h"
#include "kit/WindowPlacement.h"
#include "mainwindow/DuplicatesHosting.h"
#include "mainwindow/HeadingPanel.h"
#include "mainwindow/SheetHost.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/TopBar.h"
#include "mainwindow/ViewerHosting.h"
#include "people/MergePeopleSheet.h"
#include "people/PeoplePane.h"
#include "people/RenamePersonSheet.h"
#include "places/ShootingPlacesView.h"
#include "sidebar/SidebarNavigation.h"
#include "sidebar/SidebarSheets.h"
#include "sidebar/SidebarView.h"
#include "storage/BackupProgressView.h"
#include "storage/StorageView.h"
#include "store/Store.h"
#include "store/TimerSource.h"
#include "viewer/FaceNameEditor.h"
#include "window/HelpPage.h"
#include "window/KestrelaNotifications.h"
#include "window/RevealFiles.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

// A column whose content comes with its own pane; until then it shows only its background.
QWidget *paneColumn(const QString &name, QWidget *parent)
{
    // A plain child widget does not paint its palette's Window colour by itself; without the
    // automatic fill the colours set by fill() would not show.
    auto *pane = new QWidget(parent);
    pane->setObjectName(name);
    pane->setAutoFillBackground(true);
    return pane;
}

// Changes the Window role alone in a copy of the widget's palette, so text and button colours stay
// as they were. The change event goes to that widget and its descendants, not to its parent, so
// changeEvent can call this without being entered again.
void fill(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace

// The folder chooser is read from `services` for the file operations before `services` is moved
// into the controller's; the order of the members in the class guarantees this. The message boxes
// ask for window() when they need it, because this widget may not be in its final window yet.
MainWindowContent::MainWindowContent(Store &store, SettingsSuite standardDefaults, SettingsSuite runDefaults,
                                     WindowServices services, QWidget *parent)
    : QWidget(parent),
      m_files(std::make_unique<FileOperations>(
          store, FileOperations::messageBoxes([this] { return window(); }, services.chooseFolder))),
      m_controller(std::make_unique<MainWindowController>(store, std::move(standardDefaults),
                                                          std::move(runDefaults),
                                                          m_files->withServices(std::move(services))))
{
    setObjectName(QStringLiteral("mainWindowContent"));
    setMinimumSize(ContentView::minimumWindowSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_topBar = new TopBar(*m_controller, this);
    column->addWidget(m_topBar);

    m_backupStrip = new BackupProgressView(store, this);
    column->addWidget(m_backupStrip);

    addWorkspace(*column, store);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);
    m_statusBar = new StatusBar(m_controller->view(), store, m_controller->services(), this);
    column->addWidget(m_statusBar);

    // Made after the workspace, since the viewer's hosting takes the photos pane by reference.
    // Each sheet is registered as a function that builds its content for a given dialog, so
    // nothing of a sheet is built here.
    m_sheets = new SheetHost(*m_controller, this);
    ViewerHosting::install(*m_controller, *m_photosPane, *m_sheets);
    DuplicatesHosting::install(*m_sheets);
    m_sheets->setContent(WindowSheets::Sheet::mergePeople, [](MainWindowController &window, QDialog &sheet) {
        return new MergePeopleSheet(window, sheet);
    });
    m_sheets->setContent(WindowSheets::Sheet::storage, [](MainWindowController &window, QDialog &sheet) {
        auto *view = new StorageView(window.store(), sheet);
        // The storage flag is cleared before the path is set, so whoever reacts to the path finds
        // the storage sheet already dismissed in the window state.
        view->setRestore([&window](const QString &path) {
            window.view().setShowStorage(false);
            window.view().setRestorePath(path);
        });
        return view;
    });
    m_sheets->setContent(WindowSheets::Sheet::places, [](MainWindowController &window, QDialog &sheet) {
        // The shown photos are asked for when the sheet is built, so the places match the grid of
        // that moment and not that of the window's start.
        return new ShootingPlacesView(
            window.store(), window.photos().shownPhotos(), window.view().runSettings(),
            [&window](const PlacePhotoFilter &filter) { window.commands().choosePlace(filter); }, sheet);
    });
    m_sheets->setContent(WindowSheets::Sheet::renamePerson, [](MainWindowController &window, QDialog &sheet) {
        return new RenamePersonSheet(window, sheet);
    });
    for (const auto &[sheet, content] : FileSheets::contents())
        m_sheets->setContent(sheet, content);
    for (const auto &[sheet, content] : SidebarSheets::contents())
        m_sheets->setContent(sheet, content);

    // By now every pane exists, which these three calls need. The inspector comes before the
    // colours, so one that is open from the start is coloured too; the null event stands for
    // "apply the palette now".
    followState(store);
    updateInspector();
    changeEvent(nullptr);
}

// Nests two splitters: the outer holds the sidebar and the inner one, the inner holds the centre
// column and, while shown, the inspector. The navigation and the grid controller are made before
// the views that take them by reference.
void MainWindowContent::addWorkspace(QVBoxLayout &column, Store &store)
{
    m_outer = new QSplitter(Qt::Horizontal, this);
    m_outer->setObjectName(QStringLiteral("workspaceSplitter"));
    m_outer->setChildrenCollapsible(false);
    m_sidebar = paneColumn(QStringLiteral("sidebar"), m_outer);
    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
    m_sidebar->setMaximumWidth(sidebarMaximumWidth);
    m_sidebarNavigation = std::make_unique<SidebarNavigation>(*m_controller);
    auto *sidebarColumn = new QVBoxLayout(m_sidebar);
    sidebarColumn->setContentsMargins(0, 0, 0, 0);
    m_sidebarView = new SidebarView(*m_controller, *m_sidebarNavigation, m_sidebar);
    sidebarColumn->addWidget(m_sidebarView);
    m_outer->addWidget(m_sidebar);
    m_inner = new QSplitter(Qt::Horizontal, m_outer);
    m_inner->setChildrenCollapsible(false);
    m_centre = paneColumn(QStringLiteral("centre"), m_inner);
    m_centre->setMinimumWidth(centreMinimumWidth);
    auto *centreColumn = new QVBoxLayout(m_centre);
    centreColumn->setContentsMargins(0, 0, 0, 0);
    centreColumn->setSpacing(0);
    m_heading = new HeadingPanel(*m_controller, m_centre);
    centreColumn->addWidget(m_heading);
    // Before the window is shown there is nothing to fit: showEvent does it then, with the
    // heading's height of that time.
    connect(m_heading, &HeadingPanel::neededHeightChanged, this, [this] {
        if (isVisible())
            fitMinimumSizeToControls();
    });
    PhotoActionServices photoServices;
    photoServices.revealFiles = RevealFiles::reportingTo(store);
    photoServices.fileExists = [](const QString &path) { return QFileInfo::exists(path); };
    photoServices.copyPhotos = [this](const QList<Photo> &photos) { m_files->copyPhotos(photos); };
    m_photoGrid = std::make_unique<PhotoGridController>(*m_controller, std::move(photoServices),
                                                        QtTimerSource::shared());
    // Both panes stretch in the same column, but updateCentre shows exactly one of them, which
    // then gets all the height the heading leaves.
    m_photosPane = new PhotosPane(*m_controller, *m_photoGrid, m_centre);
    centreColumn->addWidget(m_photosPane, 1);
    m_peoplePane = new PeoplePane(*m_controller, m_centre);
    centreColumn->addWidget(m_peoplePane, 1);
    // The heading leaves the grid two whole rows of cards of the usual size, however low the window.
    m_centre->installEventFilter(this);
    m_inner->addWidget(m_centre);
    m_outer->addWidget(m_inner);
    // When the window grows, the sidebar keeps its width and the inner splitter takes the gain.
    // The 1000 is only a weight, as the splitter scales the sizes to its real width.
    m_outer->setStretchFactor(0, 0);
    m_outer->setStretchFactor(1, 1);
    m_outer->setSizes({sidebarIdealWidth, 1000});
    column.addWidget(m_outer, 1);
}

void MainWindowContent::followState(Store &store)
{
    // The selection and the drawing state are passed on only while an inspector exists. Changes
    // made while it is closed are not lost, because updateInspector hands a new one both current
    // values.
    connect(&m_controller->view(), &ContentView::changed, this, [this](ContentView::Field field) {
        if (field == ContentView::Field::showInspector)
            updateInspector();
        else if (m_inspector && field == ContentView::Field::selectedPhotoID)
            m_inspector->setPhotoID(m_controller->view().selectedPhotoID());
        else if (m_inspector && field == ContentView::Field::drawingInlineFace)
            m_inspector->setDrawingFace(m_controller->view().drawingInlineFace());
    });
    connect(&m_controller->view(), &ContentView::mutated, this, &MainWindowContent::updateCentre);
    connect(&store, &Store::dataChanged, this, &MainWindowContent::updateCentre);
    connect(&m_controller->catalogFailure(), &CatalogLoadFailure::changed, this,
            &MainWindowContent::updateCentre);
    // The signals report later changes only, so the starting state is applied once by hand.
    updateCentre();
    connect(&KestrelaNotifications::instance(), &KestrelaNotifications::menuAction, this,
            [this](KestrelaMenuAction action) { m_controller->dispatcher().dispatch(action); });
    // An activation before the first show is ignored, so the store is not told of it before
    // showEvent has begun its start.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_appeared)
            m_controller->reactions().applicationBecameActive();
    });
}

MainWindowContent::~MainWindowContent()
{
    // The widgets read the controllers while they go.
    delete m_sheets;
    // Left to Qt, the child widgets would go in the base class's destructor, after the controllers
    // held by unique_ptr. Deleting them here, the sheets first, keeps those references valid; the
    // grid controller follows its pane, and the main controller goes after both.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    m_photoGrid.reset();
}

// `dialogParent` is the address of a pointer and is read each time a folder is asked for, so the
// window may be filled in after the services are made. The address must not be null and must stay
// valid as long as the services are used.
WindowServices MainWindowContent::desktopServices(const QString &resourcesFolder,
                                                  QWidget *const *dialogParent)
{
    WindowServices services;
    services.chooseFolder = [dialogParent](const QString &title, const QString &prompt) {
        FileDialogStorePanels panels([dialogParent]() -> QWidget * { return *dialogParent; });
        return panels.chooseFolder({title, prompt, QString()});
    };
    services.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    services.openSettings = [] { KestrelaNotifications::instance().postOpenSettings(); };
    services.helpPagePath = HelpPage::path(resourcesFolder);
    return services;
}

void MainWindowContent::updateCentre()
{
    // The heading stands over the welcome view, the grid and the people views; a photo opened large
    // and the catalog that could not be read take the whole column.
    const ContentView &view = m_controller->view();
    // With a failure message or an open preview, `photos` is true as well, so the photos pane has
    // the column alone. On a people tab an empty store still shows the photos pane, under the
    // heading; with one photo in the store the people pane replaces it.
    const bool wholeColumn = m_controller->catalogFailure().message() || view.inlinePreview();
    const bool photos =
        wholeColumn || m_controller->store().data().photos.isEmpty() || view.tab() == ContentView::photosTab;
    m_heading->setVisible(!wholeColumn);
    m_photosPane->setVisible(photos);
    m_peoplePane->setVisible(!photos);
}

// Makes or deletes the inspector so that its existence equals the view's flag. If they already
// agree nothing happens, so a repeated signal does not rebuild it; past that check, an existing
// inspector is one that must go.
void MainWindowContent::updateInspector()
{
    // The inspector column exists only while it is shown.
    if (m_controller->view().showInspector() == (m_inspector != nullptr))
        return;
    if (m_inspector) {
        delete m_inspector;
        m_inspector = nullptr;
        return;
    }
    // The actions keep a reference to the controller, which outlives the inspector because the
    // destructor deletes the widgets first.
    MainWindowController &window = *m_controller;
    PhotoInspectorActions actions;
    actions.close = [&window] { window.commands().closeInspector(); };
    actions.openPerson = [&window](const QString &personID) {
        window.commands().openPersonFromInspector(personID);
    };
    actions.openFace = [&window](const Face &face) { window.people().openFace(face); };
    actions.addFace = [this] { m_photoGrid->toggleInlineFaceDrawing(); };
    actions.reveal = RevealFiles::oneReportingTo(window.store());
    actions.faceNameEditor = [&window](const QString &faceID, const std::function<void()> &dismiss,
                                       QWidget *parent) -> QWidget * {
        // The editor is the connection's context too, so the copied `dismiss` is dropped together
        // with it.
        auto *editor = new FaceNameEditor(window.store(), faceID, parent);
        QObject::connect(editor, &FaceNameEditor::dismissed, editor, dismiss);
        return editor;
    };
    actions.placesSettings = &window.view().runSettings();
    m_inspector = new PhotoInspector(window.store(), std::move(actions), m_inner);
    m_inspector->setMinimumWidth(inspectorMinimumWidth);
    m_inspector->setMaximumWidth(inspectorMaximumWidth);
    m_inspector->setDrawingFace(window.view().drawingInlineFace());
    m_inspector->setPhotoID(window.view().selectedPhotoID());
    m_inner->addWidget(m_inspector);
    // Here the centre takes the gain when the window grows, and the inspector keeps its width.
    m_inner->setStretchFactor(0, 1);
    m_inner->setStretchFactor(1, 0);
    // A width of 1100 gives the centre 790 and the inspector 310. At 600 the centre asks for its
    // minimum of 420 instead of 290, and the splitter shares out what is missing.
    const int total = m_inner->width() > 0 ? m_inner->width() : 1000;
    m_inner->setSizes({qMax(centreMinimumWidth, total - inspectorIdealWidth), inspectorIdealWidth});
}

void MainWindowContent::fitMinimumSizeToControls()
{
    // The designed minimum size holds unless the window's font makes the top bar or the heading's
    // rows wider, or the heading's wrapped rows taller; then the window and the centre column may not
    // become smaller than their controls, which would be drawn over each other or cut. The sidebar
    // and the inspector give way first.
    m_centre->setMinimumWidth(std::max(centreMinimumWidth, m_heading->minimumSizeHint().width()));
    if (!layout())
        return;
    // The column may hold a cached minimum from before the centre's new width, so it must be made
    // to measure again.
    layout()->invalidate();
    // However tall the heading is now, a lower window makes it collapse controls into its menu; the
    // filters it keeps in sight besides, and the strip of a backup or restore while it runs, take
    // their room from the grid rather than raising the window, which would stay raised. The strip
    // counts as the column counts it: a strip shown a moment ago has not been given its height yet.
    const QLayoutItem *strip = layout()->itemAt(layout()->indexOf(m_backupStrip));
    const int stripHeight = strip && !strip->isEmpty() ? strip->minimumSize().height() : 0;
    // If the column needs 700, the heading now takes 180 but can shrink to 100, and the strip
    // takes 40, the window's minimum is 700 - (80 + 40) = 580.
    const QSize needed =
        layout()->minimumSize() -
        QSize(0, std::max(0, m_heading->minimumHeight() - m_heading->leastHeight()) + stripHeight);
    // Nor does the window grow below its screen's foot: on a screen lower than all that, the grid gives
    // up its room instead. (Its width keeps the controls apart; a long name is cut, never widening it.)
    setMinimumSize(std::max(ContentView::minimumWindowSize.width(), needed.width()),
                   std::min(std::max(ContentView::minimumWindowSize.height(), needed.height()),
                            WindowPlacement::room(*this).height()));
}

// Gives the heading what two rows of cards leave of the centre column: of 800 with rows of 420 it
// may use 380. Both panes are read here, so the filter is installed only after they are made. The
// event still goes on to the column.
bool MainWindowContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_centre && event->type() == QEvent::Resize)
        m_heading->setHeightBudget(m_centre->height() -
                                   m_photosPane->heightForRows(2, ContentView::defaultCardSize));
    return QWidget::eventFilter(watched, event);
}

void MainWindowContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The room the window has is its screen's: moved to another, the minimum is fitted to that one.
    if (QWindow *handle = window()->windowHandle(); handle && !m_followsScreen) {
        // Set once the connection is made, so showing the window again does not add a second one.
        // Without a native window yet, the next show tries again.
        m_followsScreen = true;
        connect(handle, &QWindow::screenChanged, this, [this] {
            if (isVisible())
                fitMinimumSizeToControls();
        });
    }
    fitMinimumSizeToControls();
    m_controller->view().setScheme(ClassicPalette::isDark(palette()) ? ContentView::ColorScheme::dark
                                                                     : ContentView::ColorScheme::light);
    if (!m_appeared) {
        // Set before the call, so a show event that arrives while appear() runs does not start it
        // twice.
        m_appeared = true;
        m_controller->reactions().appear();
    }
}

// A null event or a palette change recolours the columns and updates the scheme. A font change
// only fits the minimum size, and other events go no further than the base class.
void MainWindowContent::changeEvent(QEvent *event)
{
    if (event)
        QWidget::changeEvent(event);
    if (event && event->type() == QEvent::FontChange && isVisible())
        fitMinimumSizeToControls();
    if (event && event->type() != QEvent::PaletteChange)
        return;
    const ClassicPalette palette = ClassicPalette::of(*this);
    fill(m_sidebar, palette.sidebar());
    fill(m_centre, palette.content());
    if (m_inspector)
        fill(m_inspector, palette.inspector());
    m_controller->view().setScheme(palette.dark() ? ContentView::ColorScheme::dark
                                                  : ContentView::ColorScheme::light);
}
