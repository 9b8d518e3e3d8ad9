#pragma once
// The small wired plan the fuzz targets over pastes and snapshots work on.
#include "fuzz/FuzzCheck.h"
#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "model/ObjList.h"
#include "model/ProjectFile.h"
#include "model/RecordStream.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// A gate wired through two nodes to a macro whose inside holds a wired
// input and output pin; numbered as after a tidy.
inline TOMacro& BuildPlan()
{
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, 100));
    auto* first = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 200, 120));
    auto* second = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, 120));
    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 400, 100));
    NodeConnect(first, gate->Output);
    NodeConnect(first, second);
    MacroEnter(macro);
    TOBauteil* in = CreateObjectByType(otMacroEingang, 50, 50);
    auto* inner = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 100, 50));
    TOBauteil* out = CreateObjectByType(otMacroAusgang, 150, 50);
    NodeConnect(inner, in);
    NodeConnect(inner, out);
    MacroLeave();
    macro->UpdatePins();
    NodeConnect(second, macro->InPins[0]);
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    return *macro;
}

// The current list's records and links.
inline std::vector<uint8_t> ListBytes()
{
    TPrjWriter out;
    PrjWriteObjects(out);
    PrjWriteNodeLinks(out);
    return out.Bytes();
}
