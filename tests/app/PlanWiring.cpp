/*
 * Walks ObjList once and names each gate's inputs still called "." RB.0, RB.1 and so on, counting
 * across all gates in list order.
 */
#include "PlanWiring.h"

#include "blocks/logic/OGatter.h"
#include "model/ObjList.h"

#include <string>

void WirePortsToFreePins()
{
    int input = 0;
    for (size_t i = 0; i < ObjList.size(); ++i) {
        auto* gate = dynamic_cast<TOGatter*>(ObjList.at(i));
        if (!gate)
            continue;
        for (int k = 0; k < gate->InputCount; ++k)
            if (gate->Inputs[k]->Name == ".")
                gate->Inputs[k]->SetSignalName("RB." + std::to_string(input++));
        // Every free output gets the same name, RD.0.
        if (gate->Output->Name == ".")
            gate->Output->SetSignalName("RD.0");
    }
}
