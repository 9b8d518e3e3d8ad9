#pragma once
// Random plans from a seed for the differential test: blocks of every logic
// type (timed ones on a grid of passes) wired at random (forward, backward, into themselves, across sheet
// pages by labels, through macros placed twice), fed from data blocks and an
// input byte that a sequencer writes every pass. A plan is drawn as a list
// of block specs first, so it can be built again without some of its blocks
// when a difference is shrunk.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// One input of a block: where its level or value comes from.
struct TSourceSpec {
    enum TKind : uint8_t { Sequenced, Constant, BlockOutput, Label } Kind = Sequenced;
    int Block = -1;     // BlockOutput, Label: the driving block
    int Output = 0;     // its n-th output of the right kind
    uint32_t Value = 0; // Sequenced: bit of IN; Constant: the number
    bool Inverted = false;
};

struct TBlockSpec {
    uint8_t Type = 0;
    int Page = 0;
    uint32_t Settings[4] = {}; // per type: function, width, count, ...
    std::vector<TSourceSpec> Inputs; // in pin order; filled for as many inputs as the block shows
    std::vector<bool> InvertedOutputs;
    int Macro = -1; // >= 0: inside macro instance Macro / 2 (two instances of each)
};

struct TPlanSpec {
    unsigned Seed = 0;
    std::vector<TBlockSpec> Blocks;
    std::vector<bool> Left; // blocks kept; a shrunk plan leaves some out
    std::string Text() const;
};

struct TPlanShape {
    int Blocks = 10;
    int MacroBlocks = 3; // blocks of the macro some plans place twice
    // Data blocks before the plan fill the RAM until only small holes are
    // left in every bank, so the plan's variables spread over all banks.
    bool Wide = false;
    // Table calls, each with a table of 256 entries (any 8-bit index is in it).
    bool Tables = true;
    bool BankOptimisation = false;
    // > 0: clock generators and mono-flops join the plan, their times on a
    // grid of half passes of this many ms. A mono-flop or delay time is whole
    // passes and a half, so it never runs out near a pass's compare; a half
    // period ends on a pass's start or half a pass from it, and on the PIC
    // its count keeps what passed beyond, as on screen.
    int PassMs = 0;
};

// The sequenced variables every plan reads: IN (bits) and the data blocks.
struct TPlanInput {
    std::string Name;
    int Bytes;
};
const std::vector<TPlanInput>& PlanInputs();

TPlanSpec DrawPlan(unsigned seed, const TPlanShape& shape);
// Builds the kept blocks of spec into ObjList (empty before) and tidies it.
void BuildPlan(const TPlanSpec& spec, const TPlanShape& shape);
