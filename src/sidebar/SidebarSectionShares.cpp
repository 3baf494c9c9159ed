#include "sidebar/SidebarSectionShares.h"

#include <algorithm>
#include <cmath>

namespace SidebarSectionShares {

namespace {

// A section's height when it shows `rows` of its rows (a part of one included).
double heightShowing(const Section &section, double rows)
{
    if (section.rowCount <= 0)
        return section.fixed + section.rowsHeight;
    const double perRow = double(section.rowsHeight) / section.rowCount;
    return section.fixed + std::min(double(section.rowsHeight), rows * perRow);
}

double total(const QList<Section> &sections, double rows)
{
    double sum = 0;
    for (const Section &section : sections)
        sum += heightShowing(section, rows);
    return sum;
}

} // namespace

QList<int> heights(const QList<Section> &sections, int available)
{
    QList<int> shares;
    double fixed = 0;
    int mostRows = 0;
    for (const Section &section : sections) {
        fixed += section.fixed;
        mostRows = std::max(mostRows, section.rowCount);
    }
    if (fixed >= available) {
        // Not even the headers fit: each keeps its part of what there is.
        for (const Section &section : sections)
            shares.append(fixed > 0 ? int(std::floor(section.fixed * std::max(available, 0) / fixed)) : 0);
        return shares;
    }
    // The number of rows every section shows (where it has them), found by halving.
    double low = 0, high = mostRows;
    if (total(sections, high) > available) {
        for (int step = 0; step < 40; ++step) {
            const double middle = (low + high) / 2;
            (total(sections, middle) > available ? high : low) = middle;
        }
        high = low;
    }
    for (const Section &section : sections)
        shares.append(int(std::floor(heightShowing(section, high))));
    return shares;
}

} // namespace SidebarSectionShares
