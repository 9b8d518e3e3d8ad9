// LCD plans compiled by the compile driver, assembled by gpasm and run in
// gpsim: every write to the LCD port is fed to a display controller model,
// and the characters it ends up showing at each position equal what the
// simulated display shows for the same plan. Texts, multi-line texts,
// decimal, hexadecimal and binary values, constant and variable positions,
// on 1-, 2- and 4-line displays.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OMathe.h"
#include "blocks/periph/OLCDBase.h"
#include "blocks/periph/OLCDText.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/Simulation.h"
#include "support/HD44780Model.h"
#include "support/ListingLines.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct TVariable {
    const char* Name;
    int Bytes;
    uint32_t Value;
};

// One output block: a mode with its options, a text or a value variable,
// a constant or variable position.
struct TOutput {
    uint8_t Mode;
    const char* Text = "";
    const char* Value = "";
    uint8_t X = 0, Y = 0;
    const char* XVariable = "";
    const char* YVariable = "";
    bool ShowZeros = false;
    bool FixedLength = false;
    uint8_t Digits = 3;
    std::vector<const char*> MoreTexts = {};
};

// An arithmetic block ahead of the outputs: Out := A op B.
struct TArithmetic {
    uint8_t Function, Width;
    const char* A;
    const char* B;
    const char* Out;
};

struct TDisplayRow {
    const char* Name;
    uint8_t Lines, Characters;
    uint8_t Controller;
    std::vector<TOutput> Outputs;
    std::vector<std::string> Expected; // what the display shows, line by line
    std::vector<TArithmetic> Arithmetic = {};
};

const std::vector<TVariable> variables = {
    {"V8", 1, 7}, {"V8B", 1, 0x05}, {"V8C", 1, 0xA5}, {"V8D", 1, 0x3C}, {"V16", 2, 0x1A2B},
    {"V16B", 2, 1007}, {"V32", 4, 4000000123u}, {"XPOS", 1, 14}, {"YPOS", 1, 2}, {"XHALF", 1, 7},
};

const std::vector<TDisplayRow> displayRows = {
    {"4x20",
     4,
     20,
     lcHD44780,
     {
         {lmMultiText, "Tovira LCD", "", 0, 0, "", "", false, false, 3, {"Line 2", "Line 3", "Line 4"}},
         {lmDecimal, "", "V32", 10, 0},
         {lmHex, "", "V16", 8, 1},
         {lmDecimal, "", "V8", 17, 1, "", "", true},
         {lmBinary, "", "V8B", 8, 2, "", "", false, true, 4},
         {lmText, "T=#223#", "", 0, 0, "XPOS", "YPOS"},
         {lmDecimal, "", "V8", 17, 2},
         {lmDecimal, "", "V16B", 7, 3, "", "", false, true, 3},
         {lmBinary, "", "V8C", 12, 3, "", "", true, true, 8},
     },
     {"Tovira LCD4000000123", "Line 2  1A2B     007", "Line 3   101  T=\xDF  7", "Line 4 007  10100101"}},
    {"KS0073 4x20",
     4,
     20,
     lcKS0073,
     {
         {lmMultiText, "KS0073", "", 0, 0, "", "", false, false, 3, {"second", "third", "fourth\u00B0"}},
         {lmHex, "", "V32", 12, 3},
         {lmBinary, "", "V8D", 10, 1},
         {lmDecimal, "", "V8", 8, 2, "", "", false, true, 2},
         // Leading zeros blank from the first printed digit: 0xA5's last four bits print " 101".
         {lmBinary, "", "V8C", 10, 0, "", "", false, true, 4},
         {lmBinary, "", "V16", 12, 2, "", "", false, true, 7},
     },
     {"KS0073     101      ", "second      111100  ", "third    7   101011 ", "fourth\xB0     EE6B287B"}},
    {"2x16",
     2,
     16,
     lcHD44780,
     {
         {lmMultiText, "Tovira 2x16", "", 0, 0, "", "", false, false, 3, {"Line 2"}},
         {lmHex, "", "V16", 12, 0},
         {lmBinary, "", "V8B", 0, 1, "", "", false, true, 4},
         {lmDecimal, "", "V8", 7, 1},
         {lmDecimal, "", "V8", 13, 1, "", "", true},
     },
     {"Tovira 2x16 1A2B", " 101 2   7   007"}},
    {"1x16",
     1,
     16,
     lcHD44780,
     {
         {lmMultiText, "Tovira 1x16 LCD!"},
         {lmDecimal, "", "V8", 10, 0},
         {lmText, "AB", "", 0, 0, "XHALF"},
         {lmHex, "", "V8D", 14, 0},
     },
     {"Tovira AB1  7C3C"}},
    // Prints longer than the rest of their line stop at its end, as the
    // window shows them: nothing runs on into another line.
    {"3x10 past the line ends",
     3,
     10,
     lcHD44780,
     {
         {lmMultiText, "Tovira LCD 3x10", "", 0, 0, "", "", false, false, 3, {"Line 2 is long", "L3"}},
         {lmDecimal, "", "V16B", 8, 0},
         {lmText, "Hello", "", 7, 1},
         {lmHex, "", "V32", 5, 2},
     },
     {"Tovira L 1", "Line 2 Hel", "L3   EE6B2"}},
    // The KS0073's one line is linear, no half lines. A code 0 ends a text.
    {"KS0073 1x14",
     1,
     14,
     lcKS0073,
     {{lmDecimal, "", "V8", 0, 0}, {lmText, "abcdef", "", 11, 0}, {lmText, "x#0#yz", "", 5, 0}},
     {"  7  x     abc"}},
    // An odd width: the last column of the second half line, and a print
    // across the middle.
    {"1x21",
     1,
     21,
     lcHD44780,
     {{lmText, "m", "", 20, 0}, {lmText, "AB", "", 0, 0, "XHALF"}, {lmDecimal, "", "V8", 9, 0}},
     {"       AB  7        m"}},
};

// The display on a port's low nibble with RS on bit 4 and E on bit 5; the
// outputs print on a rising trigger pin.
struct TLcdDevice {
    const char* Device;
    const char* Port; // "RB": RB.0..RB.3 data, RB.4 RS, RB.5 E
    const char* PortRegister;
    TPlanPort Trigger;
};

// gpsim's p16f505 writes PORTB's value into PCL: the display sits on port C there.
const TLcdDevice devices[] = {
    {"PIC16F887", "RB", "PORTB", {"RC.0", "portc0"}},
    {"PIC18F4520", "RB", "PORTB", {"RC.0", "portc0"}},
    {"PIC16F1823", "RC", "PORTC", {"RA.4", "porta4"}},
    {"PIC16F505", "RC", "PORTC", {"RB.0", "portb0"}},
};

// Displays the 12-bit core holds: texts from tables and values, and the
// smallest plan, one text, whose table behind the main loop would lie in the
// second half of page 0.
const TDisplayRow baselineRows[] = {
    {"2x16 12-bit",
     2,
     16,
     lcHD44780,
     {
         {lmMultiText, "Tovira", "", 0, 0, "", "", false, false, 3, {"12-bit"}},
         {lmHex, "", "V8D", 12, 1},
         {lmDecimal, "", "V8", 13, 0},
     },
     {"Tovira         7", "12-bit      3C  "}},
    {"one text", 2, 16, lcHD44780, {{lmText, "Hello", "", 3, 1}}, {"                ", "   Hello        "}},
    {"KS0073 1x14 12-bit", 1, 14, lcKS0073, {{lmText, "abcdef", "", 11, 0}}, {"           abc"}},
    // The arithmetic library ahead of the driver pushes the driver's routines
    // into the second half of page 0, where a CALL cannot reach them.
    {"products 12-bit",
     2,
     16,
     lcHD44780,
     {
         {lmDecimal, "", "P16", 0, 0},
         {lmDecimal, "", "Q16", 11, 0},
         {lmDecimal, "", "P8", 0, 1},
         {lmDecimal, "", "Q8", 8, 1},
     },
     {"      7049   957", " 9900    23     "},
     {
         {mfMultiply, 1, "V16B", "7", "P16"},
         {mfDivide, 1, "V16", "7", "Q16"},
         {mfMultiply, 0, "V8C", "V8D", "P8"},
         {mfDivide, 0, "V8C", "V8", "Q8"},
     }},
};

constexpr int BaselineDevice = 3;
// Rows below 0 are baselineRows: -1 the first.
constexpr int BaselineRowCount = static_cast<int>(std::size(baselineRows));
constexpr uint16_t BaselineConfig = 0x0FF4; // internal RC, RB4 a port pin, watchdog off

constexpr uint64_t RunCycles = 600000; // start-up, the display's initialisation and every output

class LCDPlan : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    void SetUp() override
    {
        project_ = std::make_unique<TSourceProject>(Device());
        ASSERT_TRUE(project_->Loaded()) << Device();
        // Internal oscillator: RB4 and RB5 are port pins.
        if (Baseline())
            ProjectSettings.ConfigWords[0] = BaselineConfig;
        CurrentPage = 0;
    }
    void TearDown() override { project_.reset(); }

    const TLcdDevice& Lcd() const { return devices[std::get<0>(GetParam())]; }
    const char* Device() const { return Lcd().Device; }
    bool Baseline() const { return std::get<0>(GetParam()) == BaselineDevice; }
    const TDisplayRow& Row() const
    {
        const int row = std::get<1>(GetParam());
        return row < 0 ? baselineRows[static_cast<size_t>(-row - 1)] : displayRows[static_cast<size_t>(row)];
    }

    // Each variable gets its value on every main loop pass, before the
    // output blocks read it.
    void BuildPlan()
    {
        for (const TVariable& variable : variables) {
            TDeclaringElement& element = AddElement(variable.Name, variable.Bytes);
            element.MainCode = [variable] {
                for (uint8_t k = 0; k < variable.Bytes; ++k) {
                    GenMovlw(variable.Value, k);
                    GenMovwf(variable.Name, k);
                }
            };
        }
        int y = 200;
        for (const TArithmetic& spec : Row().Arithmetic) {
            auto* block = static_cast<TOMathe*>(CreateObjectByType(otMathe, 600, y += 100));
            block->Function = spec.Function;
            block->DataWidth = spec.Width;
            block->Layout();
            block->A->SetSignalName(spec.A);
            block->B->SetSignalName(spec.B);
            block->Out->SetSignalName(spec.Out);
        }
        module_ = static_cast<TOLCDBase*>(CreateObjectByType(otLCDBase, 100, 100));
        module_->SetName("LCD");
        module_->Lines = Row().Lines;
        module_->Characters = Row().Characters;
        module_->Controller = Row().Controller;
        module_->Port = Lcd().Port;
        module_->RSPin = std::string(Lcd().Port) + ".4";
        module_->EPin = std::string(Lcd().Port) + ".5";
        for (const TOutput& spec : Row().Outputs) {
            auto* text = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 100, y += 100));
            text->DisplayName = "LCD";
            text->Mode = spec.Mode;
            text->Texts = {spec.Text, "", "", ""};
            for (size_t i = 0; i < spec.MoreTexts.size(); ++i)
                text->Texts[i + 1] = spec.MoreTexts[i];
            text->X = spec.X;
            text->Y = spec.Y;
            text->XVariable = spec.XVariable;
            text->YVariable = spec.YVariable;
            text->ShowZeros = spec.ShowZeros ? 1 : 0;
            text->FixedLength = spec.FixedLength;
            text->Digits = spec.Digits;
            text->Layout();
            text->Trigger->SetSignalName(Lcd().Trigger.Signal);
            if (*spec.Value)
                text->Val->SetSignalName(spec.Value);
            texts_.push_back(text);
        }
        TidyProject();
    }

    // The plan's own simulation: one tick with CF high prints every block.
    std::vector<std::string> Simulated()
    {
        SimResetAll();
        for (const TVariable& variable : variables)
            if (uint32_t* signal = FindSignal(variable.Name))
                *signal = variable.Value;
        for (TOLCDText* text : texts_)
            text->Trigger->Value = 1;
        SimTick();
        SimTick();
        std::vector<std::string> lines;
        for (int y = 0; y < Row().Lines; ++y)
            lines.push_back(module_->Display->Visible(y, Row().Characters));
        SimClearAll();
        return lines;
    }

    TOLCDBase* module_ = nullptr;
    std::vector<TOLCDText*> texts_;
    std::unique_ptr<TSourceProject> project_;
    TTempDir dir_;
};

} // namespace

TEST_P(LCDPlan, DisplayShowsWhatTheSimulationShows)
{
    BuildPlan();
    const std::string source = CompilePlanSource(dir_.File("lcd.asm"));
    for (const auto& m : project_->Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    ASSERT_FALSE(source.empty());
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;

    TSimRequest request;
    request.Processor = GpsimProcessor(Device());
    request.Pins = {{Lcd().Trigger.Pin, true}};
    request.MaxCycles = RunCycles;
    request.LogWrites = {static_cast<uint32_t>(assembly.Symbols.at(Lcd().PortRegister))};
    const TSimResult result = sim.Run(request);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(result.InvalidAccess) << result.Log;
    const THD44780Model display =
        DecodePortWrites(result.Writes, Row().Lines, Row().Characters, Row().Controller == lcKS0073);
    EXPECT_TRUE(display.FourBitMode());

    const std::vector<std::string> simulated = Simulated();
    for (int y = 0; y < Row().Lines; ++y) {
        EXPECT_EQ(display.VisibleLine(y), simulated[static_cast<size_t>(y)]) << "line " << y;
        EXPECT_EQ(simulated[static_cast<size_t>(y)], Row().Expected[static_cast<size_t>(y)]) << "line " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, LCDPlan,
                         ::testing::Combine(::testing::Range(0, BaselineDevice),
                                            ::testing::Range(0, static_cast<int>(displayRows.size()))),
                         [](const auto& info) {
                             std::string name = std::string(devices[std::get<0>(info.param)].Device) + "_" +
                                                displayRows[static_cast<size_t>(std::get<1>(info.param))].Name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The 12-bit core: the text tables lie in the first half of a page, the
// smallest plan's on page 1, and the driver's table jump sets the page bits
// in STATUS.
INSTANTIATE_TEST_SUITE_P(TwelveBit, LCDPlan, ::testing::Combine(::testing::Values(BaselineDevice),
                                                                ::testing::Range(-BaselineRowCount, 0)));


namespace {

// The module alone on a port's low nibble, E on bit 5.
struct TPowerOnRow {
    const char* Device;
    const char* Port;
    uint32_t Hz;
    uint8_t Factor;
};

} // namespace

// The controller takes its first command 40 ms after power-on at the
// earliest (after the supply passes 2.7 V): the first E pulse comes no
// sooner at any clock, nor seconds later.
TEST(LCDPowerOn, FirstCommandComesFortyMillisecondsAfterResetAtEveryClock)
{
    const TPowerOnRow rows[] = {
        {"PIC16F505", "RC", 4000000, 1},   {"PIC16F887", "RB", 4000000, 1},   {"PIC16F887", "RB", 20000000, 3},
        {"PIC16F1823", "RC", 32000000, 1}, {"PIC18F4520", "RB", 24000000, 1}, {"PIC18F4520", "RB", 40000000, 2},
        {"PIC18F26K22", "RB", 64000000, 1},
    };
    for (const TPowerOnRow& row : rows) {
        SCOPED_TRACE(std::string(row.Device) + " at " + std::to_string(row.Hz) + " Hz x" + std::to_string(row.Factor));
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded());
        if (std::string(row.Device) == "PIC16F505")
            ProjectSettings.ConfigWords[0] = BaselineConfig;
        ProjectSettings.OscFrequency = row.Hz;
        CurrentPage = 0;
        auto* module = static_cast<TOLCDBase*>(CreateObjectByType(otLCDBase, 100, 100));
        module->SetName("LCD");
        module->Lines = 2;
        module->Port = row.Port;
        module->RSPin = std::string(row.Port) + ".4";
        module->EPin = std::string(row.Port) + ".5";
        module->DelayFactor = row.Factor;
        TTempDir dir;
        TPicSim sim;
        TAssembly assembly;
        ASSERT_TRUE(BuildPlanProgram(project.Sink, dir.File("lcd.asm"), sim, assembly));
        const std::string e = PortRegisterName(module->EPin).Operand;
        std::optional<uint32_t> firstPulse;
        for (const auto& [address, line] : ReadListingLines(assembly.Listing))
            if (line.Mnemonic == "BSF" && line.Operands.starts_with(e) && !firstPulse)
                firstPulse = address;
        ASSERT_TRUE(firstPulse.has_value());

        TSimRequest request;
        request.Processor = GpsimProcessor(row.Device);
        request.StopAddress = *firstPulse;
        request.MaxCycles = 10000000;
        const TSimResult result = sim.Run(request);
        ASSERT_TRUE(result.Ran && result.ReachedStop) << result.Log;
        const double ms = static_cast<double>(result.Cycles) * 4000.0 / row.Hz;
        EXPECT_GE(ms, 40.0);
        EXPECT_LT(ms, 200.0);
    }
}
