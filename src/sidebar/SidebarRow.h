#pragma once

#include <QColor>
#include <QString>

class ClassicPalette;

// The symbols of the sidebar's rows, drawn by SidebarSymbols.
enum class SidebarSymbol
{
    photo,
    person,
    people,
    question,
    noSign,
    folder,
    folderPerson,
};

// One row of the sidebar as it is shown: what it names, its symbol, counts and highlight. The rows of
// a section are compared as a whole, so the view redraws only when something shown changed.
struct SidebarRow
{
    enum class Kind
    {
        // A navigation, album, people-album or person row: symbol, title, count, pending badge.
        item,
        // An added folder: symbol, name, availability line and its menu button.
        folder,
        // A folder group's header: chevron, symbol, name and the number of its folders.
        group,
    };

    Kind kind = Kind::item;
    // The navigation key, or the album, person, folder or group id.
    QString id;
    QString title;
    SidebarSymbol symbol = SidebarSymbol::photo;
    bool active = false;
    qint64 count = 0;
    qint64 pending = 0;
    // Folder rows: the availability line, the full path (the help text), whether the folder is
    // online and whether it is drawn inside its group.
    QString detail;
    QString help;
    bool online = true;
    bool indented = false;
    // Group headers.
    bool collapsed = false;

    friend bool operator==(const SidebarRow &, const SidebarRow &) = default;

    // The symbol's colour: the selection text on an active row, the fixed folder blue for folder
    // symbols, else the neutral grey of the scheme.
    static QColor symbolColor(const SidebarRow &row, const ClassicPalette &palette);
    static QColor folderBlue();

    // What a screen reader says for the row: its title, then what the row shows besides (count,
    // waiting faces, availability and path).
    static QString accessibleDescription(const SidebarRow &row);
    // The folder row's menu button; empty for other rows, which have none.
    static QString menuAccessibleName(const SidebarRow &row);
};
