// Random LCD plans, simulated on screen tick by tick and run in gpsim pass by
// pass on one device of each core: after every pass the characters the
// display shows, decoded from the PIC's port writes with the controller's own
// address counter, equal the simulated window's. The plans draw every display
// size the module's dialog allows (sizes no controller can show must be
// refused), texts with umlauts and character codes, decimal, hexadecimal and
// binary values of 1..4 bytes, multi-line texts and clears, constant and
// variable positions near and past a line's end. A difference fails with the
// seed and the plan shrunk to the blocks that still show it.
// LCD_DIFFERENTIAL_SEEDS=n runs n plans per test, LCD_DIFFERENTIAL_FIRST_SEED=f
// starts the first shard at f instead of 1000 (shards lie max(n, 1000) apart),
// LCD_DIFFERENTIAL_SEED=s runs only seed s, in the first shard.

#include "SeedShards.h"
#include "StepPlan.h"

#include "blocks/periph/OLCDBase.h"
#include "blocks/periph/OLCDText.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "support/HD44780Model.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <sstream>

namespace {

// The display on the port's low nibble, RS on bit 4, E on bit 5.
struct TLcdDevice {
    const char* Device;
    const char* Port;
    const char* PortRegister;
    bool Small; // the baseline core's 1024 words hold fewer blocks and passes
};

// gpsim's p16f505 writes PORTB's value into PCL: the display sits on port C there.
const TLcdDevice Devices[] = {
    {"PIC16F887", "RB", "PORTB", false},
    {"PIC18F4520", "RB", "PORTB", false},
    {"PIC16F1825", "RC", "PORTC", false},
    {"PIC16F505", "RC", "PORTC", true},
};
constexpr uint16_t BaselineConfig = 0x0FF4; // internal RC, RB4 a port pin, watchdog off
constexpr int Shards = 3;
constexpr unsigned DefaultPlansPerShard = 20;
constexpr uint64_t MaxCycles = 8000000;
constexpr int OutOfRomMessage = 39;

// The sequencer's variables: the trigger bits, values of 1..4 bytes, a column and a line.
const std::vector<TStepVariable> Variables = {{"TRG", 1}, {"V8", 1},  {"V16", 2}, {"V24", 3},
                                              {"V32", 4}, {"XV", 1}, {"YV", 1}};
constexpr size_t Trg = 0, FirstValue = 1, XV = 5, YV = 6;

struct TBlockSpec {
    uint8_t Mode = lmText;
    std::array<std::string, TOLCDText::TextCount> Texts;
    size_t Value = FirstValue; // index into Variables
    uint8_t X = 0, Y = 0;
    bool XVariable = false, YVariable = false;
    bool ShowZeros = false, FixedLength = false;
    uint8_t Digits = 3;
};

struct TLcdPlanSpec {
    unsigned Seed = 0;
    uint8_t Lines = 2, Characters = 16, Controller = lcHD44780;
    std::vector<TBlockSpec> Blocks;
    std::vector<bool> Left; // blocks kept while shrinking
    std::vector<std::vector<uint32_t>> Rows;

    std::string Text() const
    {
        const char* const modes[] = {"text", "decimal", "hex", "binary", "multi-text"};
        std::ostringstream text;
        text << "seed " << Seed << ": " << int(Lines) << "x" << int(Characters) << " "
             << (Controller == lcKS0073 ? "KS0073" : "HD44780") << "\n";
        for (size_t b = 0; b < Blocks.size(); ++b) {
            if (!Left[b])
                continue;
            const TBlockSpec& block = Blocks[b];
            text << "  block " << b << " on TRG." << b % 8 << ": " << modes[block.Mode] << " at X="
                 << (block.XVariable ? "XV" : std::to_string(block.X)) << " Y="
                 << (block.YVariable ? "YV" : std::to_string(block.Y));
            if (block.Mode >= lmDecimal && block.Mode <= lmBinary)
                text << " of " << Variables[block.Value].Name << (block.ShowZeros ? " zeros" : " blanks")
                     << (block.FixedLength ? " fixed " + std::to_string(block.Digits) : "");
            else
                for (const std::string& t : block.Texts)
                    text << " \"" << t << "\"";
            text << "\n";
        }
        return text.str();
    }
};

class TDraw {
public:
    explicit TDraw(unsigned seed) : random_(seed) {}
    unsigned Below(unsigned n) { return n ? random_() % n : 0; }
    bool OneIn(unsigned n) { return Below(n) == 0; }

    // Letters, umlauts and "#nnn#" codes (0 ends a string).
    std::string Text(unsigned most)
    {
        static const char* const umlauts[] = {"\u00C4", "\u00D6", "\u00DC", "\u00E4", "\u00F6", "\u00FC",
                                              "\u00DF", "\u00B0", "\u00B5"};
        static const std::string plain = "ABCXYZabcxyz0123456789 -+:=.!";
        std::string text;
        for (unsigned n = Below(most + 1); n > 0; --n) {
            const unsigned kind = Below(10);
            if (kind == 0)
                text += umlauts[Below(std::size(umlauts))];
            else if (kind == 1)
                text += "#" + std::to_string(Below(256)) + "#";
            else
                text += plain[Below(static_cast<unsigned>(plain.size()))];
        }
        return text;
    }

private:
    std::mt19937 random_;
};

// Columns near and past a line's end, lines past the last, as variables hold them.
std::vector<std::vector<uint32_t>> DrawRows(TDraw& draw, const TLcdPlanSpec& spec, size_t passes)
{
    const uint32_t c = spec.Characters;
    const std::vector<uint32_t> columns = {0, 1, c / 2 - 1, c / 2, c / 2 + 1, c - 3, c - 2, c - 1, c, c + 1, 64, 129, 255};
    const std::vector<uint32_t> lines = {0, 1, 2, 3, spec.Lines, 4, 255};
    const std::vector<uint32_t> numbers = {0, 1, 7, 99, 128, 255, 256, 1007, 65535, 70000, 0x123456, 0x7FFFFFFF,
                                           0xFFFFFFFF};
    std::vector<uint32_t> row = {0, 7, 1007, 70000, 4000000123u, 0, 0};
    std::vector<std::vector<uint32_t>> rows;
    for (size_t i = 0; i < passes; ++i) {
        row[Trg] = draw.Below(256);
        for (size_t v = FirstValue; v < XV; ++v)
            if (draw.OneIn(3))
                row[v] = numbers[draw.Below(static_cast<unsigned>(numbers.size()))] &
                         (Variables[v].Bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * Variables[v].Bytes)) - 1);
        if (draw.OneIn(2))
            row[XV] = columns[draw.Below(static_cast<unsigned>(columns.size()))] & 0xFF;
        if (draw.OneIn(3))
            row[YV] = lines[draw.Below(static_cast<unsigned>(lines.size()))] & 0xFF;
        rows.push_back(row);
    }
    return rows;
}

// Any size the dialog allows; texts up to a few characters past a line.
TLcdPlanSpec DrawSpec(unsigned seed, bool small)
{
    TDraw draw(seed);
    TLcdPlanSpec spec;
    spec.Seed = seed;
    spec.Lines = static_cast<uint8_t>(1 + draw.Below(TOLCDBase::MaxLines));
    spec.Characters = static_cast<uint8_t>(TOLCDBase::MinCharacters +
                                           draw.Below(TOLCDBase::MaxCharacters - TOLCDBase::MinCharacters + 1));
    spec.Controller = draw.OneIn(3) ? lcKS0073 : lcHD44780;
    const unsigned blocks = small ? 2 + draw.Below(2) : 2 + draw.Below(5);
    const unsigned longest = std::min(spec.Characters + 3u, small ? 12u : 24u);
    for (unsigned b = 0; b < blocks; ++b) {
        TBlockSpec block;
        const unsigned kind = draw.Below(20);
        block.Mode = kind < 6 ? lmText : kind < 10 ? lmDecimal : kind < 13 ? lmHex : kind < 17 ? lmBinary : lmMultiText;
        if (block.Mode == lmText)
            block.Texts[0] = draw.OneIn(8) ? "" : draw.Text(longest); // an empty text clears the display
        if (block.Mode == lmMultiText)
            for (std::string& text : block.Texts)
                text = draw.Text(longest);
        block.Value = FirstValue + draw.Below(4);
        block.X = static_cast<uint8_t>(draw.OneIn(2) ? spec.Characters - 1 - std::min<unsigned>(draw.Below(5), spec.Characters - 1)
                                                     : draw.Below(spec.Characters));
        block.Y = static_cast<uint8_t>(draw.Below(spec.Lines));
        block.XVariable = draw.OneIn(4);
        block.YVariable = draw.OneIn(5);
        block.ShowZeros = draw.OneIn(2);
        block.FixedLength = draw.OneIn(3);
        block.Digits = static_cast<uint8_t>(1 + draw.Below(12));
        spec.Blocks.push_back(block);
    }
    spec.Left.assign(spec.Blocks.size(), true);
    spec.Rows = DrawRows(draw, spec, small ? 10 : 20);
    return spec;
}

// The message Check must refuse the plan's module with; 0 when it is fine.
int Refusal(const TLcdPlanSpec& spec, bool baseline)
{
    if (spec.Characters > TOLCDBase::MostCharacters(spec.Controller, spec.Lines))
        return spec.Controller == lcKS0073 ? WideKS0073Message : WideHD44780Message;
    if (baseline && spec.Controller == lcHD44780 && spec.Lines == 1)
        return BaselineLcdMessage;
    return 0;
}

TOLCDBase* BuildPlan(const TLcdPlanSpec& spec, const TLcdDevice& lcd)
{
    auto* module = static_cast<TOLCDBase*>(CreateObjectByType(otLCDBase, 100, 100));
    module->SetName("LCD");
    module->Lines = spec.Lines;
    module->Characters = spec.Characters;
    module->Controller = spec.Controller;
    module->Port = lcd.Port;
    module->RSPin = std::string(lcd.Port) + ".4";
    module->EPin = std::string(lcd.Port) + ".5";
    int y = 200;
    for (size_t b = 0; b < spec.Blocks.size(); ++b) {
        if (!spec.Left[b])
            continue;
        const TBlockSpec& block = spec.Blocks[b];
        auto* text = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 100, y += 100));
        text->DisplayName = "LCD";
        text->Mode = block.Mode;
        text->Texts = block.Texts;
        text->X = block.X;
        text->Y = block.Y;
        text->XVariable = block.XVariable ? "XV" : "";
        text->YVariable = block.YVariable ? "YV" : "";
        text->ShowZeros = block.ShowZeros ? 1 : 0;
        text->FixedLength = block.FixedLength;
        text->Digits = block.Digits;
        text->Layout();
        text->Trigger->SetSignalName("TRG." + std::to_string(b % 8));
        if (text->ValShown)
            text->Val->SetSignalName(Variables[block.Value].Name);
    }
    return module;
}

using TShown = std::vector<std::string>; // the visible lines

TShown Visible(const THD44780Model& display, int lines)
{
    TShown shown;
    for (int y = 0; y < lines; ++y)
        shown.push_back(display.VisibleLine(y));
    return shown;
}

// What the display shows at the end of every pass: the pass counter counts
// up as a pass ends; the last state is the one the run stops in.
std::vector<TShown> PicDisplays(const std::vector<TRamWrite>& writes, uint32_t passCounter, const TLcdPlanSpec& spec)
{
    THD44780Model display(spec.Lines, spec.Characters, spec.Controller == lcKS0073);
    std::vector<TShown> shown;
    for (const TRamWrite& write : writes) {
        if (write.Address != passCounter)
            display.Feed(write);
        else if (static_cast<uint8_t>(write.Was + 1) == write.Value)
            shown.push_back(Visible(display, spec.Lines));
    }
    shown.push_back(Visible(display, spec.Lines));
    return shown;
}

TShown ScreenDisplay(const TOLCDBase& module)
{
    TShown shown;
    for (int y = 0; y < module.Lines; ++y)
        shown.push_back(module.Display->Visible(y, module.Characters));
    return shown;
}

std::string Quoted(const TShown& shown)
{
    std::string text;
    for (const std::string& line : shown)
        text += "\n  \"" + line + "\"";
    return text;
}

const std::string Refused = "refused";
const std::string TooBig = "too big for the device";

// The first difference between the PIC's display and the window; empty when none.
std::string FirstDifference(const TLcdDevice& lcd, const TLcdPlanSpec& spec, size_t& passesCompared)
{
    TSourceProject project(lcd.Device);
    if (!project.Loaded())
        return "device not loaded";
    const bool baseline = lcd.Small;
    if (baseline)
        ProjectSettings.ConfigWords[0] = BaselineConfig;
    CurrentPage = 0;
    TStepPlan plan(Variables, spec.Rows);
    plan.StartSequencerAsABlock();
    plan.AllowCycles(MaxCycles);
    TOLCDBase* module = BuildPlan(spec, lcd);
    const int refusal = Refusal(spec, baseline);
    bool built = false;
    {
        ::testing::TestPartResultArray quiet;
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &quiet);
        built = plan.Build(project, lcd.Device);
    }
    if (refusal)
        return !built && project.Shown(refusal) ? Refused : "not refused with message " + std::to_string(refusal);
    if (!built) {
        if (project.Shown(OutOfRomMessage))
            return TooBig;
        std::string messages = "the build failed:";
        for (const auto& m : project.Sink.Messages)
            messages += " [" + m.Heading + ": " + m.Text + "]";
        return messages;
    }
    const std::vector<TRamWrite> writes =
        plan.WritesOnPic(plan.RowCount(), {{lcd.PortRegister, 1}, {TStepPlan::PassCounter, 1}});
    const std::vector<TShown> pic = PicDisplays(writes, plan.Address(TStepPlan::PassCounter), spec);
    if (pic.size() != plan.RowCount() + 1)
        return "the PIC ran " + std::to_string(pic.size() - 1) + " passes of " + std::to_string(plan.RowCount());

    TStepPlan::StartSimulation();
    for (size_t pass = 0; pass <= plan.RowCount(); ++pass) {
        if (pass > 0)
            plan.SimulateRow(pass - 1);
        const TShown screen = ScreenDisplay(*module);
        if (screen != pic[pass])
            return "after pass " + std::to_string(pass) + " the display shows" + Quoted(pic[pass]) +
                   "\nthe window" + Quoted(screen);
        ++passesCompared;
    }
    return "";
}

// Leaves out blocks one at a time while the plan still differs.
TLcdPlanSpec Shrunk(const TLcdDevice& lcd, TLcdPlanSpec spec)
{
    for (size_t b = 0; b < spec.Blocks.size(); ++b) {
        spec.Left[b] = false;
        size_t ignored = 0;
        std::string difference;
        {
            ::testing::TestPartResultArray quiet;
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &quiet);
            difference = FirstDifference(lcd, spec, ignored);
        }
        if (difference.empty() || difference == TooBig)
            spec.Left[b] = true;
    }
    return spec;
}

class LCDDifferential : public ::testing::TestWithParam<std::tuple<int, int>> {};

} // namespace

TEST_P(LCDDifferential, EveryPassTheDisplayShowsWhatTheWindowShows)
{
    const TLcdDevice& lcd = Devices[std::get<0>(GetParam())];
    size_t plans = 0, refused = 0, tooBig = 0, passes = 0;
    for (const unsigned seed : ShardSeeds("LCD_DIFFERENTIAL", std::get<1>(GetParam()), DefaultPlansPerShard)) {
        const TLcdPlanSpec spec = DrawSpec(seed, lcd.Small);
        std::string difference;
        {
            ::testing::TestPartResultArray quiet;
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &quiet);
            difference = FirstDifference(lcd, spec, passes);
            if (difference.empty() && quiet.size() > 0)
                difference = quiet.GetTestPartResult(0).message();
        }
        if (difference == Refused) {
            ++refused;
            continue;
        }
        if (difference == TooBig) {
            ++tooBig;
            continue;
        }
        ++plans;
        if (!difference.empty()) {
            const TLcdPlanSpec smallest = Shrunk(lcd, spec);
            size_t ignored = 0;
            const std::string shown = FirstDifference(lcd, smallest, ignored);
            ADD_FAILURE() << lcd.Device << " " << spec.Text() << difference << "\nsmallest plan (" << shown
                          << "):\n" << smallest.Text();
        }
    }
    std::cout << lcd.Device << ": " << plans << " plans, " << passes << " passes compared; " << refused
              << " sizes refused, " << tooBig << " plans too big for the device\n";
}

INSTANTIATE_TEST_SUITE_P(Devices, LCDDifferential, ::testing::Combine(::testing::Range(0, 4), ::testing::Range(0, Shards)),
                         [](const auto& info) {
                             return std::string(Devices[std::get<0>(info.param)].Device) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });
