// EEPROM blocks compiled by the compile driver, assembled by gpasm and run
// in gpsim: a PRG edge stores the variables in the data EEPROM (or in a
// 24-series EEPROM on the I2C bus), the next start reads them back, and a
// damaged checksum leaves them at their initial values.

#include "GpsimAnswers.h"
#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/periph/OEE.h"
#include "blocks/periph/OIIBase.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <tuple>

namespace {

constexpr uint64_t StartedCycles = 400000;  // start-up and read-back are over
constexpr uint64_t WrittenCycles = 1200000; // five EEPROM writes and a checksum are over

const uint8_t seeded[] = {0x11, 0x22, 0x33, 0x44, 0x55};
const uint8_t written[] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5};

uint8_t Sum(const uint8_t* bytes, size_t n)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum);
}

class EEPlan : public ::testing::Test {
protected:
    void TearDown() override { project_.reset(); }

    void Open(const std::string& device)
    {
        device_ = device;
        project_ = std::make_unique<TSourceProject>(device);
        ASSERT_TRUE(project_->Loaded()) << device;
        CurrentPage = 0;
        for (const char* name : {"VA", "VB", "VC", "VD", "VE", "CTRL"})
            AddElement(name);
    }

    TOEE* Block(const std::string& name, bool checksum, std::initializer_list<const char*> items, int y)
    {
        auto* block = static_cast<TOEE*>(CreateObjectByType(otEE, 300, y));
        block->Name = name;
        block->Checksum = checksum ? 1 : 0;
        for (const char* item : items)
            block->AddItem(item);
        block->Prg->Name = "CTRL.0";
        return block;
    }

    bool Build(TAssembly& assembly) { return BuildPlanProgram(project_->Sink, dir_.File("ee.asm"), sim_, assembly); }

    std::string Reg(const TAssembly& assembly, const std::string& name) const
    {
        const auto it = assembly.Symbols.find(name);
        EXPECT_NE(it, assembly.Symbols.end()) << name;
        return "reg(" + Hex(it == assembly.Symbols.end() ? 0 : static_cast<uint32_t>(it->second)) + ")";
    }

    std::string Cpu() const { return GpsimProcessor(device_); }

    std::string device_;
    std::unique_ptr<TSourceProject> project_;
    TTempDir dir_;
    TPicSim sim_;
};

// Where the two blocks' bytes lie: checksum cells and data cells.
struct TLayout {
    bool Checksum;
    int FirstSum = -1, SecondSum = -1;
    int FirstData, SecondData;
};

TLayout LayoutOf(bool checksum)
{
    if (checksum)
        return {true, 0, 4, 1, 5};
    return {false, -1, -1, 0, 3};
}

// The script of one life of the plan: the EEPROM is seeded, the program
// starts and reads it; the variables get new values and a PRG edge stores
// them; after a reset they are read back. cell(i) names EEPROM byte i;
// prefix loads the modules an external EEPROM needs. damage: the first
// block's checksum is spoiled before the reset.
std::string LifeScript(const TAssembly& assembly, const TLayout& layout, const std::function<std::string(int)>& cell,
                       const std::string& prefix, bool damage,
                       const std::function<std::string(const TAssembly&, const std::string&)>& reg)
{
    std::ostringstream s;
    s << prefix;
    auto seed = [&](int first, const uint8_t* bytes, size_t n, int sumCell) {
        for (size_t i = 0; i < n; ++i)
            s << cell(first + static_cast<int>(i)) << " = " << Hex(bytes[i]) << "\n";
        if (sumCell >= 0)
            s << cell(sumCell) << " = " << Hex(Sum(bytes, n)) << "\n";
    };
    seed(layout.FirstData, seeded, 3, layout.FirstSum);
    seed(layout.SecondData, seeded + 3, 2, layout.SecondSum);
    s << "break c " << StartedCycles << "\nrun\n";
    const char* names[] = {"VA", "VB", "VC", "VD", "VE"};
    s << "echo RESULTS\n";
    for (const char* name : names)
        s << reg(assembly, name) << "\n";
    for (int i = 0; i < 5; ++i)
        s << reg(assembly, names[i]) << " = " << Hex(written[i]) << "\n";
    s << reg(assembly, "CTRL") << " = 1\n";
    s << "break c " << WrittenCycles << "\nrun\n";
    for (int i = 0; i < 7; ++i)
        s << cell(i) << "\n";
    for (const char* name : names)
        s << reg(assembly, name) << " = 0\n";
    s << reg(assembly, "CTRL") << " = 0\n";
    if (damage)
        s << cell(layout.FirstSum) << " = " << Hex(Sum(written, 3) ^ 0x01) << "\n";
    s << "reset\nbreak c " << WrittenCycles + StartedCycles << "\nrun\n";
    for (const char* name : names)
        s << reg(assembly, name) << "\n";
    return s.str();
}

// The expected answers of LifeScript, in order; gpsim answers a register
// write with the new value too.
std::vector<uint32_t> LifeAnswers(const TLayout& layout, bool damage)
{
    std::vector<uint32_t> answers(seeded, seeded + 5);
    answers.insert(answers.end(), written, written + 5);
    answers.push_back(1);
    std::vector<uint32_t> cells(7, 0);
    for (int i = 0; i < 3; ++i)
        cells[layout.FirstData + i] = written[i];
    for (int i = 0; i < 2; ++i)
        cells[layout.SecondData + i] = written[3 + i];
    if (layout.Checksum) {
        cells[layout.FirstSum] = Sum(written, 3);
        cells[layout.SecondSum] = Sum(written + 3, 2);
    }
    answers.insert(answers.end(), cells.begin(), cells.end());
    answers.insert(answers.end(), 6, 0u);
    for (int i = 0; i < 5; ++i)
        answers.push_back(damage && i < 3 ? 0u : written[i]);
    return answers;
}

struct TInternalRow {
    const char* Device;
    bool Checksum;
    bool Damage;
};

const TInternalRow internalRows[] = {
    {"PIC16F887", false, false}, {"PIC16F887", true, false},   {"PIC16F887", true, true},
    {"PIC16F1823", false, false}, {"PIC16F1823", true, true},  {"PIC18F4520", false, false},
    {"PIC18F4520", true, false},  {"PIC18F4520", true, true},
};

class InternalEEPlan : public EEPlan, public ::testing::WithParamInterface<TInternalRow> {};

// Two blocks on the data EEPROM: with checksums the first keeps its sum at 0
// and data at 1..3, the second its sum at 4 and data at 5..6.
TEST_P(InternalEEPlan, StoresOnPrgAndReadsBackAtTheNextStart)
{
    const TInternalRow& row = GetParam();
    Open(row.Device);
    TOEE* first = Block("EE1", row.Checksum, {"VA", "VB", "VC"}, 100);
    TOEE* second = Block("EE2", row.Checksum, {"VD", "VE"}, 300);
    TAssembly assembly;
    ASSERT_TRUE(Build(assembly));
    const TLayout layout = LayoutOf(row.Checksum);
    EXPECT_EQ(first->StartAddress, layout.FirstData);
    EXPECT_EQ(second->StartAddress, layout.SecondData);

    const std::string cpu = Cpu();
    auto cell = [&](int i) { return cpu + ".eeData[" + std::to_string(i) + "]"; };
    auto reg = [this](const TAssembly& a, const std::string& name) { return Reg(a, name); };
    const std::string log = RunGpsim(assembly.CodFile, LifeScript(assembly, layout, cell, "", row.Damage, reg));
    EXPECT_EQ(ResultValues(log), LifeAnswers(layout, row.Damage)) << log;
}

INSTANTIATE_TEST_SUITE_P(Devices, InternalEEPlan, ::testing::ValuesIn(internalRows), [](const auto& info) {
    return std::string(info.param.Device) + (info.param.Checksum ? "_checksum" : "") +
           (info.param.Damage ? "_damaged" : "");
});

// A cell that already holds its value is not written: with VA = 5 and VB
// left 0 on a blank EEPROM, a PRG edge starts exactly one write.
TEST_F(EEPlan, OnlyChangedCellsAreWritten)
{
    Open("PIC16F887");
    Block("EE1", false, {"VA", "VB"}, 100);
    AddElement("SETUP").MainCode = [] {
        GenMovlw(5, 0);
        GenMovwf("VA", 0);
        GenBsf("CTRL,0");
    };
    TAssembly assembly;
    ASSERT_TRUE(Build(assembly));
    const auto eecon1 = assembly.Symbols.find("EECON1");
    ASSERT_NE(eecon1, assembly.Symbols.end());
    TSimRequest request;
    request.Processor = Cpu();
    request.MaxCycles = StartedCycles;
    request.LogWrites = {static_cast<uint32_t>(eecon1->second)};
    const TSimResult result = sim_.Run(request);
    ASSERT_TRUE(result.Ran) << result.Log;
    int writes = 0;
    for (const TRamWrite& write : result.Writes)
        if ((write.Value & 0x02) && !(write.Was & 0x02))
            ++writes;
    EXPECT_EQ(writes, 1);
}

// No items: no code at all; a device without data EEPROM, or one that
// reaches it through NVMCON1 instead of EECON1 (16LF18313), refuses the
// internal kind with a hint and the program still assembles.
TEST_F(EEPlan, EmptyBlocksAndMissingEepromsWriteNoCode)
{
    for (const char* device : {"PIC16F887", "PIC12F509", "PIC16LF18313"}) {
        SCOPED_TRACE(device);
        Open(device);
        Block("EE1", true, {}, 100);
        const bool hasEeprom = std::string(device) == "PIC16F887";
        if (!hasEeprom)
            Block("EE2", true, {"VA"}, 300);
        TidyProject();
        const std::string source = CompilePlanSource(dir_.File("ee.asm"));
        ASSERT_FALSE(source.empty());
        EXPECT_EQ(source.find("INTERNAL_"), std::string::npos);
        EXPECT_EQ(source.find("EE1"), std::string::npos);
        EXPECT_EQ(project_->Shown(101), !hasEeprom);
        EXPECT_TRUE(sim_.Assemble(source).Ok);
        TearDown();
        ObjList.Clear();
    }
}

// The baseline core's two-level stack cannot hold block routine, bus
// routine and delay: the external kind is refused and writes no calls.
TEST_F(EEPlan, ExternalEepromIsRefusedOnTheBaselineCore)
{
    Open("PIC12F509");
    CreateObjectByType(otIIBase, 100, 500)->Name = "BUS";
    TOEE* block = Block("EE1", false, {"VA"}, 100);
    block->Kind = eeExternal;
    block->InterfaceName = "BUS";
    TidyProject();
    CompilePlanSource(dir_.File("ee.asm"));
    EXPECT_TRUE(project_->Shown(EEStackMessage));
}

TEST_F(EEPlan, UnknownItemsAreReported)
{
    Open("PIC18F4520");
    Block("EE1", false, {"VA", "NOSUCH"}, 100);
    TidyProject();
    CompilePlanSource(dir_.File("ee.asm"));
    EXPECT_TRUE(project_->Shown(68));
}

// ---- external 24-series EEPROM ----

struct TExternalRow {
    const char* Device;
    const char* Module; // gpsim module
    uint32_t Size;
    bool Checksum;
    bool Damage;
};

const TExternalRow externalRows[] = {
    {"PIC16F887", "e24xx024", 256, true, false},     {"PIC16F887", "e24xx16b", 2048, true, true},
    {"PIC16F1823", "e24xx024", 256, false, false},   {"PIC18F4520", "e24xx256", 32768, true, false},
    {"PIC18F4520", "e24xx16b", 2048, false, false},
};

class ExternalEEPlan : public EEPlan, public ::testing::WithParamInterface<TExternalRow> {
protected:
    void AddBus()
    {
        auto* base = static_cast<TOIIBase*>(CreateObjectByType(otIIBase, 100, 500));
        base->Name = "BUS";
        base->SdaPin = "RC.4";
        base->SclPin = "RC.3";
    }

    void MakeExternal(TOEE& block, uint32_t size)
    {
        block.Kind = eeExternal;
        block.InterfaceName = "BUS";
        block.Size = size;
    }

    // The EEPROM on the base's pins RC.4 (SDA) and RC.3 (SCL), with pull-ups.
    static std::string BusModules(const std::string& cpu, const std::string& module)
    {
        return cpu + ".frequency = 4000000\nmodule library libgpsim_modules\nmodule load " + module +
               " ee\nmodule load pullup pusda\nmodule load pullup puscl\n"
               "pusda.resistance = 4700\npuscl.resistance = 4700\nnode sda\nnode scl\n"
               "attach sda portc4 ee.SDA pusda.pin\nattach scl portc3 ee.SCL puscl.pin\n";
    }
};

TEST_P(ExternalEEPlan, StoresOnPrgAndReadsBackAtTheNextStart)
{
    const TExternalRow& row = GetParam();
    Open(row.Device);
    AddBus();
    TOEE* first = Block("EE1", row.Checksum, {"VA", "VB", "VC"}, 100);
    TOEE* second = Block("EE2", row.Checksum, {"VD", "VE"}, 300);
    MakeExternal(*first, row.Size);
    MakeExternal(*second, row.Size);
    TAssembly assembly;
    ASSERT_TRUE(Build(assembly));
    const TLayout layout = LayoutOf(row.Checksum);

    auto cell = [](int i) { return "ee.eeData[" + std::to_string(i) + "]"; };
    auto reg = [this](const TAssembly& a, const std::string& name) { return Reg(a, name); };
    const std::string script = LifeScript(assembly, layout, cell, BusModules(Cpu(), row.Module), row.Damage, reg);
    const std::string log = RunGpsim(assembly.CodFile, script);
    EXPECT_EQ(ResultValues(log), LifeAnswers(layout, row.Damage)) << log;
}

INSTANTIATE_TEST_SUITE_P(Devices, ExternalEEPlan, ::testing::ValuesIn(externalRows), [](const auto& info) {
    return std::string(info.param.Device) + "_" + info.param.Module + (info.param.Checksum ? "_checksum" : "") +
           (info.param.Damage ? "_damaged" : "");
});

// A 2048-byte part takes address bits 10..8 in the control byte and one
// address byte; a 32K part two address bytes. The write routine is called
// with an address above 256 that the plan's own layout never reaches.
TEST_F(ExternalEEPlan, HighAddressesReachTheirCell)
{
    for (const auto& [module, size, address] :
         {std::tuple{"e24xx16b", 2048u, 0x534u}, std::tuple{"e24xx256", 32768u, 0x1234u}}) {
        SCOPED_TRACE(module);
        Open("PIC16F887");
        AddBus();
        TOEE* block = Block("EX", false, {"VA"}, 100);
        MakeExternal(*block, size);
        AddElement("DONE").MainCode = [address = address] {
            GenBtfsc("DONE,0");
            GenGoto("HIGH_DONE");
            GenMovlw(address & 0xFF, 0);
            GenMovwf("SYS_TMP4", 0);
            GenMovlw(address >> 8, 0);
            GenMovwf("SYS_TMP5", 0);
            GenMovlw(0x77, 0);
            GenCall("EX_WR");
            GenBsf("DONE,0");
            GenSetBank(-1);
            GenLabel("HIGH_DONE");
        };
        TAssembly assembly;
        ASSERT_TRUE(Build(assembly));
        const std::string script = BusModules(Cpu(), module) + "break c " + std::to_string(StartedCycles) +
                                   "\nrun\necho RESULTS\nee.eeData[" + std::to_string(address) + "]\nee.eeData[" +
                                   std::to_string(address & 0xFF) + "]\n";
        const std::string log = RunGpsim(assembly.CodFile, script);
        EXPECT_EQ(ResultValues(log), (std::vector<uint32_t>{0x77, 0})) << log;
        TearDown();
        ObjList.Clear();
    }
}

} // namespace
