// The example plan: two gates feeding a third one through wires with corner
// nodes, saved in the current project file generation.

#include "blocks/logic/OKnoten.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/RecordStream.h"

#include <cstdio>
#include <vector>

namespace {

std::vector<TOBauteil*> PinsOf(TOBauteil& element, int type)
{
    std::vector<TOBauteil*> pins;
    for (TOBauteil* child = element.FirstChild; child; child = child->NextSibling)
        if (child->Typ == type)
            pins.push_back(child);
    return pins;
}

TOBauteil* Gate(int x, int y)
{
    TOBauteil* gate = CreateObjectByType(otGatter, x, y);
    if (gate)
        gate->Layout();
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
    CurrentPage = 0;
    TOBauteil* first = Gate(100, 100);
    TOBauteil* second = Gate(100, 300);
    TOBauteil* result = Gate(400, 180);
    if (!first || !second || !result) {
        std::fprintf(stderr, "exampleplan_gen: this build has no gates\n");
        return 1;
    }
    const std::vector<TOBauteil*> inputs = PinsOf(*result, otInput);
    Wire(PinsOf(*first, otOutput).at(0), inputs.at(0));
    Wire(PinsOf(*second, otOutput).at(0), inputs.at(1));
    TidyProject();
    try {
        WriteProjectFile(argv[1]);
    } catch (const PrjIOError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
