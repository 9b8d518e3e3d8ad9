#include "codegen/PageRecord.h"

#include "codegen/GEN.h"
#include "codegen/PartPlacement.h"
#include "model/OBauteil.h"
#include "model/PicDevice.h"

void RecordCodePage(uint32_t& pageField)
{
    // The page of the address the code reached, not the page bits: code that
    // ran on across a page border still has the old page selected. A part
    // that moved to a page's start but would now end well in front of it may
    // move back; the margin keeps it from moving to and fro as its page bits
    // change.
    constexpr int32_t MoveBackMargin = 16;
    const int32_t unmoved = ProgramCounter - PartMoveWords();
    const bool movesBack = Core12Bit && PartPlacement == TPartPlacement::MoveBackWhenShort &&
                           PartMoveWords() > 0 && GenPageOf(unmoved + MoveBackMargin) < GenPageOf(ProgramCounter);
    const auto page = static_cast<uint32_t>(GenPageOf(movesBack ? unmoved : ProgramCounter));
    // Where parts run on across page borders, their pages move nothing.
    if (pageField != page && !(Core12Bit && PartPlacement == TPartPlacement::RunOn)) {
        LabelsMoved = 1;
        PlacementMoved = true;
    }
    pageField = page;
}

void RecordElementPage(const TOBauteil& element, uint32_t& pageField)
{
    // A macro's own page follows its inner elements, which record their own.
    if (element.Typ == otMacro)
        pageField = static_cast<uint32_t>(GenPageOf(ProgramCounter));
    else
        RecordCodePage(pageField);
}
