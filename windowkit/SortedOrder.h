#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// A sorted model's rows as the places of its items in its own order, `before` the order of
// two items: where an item goes among them, and where one changed item goes while the others
// keep their order, so that one crane changed elsewhere does not sort a whole fleet again.

// The row before which `item` stands among the rows [from, to), after those equal to it.
template <typename Item, typename Before>
int PlaceAmong(const std::vector<Item> &order, Item item, int from, int to, Before before)
{
    const auto first = order.begin();
    return static_cast<int>(std::upper_bound(first + from, first + to, item, before) - first);
}

// Where the changed item of `row` is to go, as beginMoveRows takes it: the row it comes
// before; `row` itself when it stays.
template <typename Item, typename Before>
int ChangedPlace(const std::vector<Item> &order, int row, Before before)
{
    const auto here = static_cast<std::size_t>(row);
    const int rows = static_cast<int>(order.size());
    if (row > 0 && before(order[here], order[here - 1]))
        return PlaceAmong(order, order[here], 0, row, before);
    if (row + 1 < rows && before(order[here + 1], order[here]))
        return PlaceAmong(order, order[here], row + 1, rows, before);
    return row;
}

// Moves the item of `row` to come before `to` (its ChangedPlace); the row it has then.
template <typename Item> int MoveRow(std::vector<Item> &order, int row, int to)
{
    const auto first = order.begin();
    if (to < row)
        std::rotate(first + to, first + row, first + row + 1);
    else if (to > row)
        std::rotate(first + row, first + row + 1, first + to);
    return to > row ? to - 1 : to;
}
