// PIC18 LCD texts, text copies and lookup tables on both sides of the 64 KB
// line, where the upper address byte and PCLATU come in: each read keeps the
// W its table returns and reaches its entries wherever they lie, also when
// one of them runs across the line. gpsim has no PIC18 above 64 KB, so on
// those devices the listing is run from each read (the chip's instructions
// from the opcode words) and every jump from reset is followed; on the
// p18f4620 the same plan, split at 32 KB instead, runs in gpsim, and the
// listing run agrees with gpsim there.

#include "ListingJumps.h"
#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OCall.h"
#include "blocks/logic/OTabelle.h"
#include "blocks/periph/OLCDBase.h"
#include "blocks/periph/OLCDText.h"
#include "blocks/periph/OUniCopy.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "support/HD44780Model.h"
#include "support/ListingLines.h"
#include "support/Pic18ListingRun.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// One of each reader: group A lies below the line, group B from it on.
struct TGroup {
    std::string Suffix;
    std::string Text;   // LCD text on display line Y
    uint8_t Y;
    std::string Copied; // the copy block's text; the end mark follows
    uint32_t TableLength;
    bool Table16;
    int IndexBytes;
    std::vector<uint32_t> Indexes; // one table call each, set by the main code
};

const TGroup groups[] = {
    {"A", "Below the line", 0, "low", 20, true, 1, {19}},
    {"B", "Across the line", 1, "far\r", 300, false, 2, {2, 299}},
};

// The group-B reader placed first, so that it runs across the line.
enum TAcross { acText, acCopy, acTable };

std::string TextLabel(const TGroup& g) { return "TXT" + g.Suffix + "_TEXT1"; }
std::string CopyName(const TGroup& g) { return "COPY" + g.Suffix; }
std::string TableName(const TGroup& g) { return "TAB" + g.Suffix; }
std::string Index(const TGroup& g, size_t k) { return "IDX" + g.Suffix + std::to_string(k); }
std::string Output(const TGroup& g, size_t k) { return "OUT" + g.Suffix + std::to_string(k); }
std::string Target(const TGroup& g, size_t i) { return "C" + g.Suffix + std::to_string(i); }
std::string CopiedBytes(const TGroup& g) { return CopyTextBytes(g.Copied, false, false, true); }

uint16_t EntryOf(const TGroup& g, uint32_t i)
{
    return static_cast<uint16_t>((i * 40503u + g.TableLength) & (g.Table16 ? 0xFFFF : 0xFF));
}

std::string AcrossLabel(TAcross across)
{
    const TGroup& b = groups[1];
    return across == acText ? TextLabel(b) : across == acCopy ? CopyName(b) : TableName(b);
}

void AddTable(const std::string& name, uint32_t length, bool is16Bit, const std::function<uint16_t(uint32_t)>& entry)
{
    auto* table = static_cast<TOTabelle*>(CreateObjectByType(otTabelle, 600, 100));
    table->SetName(name);
    table->Length = length;
    table->Is16Bit = is16Bit ? 1 : 0;
    for (uint32_t i = 0; i < length; ++i)
        table->Entries[i] = entry(i);
}

void AddText(const TGroup& g)
{
    auto* text = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 100, 300));
    text->SetName("TXT" + g.Suffix);
    text->DisplayName = "LCD";
    text->Mode = lmText;
    text->Texts = {g.Text, "", "", ""};
    text->Y = g.Y;
    text->Layout();
    text->Trigger->SetSignalName("RC.0");
}

void AddCopy(const TGroup& g)
{
    auto* copy = static_cast<TOUniCopy*>(CreateObjectByType(otUNICOPY, 100, 500));
    copy->SetName(CopyName(g));
    copy->Mode = cmEndOfInit;
    copy->CopyText = true;
    copy->Text = g.Copied;
    const std::string bytes = CopiedBytes(g);
    for (size_t i = 0; i < bytes.size(); ++i) {
        AddElement(Target(g, i));
        copy->AddEntry(std::to_string(static_cast<uint8_t>(bytes[i])), Target(g, i));
    }
    copy->Layout();
}

void AddTableWithCalls(const TGroup& g)
{
    AddTable(TableName(g), g.TableLength, g.Table16, [&g](uint32_t i) { return EntryOf(g, i); });
    for (size_t k = 0; k < g.Indexes.size(); ++k) {
        const std::string index = Index(g, k);
        const uint32_t value = g.Indexes[k];
        AddElement(index, g.IndexBytes).MainCode = [index, value, &g] {
            for (int b = 0; b < g.IndexBytes; ++b) {
                GenMovlw(value, static_cast<uint8_t>(b));
                GenMovwf(index, static_cast<uint8_t>(b));
            }
        };
        auto* call = static_cast<TOCall*>(CreateObjectByType(otCall, 900, 100));
        call->Name = TableName(g);
        call->Layout();
        call->In->SetSignalName(index);
        call->Out->SetSignalName(Output(g, k));
    }
}

// Group A, filler tables up to the line (the last one of fillerLength
// 16-bit entries), then group B with the reader that is to run across first.
void BuildPlan(uint32_t line, TAcross across, uint32_t fillerLength)
{
    ObjList.Clear();
    CurrentPage = 0;
    auto* module = static_cast<TOLCDBase*>(CreateObjectByType(otLCDBase, 100, 100));
    module->SetName("LCD");
    module->Lines = 2;
    module->Characters = 20;
    module->Port = "RD";
    module->RSPin = "RD.4";
    module->EPin = "RD.5";
    const TGroup& a = groups[0];
    AddText(a);
    AddCopy(a);
    AddTableWithCalls(a);
    constexpr uint32_t fullFiller = TOTabelle::MaxLength * 4; // bytes of a full 16-bit table
    for (uint32_t n = 0; n + 1 < line / fullFiller; ++n)
        AddTable("FILL" + std::to_string(n), TOTabelle::MaxLength, true, [](uint32_t i) { return i; });
    AddTable("FILLEND", fillerLength, true, [](uint32_t i) { return i; });
    const TGroup& b = groups[1];
    const std::vector<TAcross> order = {across, across == acText ? acCopy : acText,
                                        across == acTable ? acCopy : acTable};
    for (TAcross reader : order) {
        if (reader == acText)
            AddText(b);
        else if (reader == acCopy)
            AddCopy(b);
        else
            AddTableWithCalls(b);
    }
    TidyProject();
}

// Builds the plan with its reader across the line: the first build measures
// where the reader lands, the second moves it to 4 or 2 bytes below the line.
std::string BuildAcross(uint32_t line, TAcross across, const std::string& path)
{
    constexpr int32_t trial = 1024;
    BuildPlan(line, across, trial);
    if (CompilePlanSource(path).empty())
        return "";
    const int32_t distance = GenFindLabel(AcrossLabel(across)) - static_cast<int32_t>(line - 4);
    const int32_t shift = distance >= 0 ? distance / 4 : -((3 - distance) / 4); // rounded down
    const int32_t length = trial - shift;
    if (length < 1 || length > static_cast<int32_t>(TOTabelle::MaxLength))
        return "";
    BuildPlan(line, across, static_cast<uint32_t>(length));
    return CompilePlanSource(path);
}

TPic18RunRequest Request(uint32_t start, uint32_t stop)
{
    TPic18RunRequest request;
    request.Start = start;
    request.Stop = stop;
    return request;
}

std::string RunText(const TAssembly& assembly, const TGroup& g, std::string& fault)
{
    const TPic18Run run = RunLcdTextOutput(assembly, "LCD", TextLabel(g));
    fault = run.Fault;
    return std::string(run.Outputs.begin(), run.Outputs.end());
}

std::vector<uint8_t> RunCopy(const TAssembly& assembly, const TListingIndex& listing, const TGroup& g,
                             std::string& fault)
{
    const size_t count = CopiedBytes(g).size();
    const auto start = listing.Find("MOVLW", "LOW " + CopyName(g));
    const auto last = start ? listing.Find("MOVWF", Target(g, count - 1), *start) : std::nullopt;
    if (!last) {
        fault = "no text copy of " + CopyName(g);
        return {};
    }
    const TPic18Run run = RunPic18Listing(assembly, Request(*start, listing.After(*last)));
    fault = run.Fault;
    std::vector<uint8_t> copied;
    for (size_t i = 0; i < count; ++i) {
        const auto it = run.Ram.find(listing.Symbol(Target(g, i)));
        copied.push_back(it == run.Ram.end() ? 0 : it->second);
    }
    return copied;
}

// Table call k with its index variable holding index.
std::optional<uint16_t> RunTableCall(const TAssembly& assembly, const TListingIndex& listing, const TGroup& g, size_t k,
                                     uint32_t index, std::string& fault)
{
    const std::string out = Output(g, k) + (g.Table16 ? "_1" : "");
    const auto start = listing.Find("MOVFF", Index(g, k) + ",SYS_TMP1");
    const auto last = start ? listing.Find("MOVWF", out, *start) : std::nullopt;
    if (!last) {
        fault = "no table call into " + out;
        return std::nullopt;
    }
    TPic18RunRequest request = Request(*start, listing.After(*last));
    request.Ram[listing.Symbol(Index(g, k))] = static_cast<uint8_t>(index);
    if (g.IndexBytes == 2)
        request.Ram[listing.Symbol(Index(g, k) + "_1")] = static_cast<uint8_t>(index >> 8);
    const TPic18Run run = RunPic18Listing(assembly, request);
    fault = run.Fault;
    if (!run.Fault.empty())
        return std::nullopt;
    uint16_t value = run.Ram.at(listing.Symbol(Output(g, k)));
    if (g.Table16)
        value = static_cast<uint16_t>(value | run.Ram.at(listing.Symbol(Output(g, k) + "_1")) << 8);
    return value;
}

// Every reader of both groups by the listing run, against the plan's own
// values; the table calls also at the first and last entries and at the
// entries next to the line.
void ExpectReadersRight(const TAssembly& assembly, const std::string& what)
{
    const TListingIndex listing(assembly);
    for (const TGroup& g : groups) {
        std::string fault;
        EXPECT_EQ(RunText(assembly, g, fault), g.Text) << what << " " << TextLabel(g) << " " << fault;
        EXPECT_EQ(fault, "") << what;
        const std::string bytes = CopiedBytes(g);
        EXPECT_EQ(RunCopy(assembly, listing, g, fault), std::vector<uint8_t>(bytes.begin(), bytes.end()))
            << what << " " << CopyName(g) << " " << fault;
        for (uint32_t index : {0u, 1u, 2u, 3u, g.TableLength - 1}) {
            const auto value = RunTableCall(assembly, listing, g, 0, index, fault);
            EXPECT_EQ(value, std::optional<uint16_t>(EntryOf(g, index)))
                << what << " " << TableName(g) << "[" << index << "] " << fault;
        }
    }
}

std::string AcrossName(TAcross across)
{
    static const char* const names[] = {"Text", "Copy", "Table"};
    return names[across];
}

const char* const bigDevices[] = {"PIC18F8722", "PIC18F67K22", "PIC18F4685", "PIC18F97J60"};

class FarTablePlan : public ::testing::TestWithParam<std::tuple<int, TAcross>> {};

class FarTableRun : public ::testing::TestWithParam<TAcross> {};

} // namespace

TEST_P(FarTablePlan, ReadersAboveAndAcross64KBReturnTheirEntries)
{
    const std::string device = bigDevices[std::get<0>(GetParam())];
    const TAcross across = std::get<1>(GetParam());
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    ASSERT_GT(PicDevice.ProgramSize, 0x10000u) << device;
    TTempDir dir;
    const std::string source = BuildAcross(0x10000, across, dir.File("far.asm"));
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << device << " " << m.Heading << ": " << m.Text;
    ASSERT_FALSE(source.empty()) << device;
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;

    const TListingIndex listing(assembly);
    const uint32_t start = listing.Symbol(AcrossLabel(across));
    EXPECT_TRUE(start >= 0x10000 - 4 && start < 0x10000) << device << " " << std::hex << start;
    for (const TGroup& g : groups)
        for (const std::string& label : {TextLabel(g), CopyName(g), TableName(g)})
            EXPECT_EQ(listing.Symbol(label) < 0x10000 - 4, g.Suffix == "A") << device << " " << label;
    ExpectReadersRight(assembly, device);

    const TJumpReport jumps = CheckListingJumps(assembly, TJumpCore::Pic18, PicDevice.ProgramSize);
    EXPECT_GT(jumps.Checked, 50) << device;
    for (const std::string& fault : jumps.Faults)
        ADD_FAILURE() << device << ": " << fault;
}

INSTANTIATE_TEST_SUITE_P(Devices, FarTablePlan,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(bigDevices))),
                                            ::testing::Values(acText, acCopy, acTable)),
                         [](const auto& info) {
                             return std::string(bigDevices[std::get<0>(info.param)]) + "_" +
                                    AcrossName(std::get<1>(info.param)) + "Across";
                         });

// The same plan on a device gpsim has, with the line at 32 KB: the display,
// the copy targets and the table outputs, and the listing run of each
// reader, which must agree with the chip.
TEST_P(FarTableRun, DisplayCopiesAndTablesOnBothSidesOfTheLineMatchTheListingRun)
{
    const TAcross across = GetParam();
    TSourceProject project("PIC18F4620");
    ASSERT_TRUE(project.Loaded());
    TTempDir dir;
    const std::string source = BuildAcross(0x8000, across, dir.File("far.asm"));
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    ASSERT_FALSE(source.empty());
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;
    const TListingIndex listing(assembly);
    const uint32_t start = listing.Symbol(AcrossLabel(across));
    EXPECT_TRUE(start >= 0x8000 - 4 && start < 0x8000) << std::hex << start;

    TSimRequest request;
    request.Processor = GpsimProcessor("PIC18F4620");
    request.Pins = {{"portc0", true}};
    request.MaxCycles = 600000;
    request.LogWrites = {listing.Symbol("PORTD")};
    for (const TGroup& g : groups) {
        for (size_t i = 0; i < CopiedBytes(g).size(); ++i)
            request.ReadRam.push_back(listing.Symbol(Target(g, i)));
        for (size_t k = 0; k < g.Indexes.size(); ++k)
            for (const std::string& name : {Output(g, k), Output(g, k) + "_1"})
                if (g.Table16 || name == Output(g, k))
                    request.ReadRam.push_back(listing.Symbol(name));
    }
    const TSimResult result = sim.Run(request);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(result.InvalidAccess) << result.Log;
    const THD44780Model display = DecodePortWrites(result.Writes, 2, 20, false);
    for (const TGroup& g : groups) {
        std::string shown = g.Text;
        shown.resize(20, ' ');
        EXPECT_EQ(display.VisibleLine(g.Y), shown);
        const std::string bytes = CopiedBytes(g);
        for (size_t i = 0; i < bytes.size(); ++i)
            EXPECT_EQ(result.Ram.at(listing.Symbol(Target(g, i))), static_cast<uint8_t>(bytes[i])) << Target(g, i);
        for (size_t k = 0; k < g.Indexes.size(); ++k) {
            const auto byte = [&](const std::string& name) { return result.Ram.at(listing.Symbol(name)); };
            const uint16_t value =
                static_cast<uint16_t>(byte(Output(g, k)) | (g.Table16 ? byte(Output(g, k) + "_1") << 8 : 0));
            EXPECT_EQ(value, EntryOf(g, g.Indexes[k])) << Output(g, k);
            std::string fault;
            EXPECT_EQ(RunTableCall(assembly, listing, g, k, g.Indexes[k], fault), std::optional<uint16_t>(value))
                << Output(g, k) << " " << fault;
        }
    }
    ExpectReadersRight(assembly, "PIC18F4620");
}

INSTANTIATE_TEST_SUITE_P(Readers, FarTableRun, ::testing::Values(acText, acCopy, acTable),
                         [](const auto& info) { return AcrossName(info.param) + "Across"; });
