/*
 * Derives a row's colours and spoken texts from its fields alone, keeping nothing between calls.
 */
#include "sidebar/SidebarRow.h"

#include "kit/ClassicPalette.h"
#include "kit/PendingNameBadge.h"

QColor SidebarRow::folderBlue()
{
    return ClassicPalette::fractions(0.19, 0.58, 0.84);
}

QColor SidebarRow::symbolColor(const SidebarRow &row, const ClassicPalette &palette)
{
    // Tested before the symbol, so a selected folder row takes the selection's text colour and not
    // the blue.
    if (row.active)
        return palette.selectionText();
    if (row.symbol == SidebarSymbol::folder || row.symbol == SidebarSymbol::folderPerson)
        return folderBlue();
    return palette.color(ClassicPalette::fractions(0.36, 0.37, 0.36), 0xC1B4A3);
}

QString SidebarRow::accessibleDescription(const SidebarRow &row)
{
    switch (row.kind) {
    case Kind::item: {
        QString description = QString::number(row.count);
        // A count of 12 with nothing pending is read as just "12"; the badge's text joins only
        // when there is a badge.
        if (row.pending > 0)
            description += QStringLiteral(", ") + PendingNameBadge::help(row.pending);
        return description;
    }
    case Kind::folder:
        return row.detail + QStringLiteral(", ") + row.help;
    case Kind::group:
        return QString::number(row.count);
    }
    // Reached only by a kind outside the enum, as each named kind returns above.
    return {};
}

QString SidebarRow::menuAccessibleName(const SidebarRow &row)
{
    return row.kind == Kind::folder ? QStringLiteral("Действия с папкой ") + row.title : QString();
}
