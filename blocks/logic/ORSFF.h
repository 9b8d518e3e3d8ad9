#pragma once
// The RS flip-flop: a memory bit set by S and reset by R. When both inputs
// are active the dominant one wins; with neither active the output keeps its
// level, so the output level itself is the memory.

#include "model/OAnschluss.h"

enum TRSPriority : uint8_t { rpResetDominant = 0, rpSetDominant = 1 };

class TORSFF : public TOBauteil {
public:
    TORSFF(int x, int y);

    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenMain() override;
    void AllocateVars() override;
    void SimStep() override;
    void SimReset() override;

    // Sets the priority and names the inputs after it: the upper input is
    // always the dominant one, so the wires stay where they are.
    void SetPriority(uint8_t priority);
    // The output level after a step with the given input levels (inversion
    // already applied); held is the level before.
    static bool NextLevel(uint8_t priority, bool upper, bool lower, bool held);

    uint8_t Priority = rpResetDominant;
    TOAnschluss* Lower;  // the non-dominant input
    TOAnschluss* Upper;  // the dominant input
    TOAnschluss* Output; // "Y"
};
