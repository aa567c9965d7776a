/*
 * Moves selected rows by one place through swaps with an unselected neighbour; the Can functions
 * apply the same test without swapping.
 */
#include "ui/logic/row_moves.h"

bool CanMoveUp(const IRowList& rows) {
    for (int i = 1, n = rows.RowCount(); i < n; ++i)
        if (rows.IsRowSelected(i) && !rows.IsRowSelected(i - 1)) return true;
    return false;
}

bool CanMoveDown(const IRowList& rows) {
    for (int i = rows.RowCount() - 2; i >= 0; --i)
        if (rows.IsRowSelected(i) && !rows.IsRowSelected(i + 1)) return true;
    return false;
}

bool MoveUp(IRowList& rows) {
    bool moved = false;
    // Going downwards keeps a block together: with B and C selected in A B C, the swaps give B A
    // C, then B C A.
    for (int i = 1, n = rows.RowCount(); i < n; ++i) {
        if (rows.IsRowSelected(i) && !rows.IsRowSelected(i - 1)) {
            rows.SwapRows(i, i - 1);
            moved = true;
        }
    }
    return moved;
}

bool MoveDown(IRowList& rows) {
    bool moved = false;
    // Runs from the bottom for the same reason; with fewer than two rows the loop does not start.
    for (int i = rows.RowCount() - 2; i >= 0; --i) {
        if (rows.IsRowSelected(i) && !rows.IsRowSelected(i + 1)) {
            rows.SwapRows(i, i + 1);
            moved = true;
        }
    }
    return moved;
}
