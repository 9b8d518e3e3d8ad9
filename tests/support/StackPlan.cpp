#include "support/StackPlan.h"

#include "support/ClockBlock.h"

#include "blocks/periph/OExtObj.h"
#include "model/ObjList.h"

#include <gtest/gtest.h>

// Adds a fixed clock and an external object with parsed assembler text. The text has the
// subroutines COUNT_UP, TICK_INTERRUPT and TICKER__MAIN and a COUNT variable. The object then
// takes that content.
void AddDeepInterruptPlan(const std::string& objectName, bool routineCalls)
{
    AddFixedClock(10, "CLOCK.0");

    auto* object = static_cast<TOExtObj*>(CreateObjectByType(otEXTOBJ, 100, 300));
    object->Name = objectName;
    object->ObjectName = "TICKER";
    TExtObjContent content;
    std::string fault;
    // routineCalls chooses whether the interrupt routine calls COUNT_UP, adding a call level, or
    // increments COUNT inline.
    const std::string count = routineCalls ? "\tcall COUNT_UP\n" : "\tincf COUNT,F\n";
    // EXPECT_TRUE records a parse failure with the fault text but does not stop, so the content is
    // still handed over.
    EXPECT_TRUE(ParseExtObjText(";#SUB\nCOUNT_UP\n\tincf COUNT,F\n\treturn\n"
                                ";#SUB\nTICK_INTERRUPT\n" + count + "\treturn\n"
                                ";#SUB\nTICKER__MAIN\n\tnop\n"
                                ";#VARS\n; COUNT : INT8;\n",
                                content, fault))
        << fault;
    object->TakeContent(std::move(content));
}
