#pragma once
// The order of the elements in ObjList, which is the order of the simulation
// steps and of the generated code, as the user rearranges it. Wiring and
// helper elements keep their places and are not offered.

#include <string>
#include <vector>

class TOBauteil;

// The elements offered for reordering, in list order: all but nodes,
// comments, pulse inputs, labels, macro pins and data sources named "ADC...".
std::vector<TOBauteil*> OrderableElements();

// Puts moved directly before (after) anchor in ObjList; elements between
// them keep their places. Nothing happens when either is not in the list.
void MoveElementBefore(TOBauteil* moved, TOBauteil* anchor);
void MoveElementAfter(TOBauteil* moved, TOBauteil* anchor);

// Row i of the offered elements moves above row i - 1 (to top) or below
// row i + 1 (to back); rows is updated to the new order. Result: the row
// now selected, i itself when the move is not possible.
size_t MoveRowToTop(std::vector<TOBauteil*>& rows, size_t i);
size_t MoveRowToBack(std::vector<TOBauteil*>& rows, size_t i);
