/*
 * Pairs each sheet with a function that builds its content. The functions capture nothing and get
 * the window and the dialog as arguments, so the table can be made before any sheet is open.
 */
#include "sidebar/SidebarSheets.h"

#include "sidebar/AlbumEditor.h"
#include "sidebar/FolderGroupEditor.h"
#include "sidebar/JointPeoplePicker.h"
#include "sidebar/PeopleAlbumEditor.h"
#include "window/MainWindowController.h"

QList<std::pair<WindowSheets::Sheet, SidebarSheets::Factory>> SidebarSheets::contents()
{
    using Sheet = WindowSheets::Sheet;
    return {
        {Sheet::albumEditor,
         [](MainWindowController &window, QDialog &sheet) -> QWidget * {
             // The draft is read when the function runs, not when the table is made; if none is
             // set, the editor starts from a default-constructed draft.
             return new AlbumEditor(window.view().albumDraft().value_or(AlbumDraft()), window.store(), sheet);
         }},
        {Sheet::peopleAlbumEditor,
         [](MainWindowController &window, QDialog &sheet) -> QWidget * {
             return new PeopleAlbumEditor(window.view().peopleAlbumDraft().value_or(PeopleAlbumDraft()),
                                          window.store(), sheet);
         }},
        {Sheet::folderGroupEditor,
         [](MainWindowController &window, QDialog &sheet) -> QWidget * {
             return new FolderGroupEditor(window.view().groupDraft().value_or(FolderGroupDraft()),
                                          window.store(), sheet);
         }},
        {Sheet::jointPeople,
         [](MainWindowController &window, QDialog &sheet) -> QWidget * {
             // Takes the whole view state, where the editors above take a draft copied out of it.
             return new JointPeoplePicker(window.view(), window.store(), sheet);
         }},
    };
}
