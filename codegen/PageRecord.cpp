#include "codegen/PageRecord.h"

#include "codegen/GEN.h"
#include "model/OBauteil.h"

void RecordElementPage(const TOBauteil& element, uint32_t& pageField)
{
    GenUpdatePage(ProgramCounter);
    const auto page = static_cast<uint32_t>(CurPage < 0 ? 0 : CurPage);
    if (element.Typ != otMacro && pageField != page)
        LabelsMoved = 1;
    pageField = page;
}
