// The example plan: on a PIC16F887, an AND and an OR of four port B inputs
// feed an XOR through wires with corner nodes; the XOR drives RD.0.

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/RecordStream.h"

#include <cstdio>

namespace {

TOGatter* Gate(uint8_t function, int x, int y, const char* in1, const char* in2)
{
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, x, y));
    gate->Function = function;
    gate->Layout();
    if (in1)
        gate->Inputs[0]->SetSignalName(in1);
    if (in2)
        gate->Inputs[1]->SetSignalName(in2);
    return gate;
}

// A wire from an output pin to an input pin with two corner nodes half way.
void Wire(TOBauteil* from, TOBauteil* to)
{
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
    from->AbsolutePos(fromX, fromY);
    to->AbsolutePos(toX, toY);
    const int middleX = (fromX + toX) / 2 / 10 * 10;
    auto* first = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, middleX, fromY));
    auto* second = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, middleX, toY));
    NodeConnect(first, from);
    NodeConnect(first, second);
    NodeConnect(second, to);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: exampleplan_gen <file.pic>\n");
        return 2;
    }
    SetNewProjectDefaults();
    // Internal oscillator, watchdog and low-voltage programming off.
    ProjectSettings.ConfigWords[0] = 0x20F4;
    ProjectSettings.ConfigWords[1] = 0x3FFF;
    CurrentPage = 0;
    TOGatter* both = Gate(gfAnd, 100, 100, "RB.0", "RB.1");
    TOGatter* either = Gate(gfOr, 100, 300, "RB.2", "RB.3");
    TOGatter* result = Gate(gfXor, 400, 180, nullptr, nullptr);
    result->Output->SetSignalName("RD.0");
    Wire(both->Output, result->Inputs[0]);
    Wire(either->Output, result->Inputs[1]);
    TidyProject();
    try {
        WriteProjectFile(argv[1]);
    } catch (const PrjIOError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
