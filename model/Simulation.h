#pragma once
// The on-screen simulation's work on the plan: the start reset, one tick of
// every element's step, the clearing of the shown values, and which element a
// click while running gives a value window for. The timer and the windows
// belong to the user interface.

#include <cstdint>

class TOBauteil;

// Esc on a sheet asks for the stop; the next tick carries it out.
extern bool SimStopRequest;

// SimReset of every element of ObjList, in list order.
void SimResetAll();
// One tick: SimStep of every element of ObjList in list order, whatever its
// page. CurrentPage and the tick rate come back as they were, since a step
// may change them for its own work.
void SimTick();
// ClearValue of every element of ObjList, in list order.
void SimClearAll();

// An element whose simulated value the user sets in the value window while
// the simulation runs (data source, pulse measuring input).
class TSimValueSource {
public:
    virtual ~TSimValueSource() = default;
    // The simulated value; nil when this element has none to set.
    virtual uint32_t* SimValueTarget() = 0;
    // Width of the value: 0 = 8, 1 = 16, 2 = 24, 3 = 32 bits; other values
    // mean the element offers no value to set.
    virtual int SimValueKind() const = 0;
};

// What the value window edits.
struct TSimValueTarget {
    uint32_t* Value = nullptr;
    int Kind = 0;
    bool AdConverter = false; // a data source named "ADC..."
    uint32_t Maximum = 0;
};

// The largest value of a kind: 255, 65535, 16777215, 2147483647. An A/D
// value wider than 8 bits is limited by the converter: 1023 at 10 bits,
// 4095 at 12 bits.
uint32_t SimValueMaximum(int kind, bool adConverter, int adcResolution);

// The value window's target for a clicked element: a data source (type 8)
// of kind 0..3, or a pulse measuring input (type 17, always 16 bits). false
// for every other element.
bool SimValueTargetOf(TOBauteil& element, int adcResolution, TSimValueTarget& target);
