// The software I2C bus measured in gpsim at the lowest and the highest clock
// of each core family: SDA and SCL are recorded by cycle while a 24C02 is
// written and read back, and every bus phase is held to its standard-mode
// minimum. An external EEPROM block whose EEPROM never answers gives up and
// lets the plan run.

#include "GpsimAnswers.h"
#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/periph/OEE.h"
#include "blocks/periph/OIIBase.h"
#include "blocks/periph/OIIData.h"
#include "blocks/periph/OSPIBase.h"
#include "blocks/periph/OSPIData.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "support/FileText.h"
#include "support/PicSim.h"
#include "support/ScopedDeviceFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

namespace {

const char* const deviceFile = "[I2CDevices]\nCount=1\nDevice0=24C02_I2C\n"
                               "[SPIDevices]\nCount=1\nDevice0=595_SPI\n"
                               "[595_SPI]\nCC=\nTWO=WRITE(DIN1),WRITE($3C)\n"
                               "[24C02_I2C]\nCC=1010\n"
                               "WRITE=START,WRITE(CC,BADR,WR),WRITE(ADR1),WRITE(DIN1),ERR,STOP\n"
                               "READ=START,WRITE(CC,BADR,WR),WRITE(ADR1),STOP,START,WRITE(CC,BADR,RD),"
                               "READACK(DOUT1),READNAK(DOUT2),ERR,STOP\n";

// ---- the bus as recorded ----

struct TEdge {
    uint64_t Cycle;
    int Line; // the index of the recorded line
    bool Level;
};

// gpsim's FileRecorder writes "cycle level" for each change of its node,
// each followed by a line with the analog voltage.
std::vector<TEdge> RecordedEdges(const std::string& file, int line)
{
    std::vector<TEdge> edges;
    std::istringstream in(FileText(file));
    std::string cycle, value;
    while (in >> cycle >> value)
        if (value == "0" || value == "1")
            edges.push_back({std::stoull(cycle), line, value == "1"});
    return edges;
}

// The shortest span between two kinds of event, in cycles.
class TShortest {
public:
    // Nothing while the phase's first event has not come.
    void Note(const std::string& phase, const std::optional<uint64_t>& from, uint64_t to)
    {
        if (!from)
            return;
        const auto it = spans_.find(phase);
        if (it == spans_.end() || to - *from < it->second)
            spans_[phase] = to - *from;
    }

    // Each phase against its minimum in nanoseconds at the clock; every
    // phase must have been seen. Result: the figures, for the report.
    std::string Check(const std::map<std::string, uint64_t>& minimumNs, uint32_t fosc) const
    {
        const double nsPerCycle = 4e9 / fosc;
        std::ostringstream figures;
        for (const auto& [phase, minimum] : minimumNs) {
            const auto it = spans_.find(phase);
            if (it == spans_.end()) {
                ADD_FAILURE() << phase << " never seen";
                continue;
            }
            const double ns = static_cast<double>(it->second) * nsPerCycle;
            figures << phase << " " << it->second << " cycles " << ns / 1000.0 << " us; ";
            EXPECT_GE(ns, static_cast<double>(minimum)) << phase << ": " << it->second << " cycles";
        }
        return figures.str();
    }

private:
    std::map<std::string, uint64_t> spans_;
};

// The shortest of each I2C phase, by the name the standard gives it (SDA is
// line 0, SCL line 1); the START ('S') and STOP ('P') conditions by cycle.
struct TBusWalk {
    TShortest Shortest;
    std::vector<std::pair<uint64_t, char>> Conditions;
};

TBusWalk WalkBus(std::vector<TEdge> edges)
{
    // At one cycle a falling clock goes first and a rising one last: data
    // that changes with the rise has no set-up time.
    auto order = [](const TEdge& e) { return e.Line == 1 ? (e.Level ? 2 : 0) : 1; };
    std::stable_sort(edges.begin(), edges.end(), [&](const TEdge& a, const TEdge& b) {
        return a.Cycle != b.Cycle ? a.Cycle < b.Cycle : order(a) < order(b);
    });
    TBusWalk walk;
    auto note = [&](const char* phase, const std::optional<uint64_t>& from, uint64_t to) {
        walk.Shortest.Note(phase, from, to);
    };
    bool scl = true, sda = true;
    std::optional<uint64_t> sclFall, sclRise, dataChange, start, stop;
    for (const TEdge& e : edges) {
        if (e.Line == 1 && e.Level != scl) {
            if (e.Level) {
                note("SCL low", sclFall, e.Cycle);
                note("data set-up", dataChange, e.Cycle);
                note("SCL period", sclRise, e.Cycle);
                sclRise = e.Cycle;
            } else {
                note("SCL high", sclRise, e.Cycle);
                note("START hold", start, e.Cycle);
                sclFall = e.Cycle;
                start.reset();
                dataChange.reset();
            }
            scl = e.Level;
        } else if (e.Line == 0 && e.Level != sda) {
            if (!scl) {
                dataChange = e.Cycle;
            } else if (!e.Level) {
                note("START set-up", sclRise, e.Cycle);
                note("bus free", stop, e.Cycle);
                start = e.Cycle;
                walk.Conditions.emplace_back(e.Cycle, 'S');
            } else {
                note("STOP set-up", sclRise, e.Cycle);
                stop = e.Cycle;
                walk.Conditions.emplace_back(e.Cycle, 'P');
            }
            sda = e.Level;
        }
    }
    return walk;
}

// Standard mode, in nanoseconds: the clock at most 100 kHz.
const std::map<std::string, uint64_t> minimumNs = {
    {"SCL low", 4700},    {"SCL high", 4000},    {"SCL period", 10000}, {"data set-up", 250},
    {"START set-up", 4700}, {"START hold", 4000}, {"STOP set-up", 4000}, {"bus free", 4700},
};

// ---- the plans ----

struct TTimingRow {
    const char* Device;
    uint32_t Fosc;
    TPlanPort Sda;
    TPlanPort Scl;
};

// A plan on the row's device and clock with an I2C base "BUS" on its pins,
// run in gpsim with SDA and SCL recorded.
class BusRecording : public ::testing::Test {
protected:
    void TearDown() override { project_.reset(); }

    void Open(const TTimingRow& row)
    {
        row_ = &row;
        project_ = std::make_unique<TSourceProject>(row.Device);
        ASSERT_TRUE(project_->Loaded());
        ProjectSettings.OscFrequency = row.Fosc;
        CurrentPage = 0;
    }

    TOIIBase* Base()
    {
        auto* base = static_cast<TOIIBase*>(CreateObjectByType(otIIBase, 100, 100));
        base->Name = "BUS";
        base->SdaPin = row_->Sda.Signal;
        base->SclPin = row_->Scl.Signal;
        return base;
    }

    bool Build(TAssembly& assembly)
    {
        return BuildPlanProgram(project_->Sink, dir_.File("bus.asm"), sim_, assembly);
    }

    uint32_t Address(const TAssembly& assembly, const std::string& name) const
    {
        const auto it = assembly.Symbols.find(name);
        EXPECT_NE(it, assembly.Symbols.end()) << name;
        return it == assembly.Symbols.end() ? 0 : static_cast<uint32_t>(it->second);
    }

    // The processor's clock and the library of modules. gpsim's 16F1825
    // lacks RAM banks the chip has (and the start-up clears).
    std::string ClockScript() const
    {
        const std::string cpu = GpsimProcessor(row_->Device);
        std::string text = cpu + ".frequency = " + std::to_string(row_->Fosc) + "\n";
        if (std::string(row_->Device) == "PIC16F1825")
            text += cpu + ".BreakOnInvalidRegisterRead = false\n" + cpu + ".BreakOnInvalidRegisterWrite = false\n";
        return text + "module library libgpsim_modules\n";
    }

    // A recorder "r<name>" for each name, to attach before Record.
    static std::string Recorders(std::initializer_list<const char*> names)
    {
        std::string text;
        for (const char* name : names)
            text += "module load FileRecorder r" + std::string(name) + "\n";
        return text;
    }

    // The attached recorders write their changes to <name>.txt from now on.
    std::string Record(std::initializer_list<const char*> names) const
    {
        std::string text;
        for (const char* name : names)
            text += "r" + std::string(name) + ".digital = true\nr" + name + ".file = \"" + name + ".txt\"\n";
        return text;
    }

    // Switching a recorder to another file writes out what it holds.
    std::string Flush(std::initializer_list<const char*> names) const
    {
        std::string text;
        for (const char* name : names)
            text += "r" + std::string(name) + ".file = \"" + name + ".end\"\n";
        return text;
    }

    std::vector<TEdge> Edges(std::initializer_list<const char*> names) const
    {
        std::vector<TEdge> edges;
        int line = 0;
        for (const char* name : names) {
            const std::vector<TEdge> more = RecordedEdges(dir_.File(std::string(name) + ".txt"), line++);
            edges.insert(edges.end(), more.begin(), more.end());
        }
        return edges;
    }

    // The clock, recorders on both lines and pull-ups; with the part given,
    // a 24C02 on the bus.
    std::string BusScript(const std::string& part) const
    {
        std::ostringstream s;
        s << ClockScript() << "module load pullup pusda\nmodule load pullup puscl\n"
          << "pusda.resistance = 4700\npuscl.resistance = 4700\n"
          << Recorders({"sda", "scl"});
        if (!part.empty())
            s << "module load " << part << " ee\n";
        s << "node sda\nnode scl\n"
          << "attach sda " << row_->Sda.Pin << (part.empty() ? "" : " ee.SDA") << " pusda.pin rsda.pin\n"
          << "attach scl " << row_->Scl.Pin << (part.empty() ? "" : " ee.SCL") << " puscl.pin rscl.pin\n"
          << Record({"sda", "scl"});
        return s.str();
    }

    // Cycles of the project's clock for ms milliseconds.
    uint64_t CyclesOf(double ms) const { return static_cast<uint64_t>(row_->Fosc / 4000.0 * ms); }
    // The start-up clears the RAM in some 30000 cycles on the largest.
    static constexpr uint64_t StartCycles = 40000;

    const TTimingRow* row_ = nullptr;
    TScopedDeviceFile file_{deviceFile};
    std::unique_ptr<TSourceProject> project_;
    TTempDir dir_;
    TPicSim sim_;
};

class BusTiming : public BusRecording, public ::testing::WithParamInterface<TTimingRow> {};

// A data block writes a byte to the 24C02 and another reads it and the next
// one back, each on every second pass; the read gives the byte written and
// every phase of the bus lasts its minimum.
TEST_P(BusTiming, EveryPhaseOfAWriteAndAReadLastsItsMinimum)
{
    const TTimingRow& row = GetParam();
    Open(row);
    Base();
    AddElement("TICK").MainCode = [] { GenIncf("TICK", 0, 1); };
    auto data = [](const char* function, int y) {
        auto* block = static_cast<TOIIData*>(CreateObjectByType(otIIData, 300, y));
        block->Interface = "BUS";
        block->Device = "24C02";
        block->Function = function;
        block->Layout();
        block->Clock->Name = "TICK.0";
        block->Address->Name = "93";
        return block;
    };
    data("WRITE", 100)->DataIn[0]->Name = "165";
    TOIIData* reader = data("READ", 300);
    reader->DataOut[0]->Name = "FIRST";
    reader->DataOut[1]->Name = "SECOND";
    AddElement("FIRST");
    AddElement("SECOND");
    TAssembly assembly;
    ASSERT_TRUE(Build(assembly));

    std::ostringstream script;
    // Long enough for some writes, each with its write cycle, and reads.
    script << BusScript("e24xx024") << "break c " << StartCycles + CyclesOf(40) << "\nrun\n"
           << Flush({"sda", "scl"}) << "echo RESULTS\nreg(" << Hex(Address(assembly, "FIRST")) << ")\n";
    const std::string log = RunGpsim(assembly.CodFile, script.str(), dir_.Path().string());
    const std::vector<uint32_t> values = ResultValues(log);
    ASSERT_EQ(values.size(), 1u) << log;
    EXPECT_EQ(values[0], 165u) << log;

    const std::string figures = WalkBus(Edges({"sda", "scl"})).Shortest.Check(minimumNs, row.Fosc);
    std::cout << row.Device << " at " << row.Fosc << " Hz: " << figures << "\n";
}

const TTimingRow timingRows[] = {
    {"PIC16F887", 31000, {"RC.4", "portc4"}, {"RC.3", "portc3"}},
    {"PIC16F887", 20000000, {"RC.4", "portc4"}, {"RC.3", "portc3"}},
    {"PIC16F1825", 31000, {"RC.1", "portc1"}, {"RC.0", "portc0"}},
    {"PIC16F1825", 32000000, {"RC.1", "portc1"}, {"RC.0", "portc0"}},
    {"PIC18F26K22", 31000, {"RC.4", "portc4"}, {"RC.3", "portc3"}},
    {"PIC18F26K22", 64000000, {"RC.4", "portc4"}, {"RC.3", "portc3"}},
    {"PIC16F505", 32768, {"RC.4", "portc4"}, {"RC.3", "portc3"}},
    {"PIC16F505", 20000000, {"RC.4", "portc4"}, {"RC.3", "portc3"}},
};

std::string RowName(const ::testing::TestParamInfo<TTimingRow>& info)
{
    return std::string(info.param.Device) + "_" + std::to_string(info.param.Fosc) + "Hz";
}

INSTANTIATE_TEST_SUITE_P(Clocks, BusTiming, ::testing::ValuesIn(timingRows), RowName);

// ---- SPI ----

// A 74HC595's limits at 4.5 V, in nanoseconds.
const std::map<std::string, uint64_t> shiftRegisterNs = {
    {"SCK high", 16}, {"SCK low", 16}, {"SDO set-up", 16}, {"SDO hold", 3}, {"latch set-up", 16},
};

struct TSpiWalk {
    TShortest Shortest;
    std::vector<int> Bits; // SDO at each rise of SCK in the first frame
};

// Mode 0 on SCK (line 0), SDO (line 1) and the chip select (line 2), which
// latches the 595 as it rises.
TSpiWalk WalkSpi(std::vector<TEdge> edges)
{
    auto order = [](const TEdge& e) { return e.Line == 0 && e.Level ? 1 : 0; };
    std::stable_sort(edges.begin(), edges.end(), [&](const TEdge& a, const TEdge& b) {
        return a.Cycle != b.Cycle ? a.Cycle < b.Cycle : order(a) < order(b);
    });
    TSpiWalk walk;
    bool sdo = false, selected = false, first = true;
    std::optional<uint64_t> rise, fall, change;
    for (const TEdge& e : edges) {
        if (e.Line == 1) {
            walk.Shortest.Note("SDO hold", rise, e.Cycle);
            sdo = e.Level;
            change = e.Cycle;
        } else if (e.Line == 2) {
            if (e.Level && selected && rise) {
                walk.Shortest.Note("latch set-up", rise, e.Cycle);
                first = false;
            }
            selected = !e.Level;
            rise.reset();
            fall.reset();
        } else if (selected && e.Level) {
            walk.Shortest.Note("SCK low", fall, e.Cycle);
            walk.Shortest.Note("SDO set-up", change, e.Cycle);
            if (first)
                walk.Bits.push_back(sdo);
            rise = e.Cycle;
            change.reset();
        } else if (selected) {
            walk.Shortest.Note("SCK high", rise, e.Cycle);
            fall = e.Cycle;
        }
    }
    return walk;
}

// Two bytes shifted out in mode 0 to a 595: every phase meets its limits at
// the row's clock and the bits are the bytes, MSB first.
TEST_P(BusTiming, SpiMeetsTheShiftRegistersLimits)
{
    const TTimingRow& row = GetParam();
    Open(row);
    AddElement("TICK").MainCode = [] { GenIncf("TICK", 0, 1); };
    auto* base = static_cast<TOSPIBase*>(CreateObjectByType(otSPIBase, 100, 100));
    base->Name = "SPI";
    base->SckPin = "RC.3";
    base->SdoPin = "RC.5";
    base->SdiPin = "RC.4";
    auto* data = static_cast<TOSPIData*>(CreateObjectByType(otSPIData, 300, 100));
    data->Interface = "SPI";
    data->Device = "595";
    data->Function = "TWO";
    data->Layout();
    data->Clock->Name = "TICK.0";
    data->ChipSelectPin = "RC.1";
    data->DataIn[0]->Name = "201";
    TAssembly assembly;
    ASSERT_TRUE(Build(assembly));

    std::ostringstream script;
    script << ClockScript() << Recorders({"sck", "sdo", "cs"})
           << "module load pullup pusdi\nnode sdi\nattach sdi portc4 pusdi.pin\n"
           << "node sck\nattach sck portc3 rsck.pin\nnode sdo\nattach sdo portc5 rsdo.pin\n"
           << "node cs\nattach cs portc1 rcs.pin\n" << Record({"sck", "sdo", "cs"}) << "break c " << StartCycles + 20000 << "\nrun\n"
           << Flush({"sck", "sdo", "cs"});
    RunGpsim(assembly.CodFile, script.str(), dir_.Path().string());
    const TSpiWalk walk = WalkSpi(Edges({"sck", "sdo", "cs"}));
    ASSERT_EQ(walk.Bits.size(), 16u);
    uint32_t bytes = 0;
    for (int bit : walk.Bits)
        bytes = bytes << 1 | static_cast<uint32_t>(bit);
    EXPECT_EQ(bytes, 201u << 8 | 0x3C);
    std::cout << row.Device << " at " << row.Fosc << " Hz: " << walk.Shortest.Check(shiftRegisterNs, row.Fosc)
              << "\n";
}

// ---- an external EEPROM that never answers ----

struct TAbsentRow {
    TTimingRow Bus;
    bool Checksum;
};

class AbsentEeprom : public BusRecording, public ::testing::WithParamInterface<TAbsentRow> {};

// Nothing answers on the bus: the block reads at start-up and writes on the
// PRG edge, each time trying for the EEPROM's write cycle with a STOP before
// every new START, then gives up. The plan's gate copies RC.2 to RC.5 from
// the first pass on, and still follows RC.2 when it falls after the writes.
TEST_P(AbsentEeprom, GivesUpAfterTheWriteCycleAndThePlanRuns)
{
    const TAbsentRow& row = GetParam();
    Open(row.Bus);
    AddCopyGate("RC.2", "RC.5", 500);
    Base();
    auto* block = static_cast<TOEE*>(CreateObjectByType(otEE, 300, 100));
    block->Kind = eeExternal;
    block->InterfaceName = "BUS";
    block->Checksum = row.Checksum ? 1 : 0;
    AddElement("VA");
    AddElement("VB");
    block->AddItem("VA");
    block->AddItem("VB");
    block->Prg->Name = "RC.2";
    TAssembly assembly;
    ASSERT_TRUE(Build(assembly));

    // Input high from the start, low once the writes must be over.
    const uint64_t fall = StartCycles + std::max<uint64_t>(CyclesOf(80), 8000), end = fall + fall - StartCycles;
    std::ostringstream script;
    script << BusScript("") << Recorders({"out"}) << "node nout\nattach nout portc5 rout.pin\n" << Record({"out"})
           << "stimulus asynchronous_stimulus\ninitial_state 1\nstart_cycle 0\n{ 1,1, " << fall
           << ",0 }\nname sin\nend\nnode nin\nattach nin sin portc2\n"
           << "break c " << end << "\nrun\n"
           << Flush({"sda", "scl", "out"});
    const std::string log = RunGpsim(assembly.CodFile, script.str(), dir_.Path().string());

    const TBusWalk walk = WalkBus(Edges({"sda", "scl"}));
    ASSERT_GE(walk.Conditions.size(), 4u) << "the EEPROM was not tried again\n" << log;
    EXPECT_EQ(walk.Conditions.front().second, 'S');
    for (size_t i = 1; i < walk.Conditions.size(); ++i)
        EXPECT_NE(walk.Conditions[i].second, walk.Conditions[i - 1].second) << "at cycle " << walk.Conditions[i].first;
    const std::vector<TEdge> out = Edges({"out"});
    const auto rise = std::find_if(out.begin(), out.end(), [](const TEdge& e) { return e.Level; });
    ASSERT_NE(rise, out.end()) << "the main loop never ran\n" << log;
    const auto drop = std::find_if(rise, out.end(), [](const TEdge& e) { return !e.Level; });
    ASSERT_NE(drop, out.end()) << "the main loop stopped";
    EXPECT_GT(drop->Cycle, fall);
    EXPECT_LT(drop->Cycle, fall + CyclesOf(1) + 2000);
    // The start-up read tried for the whole write cycle, and not much longer.
    const double waitMs = static_cast<double>(rise->Cycle - walk.Conditions.front().first) / CyclesOf(1);
    EXPECT_GE(waitMs, 10.0);
    if (row.Bus.Fosc >= 1000000)
        EXPECT_LE(waitMs, 20.0);
    std::cout << row.Bus.Device << " at " << row.Bus.Fosc << " Hz: main loop after " << waitMs << " ms of "
              << std::count_if(walk.Conditions.begin(), walk.Conditions.end(),
                               [&](const auto& c) { return c.second == 'S' && c.first < rise->Cycle; })
              << " tries\n";
}

const TAbsentRow absentRows[] = {
    {{"PIC16F887", 4000000, {"RC.4", "portc4"}, {"RC.3", "portc3"}}, true},
    {{"PIC16F887", 20000000, {"RC.4", "portc4"}, {"RC.3", "portc3"}}, false},
    {{"PIC16F1825", 32000000, {"RC.1", "portc1"}, {"RC.0", "portc0"}}, true},
    {{"PIC18F26K22", 64000000, {"RC.4", "portc4"}, {"RC.3", "portc3"}}, false},
    {{"PIC18F26K22", 31000, {"RC.4", "portc4"}, {"RC.3", "portc3"}}, true},
};

INSTANTIATE_TEST_SUITE_P(Clocks, AbsentEeprom, ::testing::ValuesIn(absentRows), [](const auto& info) {
    return std::string(info.param.Bus.Device) + "_" + std::to_string(info.param.Bus.Fosc) + "Hz" +
           (info.param.Checksum ? "_checksum" : "");
});

} // namespace
