#pragma once
// Test helper: a grid as one line of text, for readable comparisons.

#include "proptables/zelproperty.h"

#include <string>

// "rows x cols: a|b / c|d" of a grid.
inline std::string dump(const TZelInternalList &grid)
{
    std::string out = std::to_string(grid.RowCount()) + "x" + std::to_string(grid.ColCount()) + ":";
    for (int r = 0; r < grid.RowCount(); ++r) {
        out += r ? " / " : " ";
        for (int c = 0; c < grid.ColCount(); ++c) {
            out += c ? "|" : "";
            out += grid.Cell(r, c).toStdString();
        }
    }
    return out;
}
