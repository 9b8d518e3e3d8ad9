#pragma once
// Plans driven step by step: a sequencer element at the head of the plan
// writes row i of a table into plan variables on main-loop pass i, so the
// PIC's state after n passes can be compared with n ticks of the elements'
// own simulation fed the same rows.

#include "SourceProject.h"

#include "support/PicSim.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TStepVariable {
    std::string Name;
    int Bytes = 1;
    // Declared by an element of the plan (a data block), not by the sequencer.
    bool DeclaredByPlan = false;
};

class TStepPlan {
public:
    // Adds the sequencer to the plan; the blocks under test come after it.
    TStepPlan(std::vector<TStepVariable> variables, std::vector<std::vector<uint32_t>> rows);

    // The sequencer starts its code as a block does, on the next program
    // page when it would cross a page end (plans of blocks after it).
    void StartSequencerAsABlock();
    // Each pass starts ticksPerPass timer ticks after the one before, so a
    // pass takes the time of one simulation tick: at its end the sequencer
    // waits for TickCounter, which the timer tick counts up, and takes the
    // pass's ticks off. At SEQ_NEXT TickCounter holds the ticks the pass has
    // taken so far; ticksPerPass or more there means it overran the grid.
    void KeepTimeGrid(int ticksPerPass);
    static constexpr const char* TickCounter = "SEQ_TICKS";
    // Counts the passes up by one at SEQ_NEXT.
    static constexpr const char* PassCounter = "SEQ_STEP";
    // The PIC's runs end after this many cycles at the latest (400000 by default).
    void AllowCycles(uint64_t cycles) { maxCycles_ = cycles; }
    // Compiles the plan and assembles it; false with a test failure when either fails.
    bool Build(const TSourceProject& project, const std::string& device);
    // Runs the PIC until it is about to write row `steps` (or to the end of
    // the table) and reads the named variables of the given byte widths.
    std::map<std::string, uint32_t> RunOnPic(size_t steps, const std::vector<TStepVariable>& read);
    // Runs the PIC as RunOnPic does and returns every write, in order, to
    // the bytes of the watched variables.
    std::vector<TRamWrite> WritesOnPic(size_t steps, const std::vector<TStepVariable>& watched);
    // The start of a gpsim script that stops at the end of every pass (each
    // "run" then runs one pass) and on reads or writes of unimplemented
    // registers; a run ends after maxCycles at the latest.
    std::string PassByPassScript(uint64_t maxCycles) const;
    // The RAM address of byte k of a plan variable.
    uint32_t Address(const std::string& name, int k = 0) const;
    // Starts the elements' simulation and feeds them the first `steps` rows.
    void RunInSimulation(size_t steps) const;
    // The same one tick at a time: the start, then row i and one tick.
    static void StartSimulation();
    void SimulateRow(size_t i) const;
    size_t RowCount() const { return rows_.size(); }
    const TAssembly& Assembly() const { return assembly_; }

    // The level of a bit output pin named name, 0 or 1; -1 when none has it.
    static int OutputLevel(const std::string& name);

private:
    TSimRequest Request(size_t steps, const std::vector<TStepVariable>& variables) const;
    TSimResult Run(const TSimRequest& request) const;

    std::vector<TStepVariable> variables_;
    std::vector<std::vector<uint32_t>> rows_;
    std::string device_;
    TPicSim sim_;
    TAssembly assembly_;
    TDeclaringElement* sequencer_ = nullptr;
    int gridTicks_ = 0;
    uint64_t maxCycles_ = 400000;
};

// Rows in which one variable at a time takes one of its values of interest,
// the others keeping theirs: cheap to drive and close to the thresholds.
std::vector<std::vector<uint32_t>> RandomWalkRows(const std::vector<std::vector<uint32_t>>& valuesOfInterest,
                                                  size_t count, unsigned seed);
