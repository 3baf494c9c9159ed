#pragma once

#include "window/MainWindowController.h"

#include <QWidget>
#include <memory>

class FileOperations;
class HeadingPanel;
class PhotoGridController;
class PhotoInspector;
class PhotosPane;
class QSplitter;
class QVBoxLayout;
class SheetHost;
class SidebarNavigation;
class SidebarView;
class StatusBar;
class Store;
class TopBar;

// The main window's content: the top bar, the backup strip, the split view of sidebar, centre column
// and inspector, and the status bar, over the one window state. It receives the menu bar's commands
// and the application's activation, starts the store when first shown, and hosts the sheets.
class MainWindowContent : public QWidget
{
    Q_OBJECT
public:
    MainWindowContent(Store &store, SettingsSuite standardDefaults, SettingsSuite runDefaults,
                      WindowServices services, QWidget *parent = nullptr);
    ~MainWindowContent() override;

    // The desktop services of the running program: file dialogs, the desktop's URL handler, the
    // delegate's settings window and the help page among `resourcesFolder`.
    static WindowServices desktopServices(const QString &resourcesFolder, QWidget *const *dialogParent);

    MainWindowController &controller() { return *m_controller; }
    TopBar *topBar() const { return m_topBar; }
    HeadingPanel *heading() const { return m_heading; }
    StatusBar *statusBar() const { return m_statusBar; }
    SheetHost *sheets() const { return m_sheets; }
    QSplitter *splitter() const { return m_outer; }
    QSplitter *innerSplitter() const { return m_inner; }
    PhotoInspector *inspector() const { return m_inspector; }
    PhotosPane *photosPane() const { return m_photosPane; }
    SidebarView *sidebar() const { return m_sidebarView; }
    SidebarNavigation &sidebarNavigation() { return *m_sidebarNavigation; }

    static constexpr int sidebarMinimumWidth = 250;
    static constexpr int sidebarIdealWidth = 270;
    static constexpr int sidebarMaximumWidth = 340;
    static constexpr int centreMinimumWidth = 420;
    static constexpr int inspectorMinimumWidth = 270;
    static constexpr int inspectorIdealWidth = 310;
    static constexpr int inspectorMaximumWidth = 360;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The sidebar beside the centre column (heading over the photos or people), in their splitters.
    void addWorkspace(QVBoxLayout &column, Store &store);
    // The window state, the catalog and the application that the content follows.
    void followState(Store &store);
    void updateInspector();
    void updateCentre();
    void fitMinimumSizeToControls();

    // Made before the controller, whose services it completes.
    std::unique_ptr<FileOperations> m_files;
    std::unique_ptr<MainWindowController> m_controller;
    TopBar *m_topBar;
    QWidget *m_backupStrip;
    QSplitter *m_outer;
    QSplitter *m_inner;
    QWidget *m_sidebar;
    std::unique_ptr<SidebarNavigation> m_sidebarNavigation;
    SidebarView *m_sidebarView;
    QWidget *m_centre;
    HeadingPanel *m_heading;
    std::unique_ptr<PhotoGridController> m_photoGrid;
    PhotosPane *m_photosPane;
    // The people section's pane comes with its own work; until then an empty column.
    QWidget *m_peoplePane;
    PhotoInspector *m_inspector = nullptr;
    StatusBar *m_statusBar;
    SheetHost *m_sheets;
    bool m_appeared = false;
    bool m_followsScreen = false;
};
