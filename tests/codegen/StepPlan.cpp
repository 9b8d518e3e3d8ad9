/*
 * Runs a table of rows through a plan in two ways: as generated PIC code in gpsim, and in the
 * editor's own simulation. The constructor adds elements that declare the table's variables and a
 * step counter. The counter's main code is the sequencer: on each pass it picks the row equal to
 * the counter, writes that row's bytes and increments the counter, and it can also wait on a
 * timer-tick grid. Build compiles and assembles the plan. After that, RunOnPic and WritesOnPic run
 * it in gpsim up to the label of the requested row, and RunInSimulation feeds the same rows to the
 * simulation, one tick per row.
 */
#include "StepPlan.h"

#include "GpsimAnswers.h"

#include "blocks/logic/OMacro.h"
#include "codegen/CompileDriver.h"
#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/OAnschluss.h"
#include "model/PicDevice.h"
#include "model/ObjList.h"
#include "model/RamAlloc.h"
#include "model/Simulation.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace {

const std::string StepCounter = TStepPlan::PassCounter;
const std::string GridLabel = "SEQ_WAIT";

std::string RowLabel(size_t i) { return "SEQ_ROW" + std::to_string(i); }

// Byte k of value, low byte first: ByteOf(0x1234, 1) is 0x12.
uint8_t ByteOf(uint32_t value, int k) { return static_cast<uint8_t>(value >> (8 * k)); }

// Waits until the tick counter has counted a pass's ticks and takes them
// off with one instruction, so a tick in between is not lost. Baseline
// devices count ticks only when the timer is polled.
void GenWaitForGrid(int gridTicks)
{
    GenLabel(GridLabel);
    // The loop's goto comes back to this label, so the bank the writer assumes is dropped here.
    GenForgetBank();
    if (Core12Bit)
        GenCall("SYS_INTERRUPT");
    GenMovlw(static_cast<uint32_t>(gridTicks), 0);
    // Puts counter minus gridTicks in W and leaves the counter unchanged. CARRY stays set when
    // there is no borrow, that is, once the counter has reached gridTicks.
    GenSubwf(TStepPlan::TickCounter, 0, 0);
    GenBtfss("STATUS,CARRY");
    GenGoto(GridLabel);
    GenMovlw(static_cast<uint32_t>(gridTicks), 0);
    // Subtracts from the counter itself, so surplus ticks are kept: with gridTicks 3 and the
    // counter at 5, the next pass starts from 2.
    GenSubwf(TStepPlan::TickCounter, 0, 1);
}

// Writes only the bytes that differ from the previous row, so long tables fit small devices.
void GenSequencer(const std::vector<TStepVariable>& variables, const std::vector<std::vector<uint32_t>>& rows,
                  int gridTicks)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string next = "SEQ_NOT" + std::to_string(i);
        // Row i runs only when the step counter equals i, because W = counter - i sets ZERO on a
        // match; otherwise control skips to the next row's test. Row i is reached only after i
        // failed tests.
        GenMovlw(static_cast<uint32_t>(i), 0);
        GenSubwf(StepCounter, 0, 0);
        GenBtfss("STATUS,ZERO");
        GenGoto(next);
        GenLabel(RowLabel(i));
        for (size_t v = 0; v < variables.size(); ++v)
            for (int k = 0; k < variables[v].Bytes; ++k) {
                const uint8_t byte = ByteOf(rows[i][v], k);
                // Row i always runs right after row i - 1, since the counter steps by one, so a
                // byte equal to the previous row's value is already in place. Row 0 writes every
                // byte.
                if (i > 0 && byte == ByteOf(rows[i - 1][v], k))
                    continue;
                GenMovlw(byte, 0);
                GenMovwf(variables[v].Name, static_cast<uint8_t>(k));
            }
        GenGoto("SEQ_NEXT");
        GenLabel(next);
        GenForgetBank();
    }
    // Past the last row the counter matches no test and ends in this endless loop. Its label is
    // also the stop address when all rows are asked for.
    GenLabel(RowLabel(rows.size()));
    GenGoto(RowLabel(rows.size()));
    GenLabel("SEQ_NEXT");
    GenForgetBank();
    GenIncf(StepCounter, 0, 1);
    // After the row's dispatch, whose time grows with the row number.
    if (gridTicks > 0)
        GenWaitForGrid(gridTicks);
}

// The pins of every block, also of the blocks inside macros.
template <typename Visit>
void ForEachPin(Visit visit)
{
    for (const auto& element : ObjList) {
        for (TOBauteil* child = element->FirstChild; child; child = child->NextSibling)
            if (auto* pin = dynamic_cast<TOAnschluss*>(child))
                visit(*pin);
        if (auto* macro = dynamic_cast<TOMacro*>(element.get())) {
            TMacroScope scope(*macro);
            // The recursion walks ObjList again while the macro's scope is in force, and that is
            // how the blocks inside a macro are reached; nested macros recurse further.
            ForEachPin(visit);
        }
    }
}

} // namespace

TStepPlan::TStepPlan(std::vector<TStepVariable> variables, std::vector<std::vector<uint32_t>> rows)
    : variables_(std::move(variables)), rows_(std::move(rows))
{
    // Variables the plan declares itself get no element, so their names are not declared twice.
    for (const TStepVariable& variable : variables_)
        if (!variable.DeclaredByPlan)
            AddElement(variable.Name, variable.Bytes);
    // The step counter is one byte wide and is declared by the sequencer element itself.
    sequencer_ = &AddElement(StepCounter);
    // The hook captures this and reads gridTicks_ only when source is written, so KeepTimeGrid may
    // be called after construction. The TStepPlan must stay in place until then.
    sequencer_->MainCode = [this] { GenSequencer(variables_, rows_, gridTicks_); };
}

void TStepPlan::StartSequencerAsABlock() { sequencer_->StartsPart = true; }

void TStepPlan::KeepTimeGrid(int ticksPerPass)
{
    gridTicks_ = ticksPerPass;
    // Because this element has timer-tick code, CollectRequirements makes the plan need the timer
    // interrupt.
    AddElement(TickCounter).TimerTickCode = [] { GenIncf(TickCounter, 0, 1); };
}

bool TStepPlan::Build(const TSourceProject& project, const std::string& device)
{
    device_ = device;
    // As after every change of the plan: operand checks look into the RAM map.
    TidyProject();
    AllocateRam();
    TTempDir dir;
    AsmFileName = dir.File("plan.asm");
    CreateSource();
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    // Any message counts as a failure, and each one has also been reported as a test failure.
    if (BuildAborted != 0 || !project.Sink.Messages.empty())
        return false;
    // The source is read back before the temporary folder goes away at the end of Build.
    assembly_ = sim_.Assemble(FileText(AsmFileName));
    EXPECT_TRUE(assembly_.Ok) << assembly_.Errors;
    return assembly_.Ok;
}

uint32_t TStepPlan::Address(const std::string& name, int k) const
{
    // Byte 0 is the symbol itself and byte k the symbol with suffix _k, so ("X", 2) looks up X_2.
    return static_cast<uint32_t>(assembly_.Symbols.at(k == 0 ? name : name + "_" + std::to_string(k)));
}

std::string TStepPlan::PassByPassScript(uint64_t maxCycles) const
{
    const std::string cpu = GpsimProcessor(device_);
    std::ostringstream script;
    script << cpu << ".BreakOnInvalidRegisterRead = true\n"
           << cpu << ".BreakOnInvalidRegisterWrite = true\n"
           << "break e " << Hex(static_cast<uint32_t>(assembly_.Symbols.at("SEQ_NEXT"))) << "\n"
           << "break c " << maxCycles << "\n";
    return script.str();
}

// Every byte of the given variables, in order.
TSimRequest TStepPlan::Request(size_t steps, const std::vector<TStepVariable>& variables) const
{
    TSimRequest request;
    request.Processor = GpsimProcessor(device_);
    // Stops at the label of row steps, which is reached once rows 0 to steps - 1 have run. For
    // example, steps 2 stops before row 2 is written, and steps beyond the table stop at the end
    // loop.
    request.StopAddress = static_cast<uint32_t>(assembly_.Symbols.at(RowLabel(std::min(steps, rows_.size()))));
    request.MaxCycles = maxCycles_;
    request.BreakOnInvalidAccess = device_ != "PIC16F1825"; // gpsim lacks its upper banks
    // ReadRam lists each variable's bytes low first, in the order of variables, and RunOnPic
    // relies on that order.
    for (const TStepVariable& variable : variables)
        for (int k = 0; k < variable.Bytes; ++k)
            request.ReadRam.push_back(Address(variable.Name, k));
    return request;
}

TSimResult TStepPlan::Run(const TSimRequest& request) const
{
    TSimResult result = sim_.Run(request);
    EXPECT_TRUE(result.Ran && result.ReachedStop) << result.Log;
    // An invalid access fails the test only where the request asked gpsim to break on it.
    EXPECT_FALSE(request.BreakOnInvalidAccess && result.InvalidAccess) << result.Log;
    return result;
}

std::map<std::string, uint32_t> TStepPlan::RunOnPic(size_t steps, const std::vector<TStepVariable>& read)
{
    const TSimRequest request = Request(steps, read);
    const TSimResult result = Run(request);
    std::map<std::string, uint32_t> values;
    size_t index = 0;
    for (const TStepVariable& variable : read) {
        uint32_t value = 0;
        for (int k = 0; k < variable.Bytes; ++k) {
            // index walks ReadRam in the order Request filled it. A byte gpsim did not report
            // fails the test and counts as 0, while bytes 0x34 then 0x12 give 0x1234.
            const auto byte = result.Ram.find(request.ReadRam[index++]);
            EXPECT_NE(byte, result.Ram.end()) << variable.Name;
            if (byte != result.Ram.end())
                value |= uint32_t{byte->second} << (8 * k);
        }
        values[variable.Name] = value;
    }
    return values;
}

std::vector<TRamWrite> TStepPlan::WritesOnPic(size_t steps, const std::vector<TStepVariable>& watched)
{
    TSimRequest request = Request(steps, watched);
    // The addresses become watched writes instead of reads. Clearing after the move makes sure
    // ReadRam is empty, since a moved-from vector's contents are unspecified.
    request.LogWrites = std::move(request.ReadRam);
    request.ReadRam.clear();
    return Run(request).Writes;
}

void TStepPlan::RunInSimulation(size_t steps) const
{
    StartSimulation();
    // One SimTick per row stands for one pass of the program, and steps past the table are capped
    // at its size.
    for (size_t i = 0; i < std::min(steps, rows_.size()); ++i)
        SimulateRow(i);
}

void TStepPlan::StartSimulation()
{
    SimClearAll();
    SimResetAll();
}

void TStepPlan::SimulateRow(size_t i) const
{
    for (size_t v = 0; v < variables_.size(); ++v) {
        const std::string& name = variables_[v].Name;
        const uint32_t value = rows_[i][v];
        // A variable the simulation holds as a signal gets the row's value directly.
        if (uint32_t* data = FindSignal(name))
            *data = value;
        ForEachPin([&](TOAnschluss& pin) {
            const TPortRegister split = PortRegisterName(pin.Name);
            // An input bit pin such as RB.2 takes bit 2 of the variable RB, so a value of 0x05
            // gives it 1.
            if (pin.Typ == otInput && pin.IsBit() && split.Register == name && !split.Bit.empty())
                pin.SetValue(static_cast<uint8_t>((value >> std::stoi(split.Bit)) & 1));
        });
    }
    SimTick();
}

int TStepPlan::OutputLevel(const std::string& name)
{
    // The level stays -1 when no output pin has that name; when several do, the last one visited
    // wins.
    int level = -1;
    ForEachPin([&](TOAnschluss& pin) {
        if (pin.Typ == otOutput && pin.Name == name)
            level = pin.Value;
    });
    return level;
}

std::vector<std::vector<uint32_t>> RandomWalkRows(const std::vector<std::vector<uint32_t>>& valuesOfInterest,
                                                  size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> row;
    // Each variable starts at its first value of interest.
    for (const auto& values : valuesOfInterest)
        row.push_back(values.front());
    std::vector<std::vector<uint32_t>> rows;
    for (size_t i = 0; i < count; ++i) {
        // Each row changes one randomly chosen variable to one of its values, possibly the one it
        // already had, and keeps all others. The same seed gives the same rows.
        const size_t v = random() % valuesOfInterest.size();
        row[v] = valuesOfInterest[v][random() % valuesOfInterest[v].size()];
        rows.push_back(row);
    }
    return rows;
}
