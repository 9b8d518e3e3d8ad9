/*
 * Builds small 12-bit-core plans in the global ObjList, then compiles, assembles and checks them.
 * Start empties the list and the plan's state and adds the shared TRIG and C1 to C3 bytes; the Add
 * methods then create blocks, and Finish tidies the project. Each table, LCD text and copy text
 * leaves a callback that reports its label and word count only when Spans() is called, so names
 * and lengths are read after the build. BuildBaselinePlan turns compiler messages, assembly
 * errors, tables outside the first half of their page and jump faults into a TBaselineBuild.
 * BuildsWithTablesInReach reports those as test failures.
 */
#include "BaselinePlan.h"

#include "ListingJumps.h"
#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OCall.h"
#include "blocks/logic/OGatter.h"
#include "blocks/logic/OMathe.h"
#include "blocks/logic/OTabelle.h"
#include "blocks/logic/OTimer.h"
#include "blocks/logic/OZaehler.h"
#include "blocks/periph/OLCDBase.h"
#include "blocks/periph/OLCDText.h"
#include "blocks/periph/OUniCopy.h"
#include "codegen/GEN.h"
#include "codegen/RomTables.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "support/FreeConfigPins.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A span must end within the first 256 words of its 512-word page. A label at 600 lies at offset
// 88, so a 170-word table there reaches 258 and fails.
constexpr int32_t FirstHalf = 256;
constexpr int32_t PageWords = 512;

// The gates pass a bit on through two bytes, over and over: the RAM of the
// smallest devices holds them.
std::string ChainBit(int i) { return "CH" + std::to_string(i / 8 % 2) + "." + std::to_string(i % 8); }

// Returns the table owners in their current ObjList order, which is the order OrderTables indexes.
std::vector<TOBauteil*> TableOwnerElements()
{
    std::vector<TOBauteil*> owners;
    for (size_t i = 0; i < ObjList.size(); ++i)
        if (dynamic_cast<TRomTableOwner*>(ObjList.at(i)))
            owners.push_back(ObjList.at(i));
    return owners;
}

} // namespace

void TBaselinePlan::Start()
{
    // The gates' input may be GP3/RB3, MCLR by default: freed, as a user
    // wiring an input there would.
    FreeConfigurationPins();
    // All per-plan state is cleared here, so one TBaselinePlan can build several plans one after
    // another.
    ObjList.Clear();
    spans_.clear();
    declaredWidths_.clear();
    variables_.clear();
    CurrentPage = 0;
    indexes_.clear();
    // AddTimer uses C2's bits, AddLcdValue and AddCopyText use TRIG and C1 to C3, and AddLcdText
    // uses TRIG when it is given no trigger.
    for (const char* name : {"TRIG", "C1", "C2", "C3"})
        AddElement(name);
}

void TBaselinePlan::Finish() { TidyProject(); }

std::string TBaselinePlan::Text(int length)
{
    std::string text;
    // Builds the text from letters counted from 'A' by Pick(0, 25).
    for (int i = 0; i < length; ++i)
        text += static_cast<char>('A' + Pick(0, 25));
    return text;
}

void TBaselinePlan::AddGate(const TBaselineDevice& device, int i)
{
    // Gates sit 40 to a row. Gate i ANDs the previous chain bit with the input into ChainBit(i);
    // gate 9, for example, takes CH1.0 into CH1.1.
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100 + 60 * (i % 40), 100 + 300 * (i / 40)));
    gate->Function = gfAnd;
    gate->InputCount = 2;
    gate->Layout();
    gate->Inputs[0]->SetSignalName(i == 0 ? device.Input : ChainBit(i - 1));
    gate->Inputs[1]->SetSignalName(device.Input);
    gate->Output->SetSignalName(ChainBit(i));
}

void TBaselinePlan::AddTimer(int i)
{
    auto* timer = static_cast<TOTimer*>(CreateObjectByType(otTimer, 1200, 100 + 100 * i));
    // Half periods are 10, 20, 30 and so on. The output bit C2.(i % 8) is the one AddCounter(i)
    // counts.
    timer->HalfPeriod = static_cast<uint16_t>(10 * (i + 1));
    timer->Output->SetSignalName("C2." + std::to_string(i % 8));
}

void TBaselinePlan::AddCounter(const TBaselineDevice& device, int i)
{
    auto* counter = static_cast<TOZaehler*>(CreateObjectByType(otZaehler, 1400, 100 + 100 * i));
    counter->OutputCount = 2;
    counter->Layout();
    counter->Clock->SetSignalName("C2." + std::to_string(i % 8));
    counter->Reset->SetSignalName(device.Input);
}

void TBaselinePlan::AddTable(int i, bool is16Bit, uint32_t length)
{
    // i = 1 gives TBLB. The index byte IDXi is created once per i, so a second table with the same
    // i reads the same index.
    const std::string name = "TBL" + std::string(1, static_cast<char>('A' + i));
    if (!indexes_.contains(i))
        indexes_[i] = &AddElement("IDX" + std::to_string(i));
    auto* table = static_cast<TOTabelle*>(CreateObjectByType(otTabelle, 600, 100 * i));
    table->SetName(name);
    table->Is16Bit = is16Bit ? 1 : 0;
    table->Length = length;
    for (uint32_t k = 0; k < length; ++k)
        table->Entries[k] = static_cast<uint16_t>(k * 7 + 3);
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
void TBaselinePlan::AddArithmetic(int i, int width, uint8_t function)
{
    const std::string operand = "OP" + std::to_string(width);
    // Each width's operand is declared only once. Every operand and result name is recorded so
    // that BuildBaselinePlan can refuse names that are not registers.
    if (declaredWidths_.insert(width).second)
        AddElement(operand, width + 1);
    variables_.push_back(operand);
    auto* block = static_cast<TOMathe*>(CreateObjectByType(otMathe, 1200, 100 * i));
    block->Function = function;
    block->DataWidth = static_cast<uint8_t>(width);
    block->Layout();
    block->A->SetSignalName(operand);
    // B is picked at random as either the operand itself or a constant from Pick(1, 200).
    block->B->SetSignalName(Pick(0, 1) ? operand : std::to_string(Pick(1, 200)));
    block->Out->SetSignalName("AR" + std::to_string(i));
    variables_.push_back("AR" + std::to_string(i));
}

void TBaselinePlan::AddLcdModule(const TBaselineDevice& device)
{
    auto* module = static_cast<TOLCDBase*>(CreateObjectByType(otLCDBase, 100, 2000));
    module->SetName("LCD");
    module->Lines = 2;
    module->Characters = 16;
    module->Port = device.LcdPort;
    // RS is bit 4 and E is bit 5 of the device's LCD port.
    module->RSPin = std::string(device.LcdPort) + ".4";
    module->EPin = std::string(device.LcdPort) + ".5";
}

void TBaselinePlan::SetIndex(int i, uint8_t value)
{
    const std::string name = "IDX" + std::to_string(i);
    // Requires AddTable(i) first, since at() throws for an unknown i. Each pass then loads the
    // literal into IDXi.
    indexes_.at(i)->MainCode = [name, value] {
        GenMovlw(value, 0);
        GenMovwf(name, 0);
    };
}

void TBaselinePlan::AddLcdText(int i, const std::string& shown, const std::string& trigger)
{
    auto* text = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 300, 2000 + 100 * i));
    text->DisplayName = "LCD";
    text->Mode = lmText;
    text->Texts = {shown, "", "", ""};
    text->Layout();
    text->Trigger->SetSignalName(trigger.empty() ? "TRIG." + std::to_string(i % 8) : trigger);
    // The span is one word longer than the text.
    spans_.push_back(
        [text] { return TTableSpan{text->Name + "_TEXT1", static_cast<int32_t>(text->Texts[0].size()) + 1}; });
}

void TBaselinePlan::AddLcdValue()
{
    auto* value = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 300, 1900));
    value->DisplayName = "LCD";
    value->Mode = lmDecimal;
    value->Layout();
    value->Trigger->SetSignalName("TRIG.0");
    value->Val->SetSignalName("C1");
}

void TBaselinePlan::AddCopyText()
{
    auto* copy = static_cast<TOUniCopy*>(CreateObjectByType(otUNICOPY, 300, 3000));
    copy->Mode = cmAlways;
    copy->CopyText = true;
    copy->Entries = {{"72", "C1"}, {"105", "C2"}, {"0", "C3"}};
    copy->Layout();
    // The span is one word longer than the copy list.
    spans_.push_back([copy] { return TTableSpan{copy->Name, static_cast<int32_t>(copy->Entries.size()) + 1}; });
}

std::vector<TTableSpan> TBaselinePlan::Spans() const
{
    std::vector<TTableSpan> spans;
    for (const auto& span : spans_)
        spans.push_back(span());
    return spans;
}

size_t TBaselinePlan::TableOwners() const { return TableOwnerElements().size(); }

// Every owner is taken out and appended in `order`, so owners end up behind all other elements.
// Each index must name a distinct owner, and an index past the owners makes at() throw.
void TBaselinePlan::OrderTables(const std::vector<size_t>& order) const
{
    const std::vector<TOBauteil*> owners = TableOwnerElements();
    std::vector<std::unique_ptr<TOBauteil>> taken;
    for (TOBauteil* owner : owners)
        taken.push_back(ObjList.Extract(owner));
    for (size_t i : order)
        ObjList.Append(std::move(taken.at(i)));
}

TBaselineBuild BuildBaselinePlan(TSourceProject& project, const TBaselinePlan& plan, TPicSim& sim,
                                 TAssembly& assembly)
{
    TBaselineBuild build;
    TTempDir dir;
    // Old messages are cleared so that only this compile's messages count.
    project.Sink.Messages.clear();
    const std::string source = CompilePlanSource(dir.File("plan.asm"));
    // The first of these messages shown becomes the refusal, checked in this order.
    for (int refusal : {39, 22, 655, 103, 109, 78})
        if (project.Shown(refusal)) {
            build.Refused = refusal;
            return build;
        }
    const auto& variables = plan.Variables();
    // A recorded name that is not a register also counts as refusal 22.
    if (std::any_of(variables.begin(), variables.end(), [](const std::string& name) { return !IsRegisterName(name); })) {
        build.Refused = 22;
        return build;
    }
    // Any other message is kept as a fault, but the build still goes on to assembly.
    for (const auto& m : project.Sink.Messages)
        build.Faults.push_back(m.Heading + ": " + m.Text);
    if (source.empty()) {
        build.Faults.push_back("no source");
        return build;
    }
    assembly = sim.Assemble(source);
    build.Assembly = &assembly;
    if (!assembly.Ok) {
        build.Faults.push_back(assembly.Errors);
        return build;
    }
    for (const TTableSpan& span : plan.Spans()) {
        const auto label = assembly.Symbols.find(span.Label);
        if (label == assembly.Symbols.end())
            build.Faults.push_back("no table " + span.Label);
        else if (label->second % PageWords + span.Words > FirstHalf)
            build.Faults.push_back(span.Label + " at " + std::to_string(label->second) + " beyond the first half");
    }
    const TJumpReport report = CheckListingJumps(assembly, TJumpCore::Baseline, PicDevice.ProgramSize);
    build.Faults.insert(build.Faults.end(), report.Faults.begin(), report.Faults.end());
    return build;
}

// Returns false only for refusals 39 and 22, so a caller can treat those as too large. Any other
// refusal and every fault becomes a failure while it still returns true, and the assembly is
// copied out even if it failed.
bool BuildsWithTablesInReach(TSourceProject& project, const TBaselinePlan& plan, const std::string& context,
                             TAssembly* assembled)
{
    TPicSim sim;
    TAssembly assembly;
    const TBaselineBuild build = BuildBaselinePlan(project, plan, sim, assembly);
    if (build.Refused == 39 || build.Refused == 22)
        return false;
    if (build.Refused != 0)
        ADD_FAILURE() << context << ": refused with message " << build.Refused;
    for (const std::string& fault : build.Faults)
        ADD_FAILURE() << context << ": " << fault;
    if (assembled)
        *assembled = assembly;
    return true;
}
