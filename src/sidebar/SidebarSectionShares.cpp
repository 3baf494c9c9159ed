#include "sidebar/SidebarSectionShares.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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
    if (high < 1 || high >= mostRows) {
        for (const Section &section : sections)
            shares.append(int(std::floor(heightShowing(section, high))));
        return shares;
    }
    // Whole rows, so no list ends in the middle of one: each shows the whole rows all can, and what
    // that leaves gives one row more to the sections whose row fits in it, the shortest rows first.
    const double rows = std::floor(high);
    double left = available - total(sections, rows);
    QList<double> shown(sections.size(), rows);
    QList<qsizetype> order(sections.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return double(sections[a].rowsHeight) / std::max(1, sections[a].rowCount) <
               double(sections[b].rowsHeight) / std::max(1, sections[b].rowCount);
    });
    for (const qsizetype i : order) {
        const Section &section = sections[i];
        if (section.rowCount <= rows)
            continue;
        const double row = double(section.rowsHeight) / section.rowCount;
        if (row <= left) {
            shown[i] = rows + 1;
            left -= row;
        }
    }
    for (qsizetype i = 0; i < sections.size(); ++i)
        shares.append(int(std::floor(heightShowing(sections[i], shown[i]))));
    return shares;
}

} // namespace SidebarSectionShares
