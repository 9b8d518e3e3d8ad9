/*
 * The limiter element stores a data width and two limit operands, draws them, and follows renames
 * of variables used as limits. GenMain copies the input into the temporaries and compares it byte
 * by byte, first with the upper and then with the lower limit. It writes OUT and both flags on
 * exactly one of three paths: top, bottom or inside. Clamp gives the simulation the same result,
 * with the tests in the same order.
 */
#include "blocks/logic/OLimit.h"

#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "model/Utils.h"

#include <algorithm>

namespace {

// Indexed by DataWidth; ReadFields rejects values of WidthCount or more, so Draw stays in range.
const char* const widthTexts[TOLimit::WidthCount] = {"8", "16", "24", "32"};

} // namespace

TOLimit::TOLimit(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otLimit;
    Prefix = "LM";
    Name = "LM";
    Width = 60;
    Height = 60;
    In = new TOAnschluss(this, 10, 30, pk8, psLeft, otInput, "");
    Out = new TOAnschluss(this, 50, 30, pk8, psRight, otOutput, "");
    TopFlag = new TOAnschluss(this, 50, 10, pkBit, psRight, otOutput, "");
    BottomFlag = new TOAnschluss(this, 50, 50, pkBit, psRight, otOutput, "");
    Layout();
}

// A value equal to a limit is not clamped. With upper below lower the upper test wins: value 15,
// upper 10, lower 20 gives {10, true, false}, and value 5 gives {20, false, true}.
TOLimit::TClamped TOLimit::Clamp(uint32_t value, uint32_t upper, uint32_t lower)
{
    if (value > upper)
        return {upper, true, false};
    if (value < lower)
        return {lower, false, true};
    return {value, false, false};
}

void TOLimit::Check()
{
    CheckOperand(Name, In->Name, DataWidth, false);
    CheckOperand(Name, Out->Name, DataWidth, false);
    CheckOperand(Name, UpperLimit, DataWidth, true);
    CheckOperand(Name, LowerLimit, DataWidth, true);
}

// The two data pins take kind DataWidth + 1, so their kind follows the chosen width; it is set
// again after every load.
void TOLimit::Layout() { In->Kind = Out->Kind = static_cast<uint8_t>(DataWidth + 1); }

void TOLimit::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(DataWidth);
    out.WriteShortString(UpperLimit);
    out.WriteShortString(LowerLimit);
}

void TOLimit::ReadFields(TPrjReader& in)
{
    DataWidth = in.ReadByte();
    if (DataWidth >= WidthCount)
        throw PrjIOError("Corrupt limiter record");
    UpperLimit = CutName(in.ReadShortString());
    LowerLimit = CutName(in.ReadShortString());
}

void TOLimit::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadFields(in);
    Layout();
}

void TOLimit::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    ReadFields(in);
    // The old layout goes on with the four pins' own records in this order, then a page byte and
    // 256 bytes that are skipped.
    for (TOAnschluss* pin : {In, Out, TopFlag, BottomFlag})
        pin->LoadOld(in);
    Page = in.ReadByte();
    in.SkipBytes(256);
    Layout();
}

void TOLimit::Edit() { EditInDialog(); }

void TOLimit::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOutText(canvas, 15, 1, UpperLimit);
    TextOutText(canvas, 15, Height - 16, LowerLimit);
    // The one-digit "8" sits 10 pixels further right than the two-digit widths.
    TextOutPin(canvas, Width - (DataWidth == 0 ? 20 : 30), Height - 38, widthTexts[DataWidth]);

    const TColor color = ColorSettings.ObjectDesignColor;
    const int top = 15;
    const int bottom = Height - 18;
    for (int lineY : {top, bottom}) {
        MoveTo(canvas, 12, lineY);
        LineTo(canvas, Width - 13, lineY, color);
    }
    MoveTo(canvas, 25, top);
    LineTo(canvas, 25, bottom, color);
    for (int tip : {top, bottom}) {
        // Each tip of the vertical arrow gets two barbs 4 pixels toward the middle.
        const int barbY = tip == top ? tip + 4 : tip - 4;
        MoveTo(canvas, 21, barbY);
        LineTo(canvas, 25, tip, color);
        LineTo(canvas, 29, barbY, color);
    }
}

// A limit that names a variable follows the variable's new name.
bool TOLimit::FollowedNames(std::vector<std::string>& names) const
{
    names = {UpperLimit, LowerLimit};
    return true;
}

void TOLimit::NameChanged(const std::string& oldName, const std::string& newName)
{
    int64_t number = 0;
    // An empty or numeric old name is no variable, so a limit such as "100" is kept as it is.
    if (oldName.empty() || IsNumber(oldName, number))
        return;
    for (std::string* limit : {&UpperLimit, &LowerLimit})
        if (*limit == oldName)
            *limit = CutName(newName);
}

void TOLimit::CollectRequirements(uint16_t& tempBytes)
{
    // One temporary byte per data byte: DataWidth 2 (24 bits) needs 3. The max keeps a larger need
    // from another block.
    tempBytes = std::max<uint16_t>(tempBytes, DataWidth + 1);
}

void TOLimit::AllocateVars()
{
    Out->AllocateVars();
    TopFlag->AllocateVars();
    BottomFlag->AllocateVars();
}

// k is 0-based and the names are 1-based, so byte 0 is SYS_TMP1.
std::string TOLimit::TempByte(int k) { return "SYS_TMP" + std::to_string(k + 1); }

void TOLimit::GenFlag(TOAnschluss& flag, bool set)
{
    if (flag.Name == ".")
        return;
    if (set)
        GenBsf(flag.GetOperand(), flag.Inverted);
    else
        GenBcf(flag.GetOperand(), flag.Inverted);
}

void TOLimit::GenLoadOut(const std::string& limit)
{
    const std::string out = Out->GetOperand();
    for (int k = 0; k <= DataWidth; ++k) {
        // An empty limit copies the working copy into OUT, from byte 0 upward.
        if (limit.empty())
            GenMovfW(TempByte(k), 0);
        else
            GenLoadOperandByte(limit, static_cast<uint8_t>(k));
        GenMovwf(out, static_cast<uint8_t>(k));
    }
}

void TOLimit::GenCompareWithLimit(const std::string& limit, const std::string& decided)
{
    // Works from the top byte down. While bytes are equal (zero set) the next lower byte is tried;
    // the first unequal byte jumps to the label with its carry. Example: 16-bit 0x0120 against
    // 0x0110 has equal top bytes, then 0x20 minus 0x10 leaves carry set and zero clear.
    for (int k = DataWidth; k >= 0; --k) {
        GenLoadOperandByte(limit, static_cast<uint8_t>(k));
        GenSubwf(TempByte(k), 0, 0);
        if (k > 0) {
            GenBtfss("STATUS,ZERO");
            GenGoto(Name + "_" + decided);
            GenEmptyLine();
        }
    }
    // An 8-bit compare emits no jumps, so the label is only needed from 16 bits up. The bank is
    // forgotten because several paths reach the label.
    if (DataWidth > 0) {
        GenOwnLabel(decided);
        GenForgetBank();
    }
}

// The input is copied into the temporary and compared there, so OUT and
// each flag are written once per pass with their final value: an interrupt
// or a later block never sees an unclamped output or a flag that dropped.
void TOLimit::GenMain()
{
    TOBauteil::GenMain();
    GenComment("copy");
    const std::string in = In->GetOperand();
    for (int k = 0; k <= DataWidth; ++k) {
        GenMovfW(in, static_cast<uint8_t>(k));
        GenMovwf(TempByte(k), 0);
    }
    GenEmptyLine();

    // Carry: value >= limit; zero: equal.
    GenComment("check top");
    GenCompareWithLimit(UpperLimit, "CHECKTOP");
    // Only carry set with zero clear, a value strictly above the upper limit, clamps to the top.
    // An equal value falls through to the bottom check.
    GenBtfss("STATUS,CARRY");
    GenGoto(Name + "_BOTTOM");
    GenBtfsc("STATUS,ZERO");
    GenGoto(Name + "_BOTTOM");
    GenEmptyLine();
    GenFlag(*TopFlag, true);
    GenFlag(*BottomFlag, false);
    GenLoadOut(UpperLimit);
    GenGoto(Name + "_EXIT");

    GenEmptyLine();
    GenComment("check bottom");
    GenEmptyLine();
    GenOwnLabel("BOTTOM");
    GenForgetBank();
    GenFlag(*TopFlag, false);
    GenCompareWithLimit(LowerLimit, "CHECKBOTTOM");
    // Carry set means the value is at least the lower limit, so it is inside.
    GenBtfsc("STATUS,CARRY");
    GenGoto(Name + "_INSIDE");
    GenEmptyLine();
    GenFlag(*BottomFlag, true);
    GenLoadOut(LowerLimit);
    GenGoto(Name + "_EXIT");

    GenEmptyLine();
    GenOwnLabel("INSIDE");
    GenForgetBank();
    GenFlag(*BottomFlag, false);
    GenLoadOut("");
    GenOwnLabel("EXIT");
    GenForgetBank();
    GenEmptyLine();
}

void TOLimit::SimReset()
{
    out_ = FindSignal(Out->Name);
    // An unknown signal leaves its pointer null, and SimStep then does nothing.
    if (!out_)
        ShowError(17, mkError, Name, "!");
    in_ = FindSignal(In->Name);
    if (!in_)
        ShowError(18, mkError, Name, "!");
    if (!upper_.Bind(UpperLimit))
        ShowError(23, mkError, Name);
    if (!lower_.Bind(LowerLimit))
        ShowError(24, mkError, Name);
    TopFlag->SetValue(0);
    BottomFlag->SetValue(0);
}

// A limit that could not be bound counts as 0, as an unknown name would
// fail the build anyway.
void TOLimit::SimStep()
{
    if (!in_ || !out_)
        return;
    // Each operand is cut to the data width before comparing, since the generated code compares
    // only DataWidth + 1 bytes.
    const TClamped result = Clamp(MaskToWidth(*in_, DataWidth), MaskToWidth(upper_.Value(), DataWidth),
                                  MaskToWidth(lower_.Value(), DataWidth));
    TopFlag->SetValue(result.Top ? 1 : 0);
    BottomFlag->SetValue(result.Bottom ? 1 : 0);
    *out_ = result.Value;
    DrawInfoLabel(X + Width, Y + 25, result.Value);
}

void TOLimit::ClearValue()
{
    TOBauteil::ClearValue();
    // Pointers into the simulation's signals are dropped and the limit bindings released, so none
    // of them outlives the run.
    in_ = out_ = nullptr;
    upper_.Release();
    lower_.Release();
}
