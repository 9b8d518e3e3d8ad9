// Plans with tables, LCD texts, copied texts and the arithmetic library on
// the 12-bit core, where a computed jump and a CALL reach only the first 256
// words of a page: random plans from fixed seeds, of every size up to the
// whole program memory, on devices of one, two and four pages. Every plan
// that fits the memory builds without any message, every table lies whole
// in the first half of a page (read from the gpasm listing) and every jump
// and call reached from reset lands on its label. gpsim has no 4-page
// baseline device; the table and LCD plan tests run the same code on the
// 12F508, 12F509 and 16F505.

#include "ListingJumps.h"
#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OCall.h"
#include "blocks/logic/OGatter.h"
#include "blocks/logic/OMathe.h"
#include "blocks/logic/OTabelle.h"
#include "blocks/periph/OLCDBase.h"
#include "blocks/periph/OLCDText.h"
#include "blocks/periph/OUniCopy.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

namespace {

constexpr int32_t FirstHalf = 256;
constexpr int32_t PageWords = 512;

struct TBaselineDevice {
    const char* Device;
    const char* LcdPort; // data on bits 0..3, RS on bit 4, E on bit 5; null: no display fits
    const char* Input;
    int ArithmeticWidth; // the widest arithmetic whose variables the RAM holds: 0..2 = 8..24 bits, -1 none
};

const TBaselineDevice devices[] = {
    {"PIC16F57", "RC", "RA.0", 2},
    {"PIC16F505", "RC", "RB.0", 1},
    {"PIC16F54", "RB", "RA.0", 0},
    {"PIC12F509", nullptr, "GP.3", 1},
};

// A table of the plan: its label and its program words.
struct TTableSpan {
    std::string Label;
    int32_t Words;
};

class TRandomPlan {
public:
    explicit TRandomPlan(unsigned seed) : rng_(seed) {}

    // Gates as filler code, tables with calls, multiplications and
    // divisions, LCD texts and a copied text.
    void Build(const TBaselineDevice& device, int fillerGates)
    {
        Start();
        for (int i = 0; i < fillerGates; ++i)
            AddGate(device, i);
        for (int i = Pick(0, 3); i > 0; --i)
            AddTable(i);
        for (int i = Pick(0, 5); i > 0; --i)
            AddArithmetic(i, Pick(0, device.ArithmeticWidth), Pick(0, 1) ? mfMultiply : mfDivide);
        if (device.LcdPort != nullptr && Pick(0, 3) > 0) {
            AddLcd(device, Pick(1, 3));
            if (Pick(0, 1))
                AddLcdValue();
        }
        if (Pick(0, 1))
            AddCopyText();
        TidyProject();
    }

    // A module with one text.
    void BuildLcdText(const TBaselineDevice& device)
    {
        Start();
        AddLcd(device, 1);
        TidyProject();
    }

    // Every multiplication and division the RAM holds, written ahead of the
    // display driver with its decimal conversion.
    void BuildLibraryAheadOfDriver(const TBaselineDevice& device)
    {
        Start();
        int i = 0;
        for (int width = 0; width <= device.ArithmeticWidth; ++width)
            for (uint8_t function : {mfMultiply, mfDivide})
                AddArithmetic(++i, width, function);
        AddLcd(device, 1);
        AddLcdValue();
        TidyProject();
    }

    // The variables the plan's blocks declare; a plan whose RAM does not
    // hold them all does not fit the device.
    const std::vector<std::string>& Variables() const { return variables_; }

    // Read after the plan is tidied, which numbers the blocks' names anew.
    std::vector<TTableSpan> Spans() const
    {
        std::vector<TTableSpan> spans;
        for (const auto& span : spans_)
            spans.push_back(span());
        return spans;
    }

private:
    void Start()
    {
        ObjList.Clear();
        spans_.clear();
        declaredWidths_.clear();
        variables_.clear();
        CurrentPage = 0;
        for (const char* name : {"TRIG", "IDX1", "IDX2", "IDX3", "C1", "C2", "C3"})
            AddElement(name);
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    std::string Text(int length)
    {
        std::string text;
        for (int i = 0; i < length; ++i)
            text += static_cast<char>('A' + Pick(0, 25));
        return text;
    }

    // The gates pass a bit on through two bytes, over and over: the RAM of
    // the smallest devices holds them.
    static std::string ChainBit(int i) { return "CH" + std::to_string(i / 8 % 2) + "." + std::to_string(i % 8); }

    void AddGate(const TBaselineDevice& device, int i)
    {
        auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100 + 60 * (i % 40), 100 + 300 * (i / 40)));
        gate->Function = gfAnd;
        gate->InputCount = 2;
        gate->Layout();
        gate->Inputs[0]->SetSignalName(i == 0 ? device.Input : ChainBit(i - 1));
        gate->Inputs[1]->SetSignalName(device.Input);
        gate->Output->SetSignalName(ChainBit(i));
    }

    void AddTable(int i)
    {
        const std::string name = "TBL" + std::string(1, static_cast<char>('A' + i));
        auto* table = static_cast<TOTabelle*>(CreateObjectByType(otTabelle, 600, 100 * i));
        table->SetName(name);
        table->Is16Bit = Pick(0, 3) == 0 ? 1 : 0;
        table->Length = static_cast<uint32_t>(Pick(1, table->Is16Bit ? 100 : 220));
        spans_.push_back([table] {
            return TTableSpan{table->Name, static_cast<int32_t>(table->Length * (table->Is16Bit ? 2 : 1))};
        });
        auto* call = static_cast<TOCall*>(CreateObjectByType(otCall, 900, 100 * i));
        call->Name = name;
        call->Layout();
        call->In->SetSignalName("IDX" + std::to_string(i));
        call->Out->SetSignalName("OUT" + std::to_string(i));
    }

    // Each calls a library routine; the routines are written ahead of the
    // elements' own subroutines and push them on.
    void AddArithmetic(int i, int width, uint8_t function)
    {
        const std::string operand = "OP" + std::to_string(width);
        if (declaredWidths_.insert(width).second)
            AddElement(operand, width + 1);
        variables_.push_back(operand);
        auto* block = static_cast<TOMathe*>(CreateObjectByType(otMathe, 1200, 100 * i));
        block->Function = function;
        block->DataWidth = static_cast<uint8_t>(width);
        block->Layout();
        block->A->SetSignalName(operand);
        block->B->SetSignalName(Pick(0, 1) ? operand : std::to_string(Pick(1, 200)));
        block->Out->SetSignalName("AR" + std::to_string(i));
        variables_.push_back("AR" + std::to_string(i));
    }

    void AddLcd(const TBaselineDevice& device, int texts)
    {
        auto* module = static_cast<TOLCDBase*>(CreateObjectByType(otLCDBase, 100, 2000));
        module->SetName("LCD");
        module->Lines = 2;
        module->Characters = 16;
        module->Port = device.LcdPort;
        module->RSPin = std::string(device.LcdPort) + ".4";
        module->EPin = std::string(device.LcdPort) + ".5";
        for (int i = texts; i > 0; --i) {
            auto* text = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 300, 2000 + 100 * i));
            text->DisplayName = "LCD";
            text->Mode = lmText;
            text->Texts = {Text(Pick(1, 30)), "", "", ""};
            text->Layout();
            text->Trigger->SetSignalName("TRIG." + std::to_string(i));
            spans_.push_back([text] {
                return TTableSpan{text->Name + "_TEXT1", static_cast<int32_t>(text->Texts[0].size()) + 1};
            });
        }
    }

    // A value in decimal brings the driver's conversion routines.
    void AddLcdValue()
    {
        auto* value = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 300, 1900));
        value->DisplayName = "LCD";
        value->Mode = lmDecimal;
        value->Layout();
        value->Trigger->SetSignalName("TRIG.0");
        value->Val->SetSignalName("C1");
    }

    void AddCopyText()
    {
        auto* copy = static_cast<TOUniCopy*>(CreateObjectByType(otUNICOPY, 300, 3000));
        copy->Mode = cmAlways;
        copy->CopyText = true;
        copy->Entries = {{"72", "C1"}, {"105", "C2"}, {"0", "C3"}};
        copy->Layout();
        spans_.push_back([copy] { return TTableSpan{copy->Name, static_cast<int32_t>(copy->Entries.size()) + 1}; });
    }

    std::mt19937 rng_;
    std::vector<std::function<TTableSpan()>> spans_;
    std::set<int> declaredWidths_;
    std::vector<std::string> variables_;
};

// Builds the plan in the list; false when it does not fit the device's
// program memory or RAM. Any message, a table beyond the first half of its
// page and a jump or call that misses its label are test failures.
bool BuildsWithTablesInReach(TSourceProject& project, const TRandomPlan& plan, const std::string& context)
{
    TTempDir dir;
    project.Sink.Messages.clear();
    const std::string source = CompilePlanSource(dir.File("plan.asm"));
    if (project.Shown(39) || project.Shown(22))
        return false;
    const auto& variables = plan.Variables();
    if (std::any_of(variables.begin(), variables.end(), [](const std::string& name) { return !IsRegisterName(name); }))
        return false;
    const std::vector<TTableSpan> spans = plan.Spans();
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << context << " " << m.Heading << ": " << m.Text;
    if (source.empty()) {
        ADD_FAILURE() << context << ": no source";
        return true;
    }
    const TAssembly assembly = TPicSim().Assemble(source);
    if (!assembly.Ok) {
        ADD_FAILURE() << context << "\n" << assembly.Errors;
        return true;
    }
    for (const TTableSpan& span : spans) {
        const auto label = assembly.Symbols.find(span.Label);
        if (label == assembly.Symbols.end()) {
            ADD_FAILURE() << context << ": no table " << span.Label;
            continue;
        }
        EXPECT_LE(label->second % PageWords + span.Words, FirstHalf)
            << context << " " << span.Label << " at " << label->second;
    }
    const TJumpReport report = CheckListingJumps(assembly, TJumpCore::Baseline, PicDevice.ProgramSize);
    for (const std::string& fault : report.Faults)
        ADD_FAILURE() << context << ": " << fault;
    return true;
}

class BaselineTablePlacement : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(BaselineTablePlacement, EveryPlanThatFitsBuildsWithItsTablesInFirstHalvesOfPages)
{
    const TBaselineDevice& device = devices[GetParam()];
    TSourceProject project(device.Device);
    ASSERT_TRUE(project.Loaded()) << device.Device;
    ASSERT_TRUE(Core12Bit);
    const int maxGates = static_cast<int>(PicDevice.ProgramSize) / 7;
    int built = 0;
    int32_t largest = 0;
    for (unsigned seed = 1; seed <= 80; ++seed) {
        TRandomPlan plan(seed);
        plan.Build(device, static_cast<int>(seed * 7919 % static_cast<unsigned>(maxGates)));
        if (!BuildsWithTablesInReach(project, plan, std::string(device.Device) + " seed " + std::to_string(seed)))
            continue;
        ++built;
        largest = std::max(largest, ProgramCounter);
    }
    EXPECT_GE(built, 8) << device.Device;
    // Plans up to most of the memory, not only small ones.
    EXPECT_GT(largest, static_cast<int32_t>(PicDevice.ProgramSize) * 3 / 4) << device.Device;
}

// One LCD module and one text: behind the main loop its table would lie in
// the second half of page 0.
TEST_P(BaselineTablePlacement, SmallestLcdPlanBuilds)
{
    const TBaselineDevice& device = devices[GetParam()];
    if (device.LcdPort == nullptr)
        GTEST_SKIP() << device.Device << " has no port for a display";
    TSourceProject project(device.Device);
    ASSERT_TRUE(project.Loaded()) << device.Device;
    TRandomPlan plan(1);
    plan.BuildLcdText(device);
    EXPECT_TRUE(BuildsWithTablesInReach(project, plan, device.Device));
}

// The arithmetic library ahead of the display driver pushes the driver's
// routines into the second half of page 0, where a CALL cannot reach them:
// the calls go through a vector and the plan builds.
TEST_P(BaselineTablePlacement, RoutinesPastTheFirstHalfOfAPageAreCalledThroughAVector)
{
    const TBaselineDevice& device = devices[GetParam()];
    // The 16F54's RAM holds the display driver's bytes but not the
    // arithmetic routines' scratch bytes besides.
    if (device.LcdPort == nullptr || device.ArithmeticWidth < 1)
        GTEST_SKIP() << device.Device << " holds no library ahead of a display driver";
    TSourceProject project(device.Device);
    ASSERT_TRUE(project.Loaded()) << device.Device;
    TRandomPlan plan(1);
    plan.BuildLibraryAheadOfDriver(device);
    ASSERT_TRUE(BuildsWithTablesInReach(project, plan, device.Device));
    EXPECT_NE(AsmFile.find("CALL SYSCALL_0"), std::string::npos) << device.Device;
}

INSTANTIATE_TEST_SUITE_P(Devices, BaselineTablePlacement, ::testing::Range(0, static_cast<int>(std::size(devices))),
                         [](const auto& info) { return std::string(devices[info.param].Device); });
