/*
 * Lists the elements of ObjList that may be reordered, and moves one of them before or after
 * another. ObjList can only append and extract, so a move takes the element out, lifts off the
 * list's tail, and appends everything again in the new order. The row functions keep a caller's
 * vector of offered rows in step with the list: after each move they swap the two affected rows.
 */
#include "model/ObjectOrder.h"

#include "model/ObjList.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

bool Orderable(const TOBauteil& element)
{
    switch (element.Typ) {
    case otKnoten:
    case otText:
    case otPulsin:
    case otSPL:
    case otMacroEingang:
    case otMacroAusgang: return false;
    // Only a name that begins with "ADC" excludes a data source; rfind at position 0 tests nothing
    // but the prefix.
    case otData: return element.Name.rfind("ADC", 0) != 0;
    default: return true;
    }
}

std::ptrdiff_t IndexOf(const TOBauteil* element)
{
    for (size_t i = 0; i < ObjList.size(); ++i)
        if (ObjList.at(i) == element)
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// Takes moved out and puts it in at position target of the remaining list:
// the tail from there on is taken off and appended again behind it.
void MoveTo(TOBauteil* moved, size_t target)
{
    std::unique_ptr<TOBauteil> taken = ObjList.Extract(moved);
    std::vector<std::unique_ptr<TOBauteil>> tail;
    // Each Extract of the Tail shortens the list by one, so tail fills from last to first; the
    // reverse walk below restores that order. Example: for A B C D, moving D to target 1 leaves A
    // B C, takes C then B, and appends D, B, C to give A D B C.
    while (ObjList.size() > target)
        tail.push_back(ObjList.Extract(ObjList.Tail()));
    ObjList.Append(std::move(taken));
    for (auto it = tail.rbegin(); it != tail.rend(); ++it)
        ObjList.Append(std::move(*it));
}

void Move(TOBauteil* moved, TOBauteil* anchor, bool after)
{
    const std::ptrdiff_t from = IndexOf(moved);
    std::ptrdiff_t to = IndexOf(anchor);
    if (from < 0 || to < 0 || moved == anchor)
        return;
    // Positions counted in the list without the moved element.
    if (to > from)
        --to;
    MoveTo(moved, static_cast<size_t>(to + (after ? 1 : 0)));
}

} // namespace

std::vector<TOBauteil*> OrderableElements()
{
    std::vector<TOBauteil*> rows;
    for (const auto& element : ObjList)
        if (Orderable(*element))
            rows.push_back(element.get());
    return rows;
}

void MoveElementBefore(TOBauteil* moved, TOBauteil* anchor) { Move(moved, anchor, false); }
void MoveElementAfter(TOBauteil* moved, TOBauteil* anchor) { Move(moved, anchor, true); }

size_t MoveRowToTop(std::vector<TOBauteil*>& rows, size_t i)
{
    if (i == 0 || i >= rows.size())
        return i;
    // The swap keeps rows equal to what OrderableElements would now return, since moved now
    // precedes rows[i - 1] in the list.
    MoveElementBefore(rows[i], rows[i - 1]);
    std::swap(rows[i], rows[i - 1]);
    return i - 1;
}

size_t MoveRowToBack(std::vector<TOBauteil*>& rows, size_t i)
{
    // This also refuses any i past the end, because i + 1 then exceeds the size.
    if (i + 1 >= rows.size())
        return i;
    MoveElementAfter(rows[i], rows[i + 1]);
    std::swap(rows[i], rows[i + 1]);
    return i + 1;
}
