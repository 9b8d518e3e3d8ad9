#pragma once
// The automatic naming of connections in one walk: the tidy step names the
// nets of the current list and of its macros ("S3", "S3.5") afresh, and only
// the nets whose automatic name moves are renamed.

#include <vector>

class TOMacro;

// Names the nets of each macro, then of the current list, exactly as
// clearing the automatic names and assigning them again would; false, having
// changed nothing, where that cannot be shown for the plan as it is (a net
// whose parts disagree on its name, a net reaching into a macro or through a
// label, an element following a name a rename of an automatic net would
// tell it of).
bool RenameMovedAutoWires(const std::vector<TOMacro*>& macros, bool assignNames);
