#pragma once
// How the 12-bit core's code parts meet a page border. Each way leaves
// memory unused somewhere else, so a plan that does not fit one way is built
// again the next before it is refused (see CreateSource).

#include <cstdint>

enum class TPartPlacement {
    // A part that ended on the next page in the previous pass starts there,
    // behind a filling.
    MoveToPage,
    // The same, but a part that would now end well in front of the border
    // moves back in front of it.
    MoveBackWhenShort,
    // Parts run on across page borders; only tables at a page's start break
    // the code there.
    RunOn,
};

extern TPartPlacement PartPlacement;

// The words the last code part's move to its page left in front of it.
int32_t PartMoveWords();

// The words of this pass that fill up pages in front of their starts, and
// the start of a pass.
int32_t PageFillWords();
void StartPageFills();
