#include "codegen/PageRecord.h"

#include "codegen/GEN.h"
#include "model/OBauteil.h"

void RecordCodePage(uint32_t& pageField)
{
    // The page of the address the code reached, not the page bits: code that
    // ran on across a page border still has the old page selected.
    const auto page = static_cast<uint32_t>(GenPageOf(ProgramCounter));
    if (pageField != page) {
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
