/*
 * Implements the external-object block: it keeps what a parsed file holds, builds pins from the
 * file's "INP_" and "OUTP_" variables, and turns the other variables into RAM, flag bits and
 * constants at build time. Save and Load keep one record order, and Load rebuilds the pins from
 * the variables before the base record is read. CollectRequirements fills renames_ with what each
 * pin symbol and bit variable becomes. GenSection installs only those renames around each text
 * section, so it depends on CollectRequirements having run. Constants are emitted only by the
 * first block in ObjList that declares them.
 */
#include "blocks/periph/OExtObj.h"

#include "codegen/IncludeTranslator.h"
#include "model/Canvas.h"
#include "model/Cp1252.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "model/Settings.h"

#include <algorithm>

namespace {

// The smallest record of one variable: two empty strings and five words.
constexpr size_t MinVarRecordBytes = 2 + 5 * 4;

// A bit (0) or an undeclared size (-1) still takes one byte; an array of 12 bytes takes 12.
int Bytes(const TExtVar& var) { return std::max(var.SizeOrValue, 1); }

// The text after the first "_", so "INP_CLOCK" gives "CLOCK"; a name without "_" comes back whole,
// since npos + 1 wraps to 0.
std::string DescriptionOf(const std::string& name) { return name.substr(name.find('_') + 1); }

void WriteList(TPrjWriter& out, const std::vector<std::string>& lines)
{
    // A line count first, then each line as a short string; ReadList expects exactly this layout.
    out.WriteLongInt(static_cast<uint32_t>(lines.size()));
    for (const std::string& line : lines)
        out.WriteShortString(line);
}

// Every line takes at least its length byte, so a count beyond the bytes left is corrupt.
std::vector<std::string> ReadList(TPrjReader& in)
{
    const uint32_t count = in.ReadLongInt();
    if (count > ExtObjMaxLines || count > in.Remaining())
        throw PrjIOError("Corrupt external object record: line count");
    std::vector<std::string> lines;
    lines.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        lines.push_back(in.ReadShortString());
    return lines;
}

} // namespace

// A new block takes the current device's core family; Load replaces it with the stored one.
TOExtObj::TOExtObj(int x, int y) : TOBauteil(nullptr, x, y), CoreCode(PicDevice.CoreFamily)
{
    Typ = otEXTOBJ;
    Prefix = "EOB";
    Name = "EOB";
}

void TOExtObj::Check()
{
    TOBauteil::Check();
    // A block loaded from a project made for another core keeps its stored family until
    // TakeContent, so it is reported until then.
    if (CoreCode != PicDevice.CoreFamily)
        ShowError(ExtObjWrongCoreMessage, mkError, Name);
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling) {
        auto* pin = static_cast<TOAnschluss*>(child);
        const bool input = pin->Typ == otInput;
        // A pin with no connected name, or with ".", is an error, with one message number for
        // inputs and another for outputs.
        if (pin->Name.empty() || pin->Name == ".")
            ShowError(input ? 18 : 17, mkError, Name, pin->Description);
        else if (!pin->IsBit())
            CheckOperand(Name, pin->Name, pin->Kind - 1, input);
    }
}

// Pins stand in columns from Y 50 on, inputs left and outputs right; the
// body is as wide as the longest descriptions on either side need.
void TOExtObj::CreatePins()
{
    // The old pins are held aside so that a pin matching a variable keeps its wiring; the rest are
    // destroyed below.
    std::vector<TOBauteil*> old = DetachChildren();

    // The left column starts at the object name's length because Draw prints that name inside the
    // body.
    size_t inputLength = ObjectName.size();
    size_t outputLength = 0;
    int inputs = 0;
    int outputs = 0;
    for (const TExtVar& var : Content.Vars) {
        if (!IsExtPinVar(var))
            continue;
        const bool input = IsExtInputName(var.Name);
        const std::string description = CutName(DescriptionOf(var.Name));
        const uint8_t type = input ? otInput : otOutput;
        // IsExtPinVar limits the size to 0..4, so the kind is a bit (0) or a byte count.
        const uint8_t kind = static_cast<uint8_t>(var.SizeOrValue);
        // Inputs and outputs count separately: the third input sits at y 90 and the first output
        // at y 50.
        const int y = 50 + 20 * (input ? inputs++ : outputs++);
        (input ? inputLength : outputLength) = std::max(input ? inputLength : outputLength, Utf8Length(description));
        TOBauteil* pin = nullptr;
        for (TOBauteil*& element : old) {
            auto* candidate = static_cast<TOAnschluss*>(element);
            if (candidate && candidate->Typ == type && candidate->Kind == kind && candidate->Description == description) {
                pin = candidate;
                // Clearing the slot keeps a reused pin from being deleted below and from matching
                // a second variable.
                element = nullptr;
                AppendChild(pin);
                pin->Y = y - 5;
                break;
            }
        }
        if (!pin)
            new TOAnschluss(this, 10, y, kind, input ? psLeft : psRight, type, description);
    }
    // Old pins that no variable claimed are finished with Done and freed, and their wiring goes
    // with them.
    for (TOBauteil* element : old)
        if (element) {
            element->Done();
            delete element;
        }
    const int charWidth = EnvSettings.FontCharWidth;
    const int textWidth = static_cast<int>(inputLength + outputLength) * charWidth;
    // Three inputs and one output give a height of 50 + 20 * 3 = 110.
    Height = 50 + 20 * std::max(inputs, outputs);
    // The text width is rounded to the nearest ten and 50 added: 6 + 4 characters of width 7 give
    // 70, (70 + 5) / 10 * 10 = 70, so a width of 120.
    SetWidth((textWidth + 5) / 10 * 10 + 50);
}

void TOExtObj::TakeContent(TExtObjContent content)
{
    Content = std::move(content);
    // Taking the file for the current device clears the core mismatch that Check reports.
    CoreCode = PicDevice.CoreFamily;
    CreatePins();
}

// Written in the order Load needs it: the variables come first because the
// pins they make are read with the base record.
void TOExtObj::Save(TPrjWriter& out)
{
    out.WriteShortString(ObjectName);
    out.WriteWord(CoreCode);
    out.WriteLongInt(static_cast<uint32_t>(Content.Vars.size()));
    for (const TExtVar& var : Content.Vars) {
        out.WriteShortString(var.Name);
        out.WriteLongInt(static_cast<uint32_t>(var.Kind));
        out.WriteLongInt(static_cast<uint32_t>(var.SizeOrValue));
        out.WriteLongInt(static_cast<uint32_t>(var.Address));
        out.WriteShortString(var.Base);
        out.WriteLongInt(static_cast<uint32_t>(var.Offset));
        out.WriteLongInt(static_cast<uint32_t>(var.Public));
    }
    TOBauteil::Save(out);
    // The five lists follow the base record in a fixed order that ReadLists repeats.
    for (const auto* list : {&Content.Info, &Content.Interrupt, &Content.Init, &Content.Subroutines, &Content.Main})
        WriteList(out, *list);
}

void TOExtObj::ReadVariables(TPrjReader& in)
{
    const uint32_t count = in.ReadLongInt();
    // A count needing more bytes than remain at the smallest record size is refused before any
    // record is read.
    if (count > ExtObjMaxVars || count > in.Remaining() / MinVarRecordBytes)
        throw PrjIOError("Corrupt external object record: variable count");
    Content.Vars.clear();
    for (uint32_t i = 0; i < count; ++i) {
        TExtVar var;
        var.Name = CutName(in.ReadShortString());
        var.Kind = static_cast<int32_t>(in.ReadLongInt());
        var.SizeOrValue = static_cast<int32_t>(in.ReadLongInt());
        var.Address = static_cast<int32_t>(in.ReadLongInt());
        var.Base = CutName(in.ReadShortString());
        var.Offset = static_cast<int32_t>(in.ReadLongInt());
        var.Public = static_cast<int32_t>(in.ReadLongInt());
        // A record outside the bounds a file may declare makes the whole load fail, just as the
        // file parser would refuse it.
        if (!IsStorableExtVar(var))
            throw PrjIOError("Corrupt external object record: variable");
        Content.Vars.push_back(std::move(var));
    }
}

void TOExtObj::ReadLists(TPrjReader& in)
{
    for (auto* list : {&Content.Info, &Content.Interrupt, &Content.Init, &Content.Subroutines, &Content.Main})
        *list = ReadList(in);
}

void TOExtObj::Load(TPrjReader& in)
{
    ObjectName = CutName(in.ReadShortString());
    CoreCode = in.ReadWord();
    ReadVariables(in);
    CreatePins();
    TOBauteil::Load(in);
    // The lists were written after the base record, so they are read last.
    ReadLists(in);
}

void TOExtObj::Edit() { EditInDialog(); }

void TOExtObj::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOutPin(canvas, 15, 10, ObjectName);
}

// A PUBLIC bit is bit 0 of a byte of its own name, which AllocateVars
// declares: the plan names a bit as register and bit, as "READY.0", and no
// flag bit can be named so.
void TOExtObj::AddBitVariable(const TExtVar& var)
{
    // A non-public bit gets a fresh flag bit from AllocateFlagBit instead of a byte of its own.
    renames_.push_back({var.Name, var.Public ? var.Name + ",0" : AllocateFlagBit()});
}

void TOExtObj::PlaceOnBase(const TExtVar& var, int bytes)
{
    int address = var.Address;
    // A stored address above 0 wins over the base; only without one (the parser stores -1) is the
    // base looked up, so a base at 32 with Offset 3 places the variable at 35.
    if (!var.Base.empty() && address <= 0) {
        int bankMask = 0;
        if (!FindRegister(var.Base, address, bankMask)) {
            ShowError(ExtObjBaseMessage, mkError, Name, var.Base);
            // The variable is then not placed at all.
            return;
        }
    }
    PlaceVariable(var.Name, bytes, address + var.Offset);
}

void TOExtObj::CollectRequirements(uint16_t&)
{
    // renames_ is rebuilt on every pass, so nothing from an earlier build stays.
    renames_.clear();
    if (!Content.Interrupt.empty())
        NeedInterrupt = true;
    for (const TExtVar& var : Content.Vars) {
        // Constants become EQU lines and pin variables are replaced by signals, so neither takes
        // RAM; the prefixes match anywhere in the name.
        if (var.Kind == evConstant || var.Name.find("INP_") != std::string::npos
            || var.Name.find("OUTP_") != std::string::npos)
            continue;
        if (var.SizeOrValue == ExtSizeBit)
            AddBitVariable(var);
        else if (var.Kind == evAbsolute || !var.Base.empty() || var.Address > 0)
            PlaceOnBase(var, Bytes(var));
        else
            AllocateVariable(var.Name, Bytes(var));
    }
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling) {
        auto* pin = static_cast<TOAnschluss*>(child);
        // Rebuilds the file's symbol from the pin description, for example "INP_CLOCK" for an
        // input described as "CLOCK".
        const std::string symbol = (pin->Typ == otInput ? "INP_" : "OUTP_") + pin->Description;
        // A bit pin's name becomes its port register operand; a byte pin's connected name is used
        // as it stands.
        renames_.push_back({symbol, pin->IsBit() ? PortRegisterName(pin->Name).Operand : pin->Name});
    }
}

void TOExtObj::AllocateVars()
{
    // Pins allocate first, then each public variable is declared as a signal of its byte size.
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling)
        child->AllocateVars();
    for (const TExtVar& var : Content.Vars)
        if (var.Public && var.Kind != evConstant)
            DeclareSignal(var.Name, Bytes(var), false, 0);
}

bool TOExtObj::DefinesConstant(const std::string& name) const
{
    return std::any_of(Content.Vars.begin(), Content.Vars.end(),
                       [&](const TExtVar& var) { return var.Kind == evConstant && var.Name == name; });
}

// A second block of the same object would define its constants again, which
// the assembler refuses: the first block in the plan defines them.
bool TOExtObj::DefinedEarlier(const std::string& constant) const
{
    // The walk stops at this block, so only blocks ahead of it in ObjList count.
    for (const auto& element : ObjList) {
        if (element.get() == this)
            return false;
        if (element->Typ == otEXTOBJ && static_cast<const TOExtObj&>(*element).DefinesConstant(constant))
            return true;
    }
    return false;
}

void TOExtObj::GenDefinitions()
{
    for (const TExtVar& var : Content.Vars)
        if (var.Kind == evConstant && !DefinedEarlier(var.Name))
            GenLine(var.Name + AsmIndent + "EQU" + AsmIndent + std::to_string(var.SizeOrValue));
}

void TOExtObj::GenSection(const std::vector<std::string>& lines, uint32_t page)
{
    // An empty section starts no phase, so a block without init code adds nothing to that page.
    if (lines.empty())
        return;
    StartPhase(page);
    std::string text;
    for (const std::string& line : lines)
        text += Utf8ToCp1252(line) + "\n";
    // Another block of the same object uses the same symbols for other signals.
    std::vector<TIncRename> outside = std::move(IncRenameList);
    IncRenameList.clear();
    for (const TIncRename& rename : renames_)
        IncAddSymbol(rename.OldName, rename.NewName);
    // Labels get the block's name in front, so two blocks of one object do not define the same
    // label.
    IncLabelPrefix = Name + "_";
    TranslateIncludeText(text, ObjectName);
    IncLabelPrefix.clear();
    // Restoring the list afterwards gives the other blocks back the renames they had.
    IncRenameList = std::move(outside);
}

// Each list goes to its own page through GenSection.
void TOExtObj::GenInterrupt() { GenSection(Content.Interrupt, PageInterrupt); }
void TOExtObj::GenSubroutines() { GenSection(Content.Subroutines, PageSubroutines); }
void TOExtObj::GenInitEnd() { GenSection(Content.Init, PageInitEnd); }
void TOExtObj::GenMainStart() { GenSection(Content.Main, PageMainStart); }
