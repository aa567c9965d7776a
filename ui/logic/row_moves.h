#pragma once
// "Move up" and "Move down" of the list: a block of selected rows moves by one
// place, past an unselected neighbour only.

class IRowList {
public:
    virtual ~IRowList() = default;
    virtual int RowCount() const = 0;
    virtual bool IsRowSelected(int row) const = 0;
    // Exchanges the two rows' downloads and their selection and focus.
    virtual void SwapRows(int row, int other) = 0;
};

// Enable rules: some selected row has an unselected row just above (below) it.
bool CanMoveUp(const IRowList& rows);
bool CanMoveDown(const IRowList& rows);
// True when anything moved.
bool MoveUp(IRowList& rows);
bool MoveDown(IRowList& rows);
