#include "sidebar/SidebarRow.h"

#include "kit/ClassicPalette.h"

QColor SidebarRow::folderBlue()
{
    return ClassicPalette::fractions(0.19, 0.58, 0.84);
}

QColor SidebarRow::symbolColor(const SidebarRow &row, const ClassicPalette &palette)
{
    if (row.active)
        return palette.selectionText();
    if (row.symbol == SidebarSymbol::folder || row.symbol == SidebarSymbol::folderPerson)
        return folderBlue();
    return palette.color(ClassicPalette::fractions(0.36, 0.37, 0.36), 0xC1B4A3);
}
