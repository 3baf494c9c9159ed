#pragma once

#include <QList>

// How the sidebar's expanded sections share the height the navigation rows leave them. Each shows as
// many of its rows as the others do, up to all of its own: a short section gives what it does not
// need to the longer ones, and where all are long no section is squeezed to a row while another shows
// several (rows are counted, not pixels: a folder's row is taller than a person's). A section that
// cannot show all of its rows shows whole ones, so its list never ends in the middle of a row.
namespace SidebarSectionShares {

struct Section
{
    // Header, buttons and margins: shown whatever the rows.
    int fixed = 0;
    // All the rows together, and how many there are.
    int rowsHeight = 0;
    int rowCount = 0;
};

// Each section's height, in order; together at most `available`, and none above what it needs.
QList<int> heights(const QList<Section> &sections, int available);

} // namespace SidebarSectionShares
