/*
 * Holds rows that copy a source into a target variable, where the source is a variable, a decimal
 * number or "%" with binary digits. The code checks each source, saves and loads the rows, follows
 * renames of the names they use, and replays the copy in the simulator. In text mode the row
 * sources are character codes, and they are not checked as numbers. Layout ties the CLK pin's
 * visibility to the on-clock mode. Load calls it so a loaded block matches its mode.
 */
#include "blocks/periph/OUniCopy.h"

#include "model/Canvas.h"
#include "model/Cp1252.h"
#include "model/DFehler.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "model/Utils.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int MinWidth = 80;
// Handed to the caller as the block's scratch-byte need.
constexpr uint16_t TempBytes = 4;

} // namespace

TOUniCopy::TOUniCopy(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otUNICOPY;
    Prefix = "CPY";
    Name = "CPY";
    Width = MinWidth;
    Height = 50;
    Clk = new TOAnschluss(this, 10, 30, pkBit, psLeft, otInput, "CLK");
    Layout();
}

void TOUniCopy::AddEntry(const std::string& source, const std::string& target)
{
    Entries.push_back({CutName(source), CutName(target)});
}

bool TOUniCopy::IsVariableSource(const std::string& source)
{
    // A leading letter or underscore marks a variable; "12", "-3" and "%101" are values.
    return !source.empty() && (std::isalpha(static_cast<unsigned char>(source.front())) || source.front() == '_');
}

uint8_t TOUniCopy::SourceValue(const std::string& source)
{
    if (source.starts_with("%"))
        return static_cast<uint8_t>(BinStrToInt(source));
    return static_cast<uint8_t>(StrToIntDef(source, 0));
}

// Examples: "12a" gives 21; "256" gives 43; "-0" passes as 0; "%00000101" loses its leading zeros
// to "101" and passes as 5.
int TOUniCopy::SourceFault(const std::string& source)
{
    if (IsVariableSource(source))
        return 0;
    const bool binary = source.starts_with("%");
    std::string_view digits(source);
    digits.remove_prefix(binary ? 1 : 0);
    const bool negative = !binary && digits.starts_with('-');
    digits.remove_prefix(negative ? 1 : 0);
    const auto isDigit = [binary](char c) { return binary ? c == '0' || c == '1' : c >= '0' && c <= '9'; };
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
        return 21;
    // With only zeros, find_first_not_of gives npos; clamping it to the size removes them all and
    // the value becomes 0.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    const size_t mostDigits = binary ? 8 : 3;
    // Checking the length first keeps the digit count small enough for stoi, whatever zeros led.
    if (digits.size() > mostDigits)
        return 43;
    const int value = digits.empty() ? 0 : std::stoi(std::string(digits), nullptr, binary ? 2 : 10);
    return value > 255 || (negative && value != 0) ? 43 : 0;
}

std::string CopyTextBytes(const std::string& text, bool withCR, bool withLF, bool endMark)
{
    int length = 0;
    std::string bytes;
    ExpandCharCodes(text, length, false, bytes);
    // The PIC gets one Windows-1252 byte per character, as every stored text.
    bytes = Utf8ToCp1252(bytes);
    if (withCR)
        bytes += '\r';
    if (withLF)
        bytes += '\n';
    if (endMark)
        bytes += '\0';
    return bytes;
}

void TOUniCopy::Check()
{
    TOBauteil::Check();
    // A CLK left unconnected (named ".") is refused only when rows would be copied on it.
    if (Mode == cmOnClock && !Entries.empty() && Clk->Name == ".")
        ShowError(18, mkError, Name, Clk->Description);
    // Text-mode sources are character codes, so they skip the number check.
    if (!CopyText)
        for (const TCopyEntry& entry : Entries)
            if (const int fault = SourceFault(entry.Source))
                ShowError(fault, mkError, Name, entry.Source);
}

void TOUniCopy::Layout()
{
    Clk->Visible = Mode == cmOnClock ? 1 : 0;
    // A hidden CLK is also unlinked, so no wire stays on a pin that cannot be seen.
    if (!Clk->Visible)
        Clk->Unlink(nullptr);
}

void TOUniCopy::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Mode);
    out.WriteBool(CopyText);
    out.WriteBool(WithCR);
    out.WriteBool(WithLF);
    out.WriteBool(EndMark);
    out.WriteShortString(Text);
    // The count and the loop share one cap, so the stored count always matches the rows written.
    out.WriteWord(static_cast<uint16_t>(std::min<size_t>(Entries.size(), UINT16_MAX)));
    for (size_t i = 0; i < Entries.size() && i < UINT16_MAX; ++i) {
        out.WriteShortString(Entries[i].Source);
        out.WriteShortString(Entries[i].Target);
    }
}

void TOUniCopy::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    Mode = in.ReadByte();
    if (Mode > cmOnClock)
        throw PrjIOError("Corrupt copy record: unknown mode");
    CopyText = in.ReadBool();
    WithCR = in.ReadBool();
    WithLF = in.ReadBool();
    EndMark = in.ReadBool();
    Text = in.ReadShortString();
    const uint16_t count = in.ReadWord();
    // Two length bytes at least per row.
    if (count > in.Remaining() / 2)
        throw PrjIOError("Corrupt copy record: row count");
    Entries.clear();
    for (uint16_t i = 0; i < count; ++i) {
        // Read into its own variable so the source is read before the target; argument evaluation
        // order would not ensure that.
        const std::string source = in.ReadShortString();
        AddEntry(source, in.ReadShortString());
    }
    Layout();
}

void TOUniCopy::Edit() { EditInDialog(); }

void TOUniCopy::Draw(TCanvas& canvas, int x, int y)
{
    const std::string text = Mode == cmEndOfInit ? "End-Init" : "Main";
    // The block widens to fit its label.
    Width = std::max(MinWidth, canvas.TextWidth(text) + 30);
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOutPin(canvas, 15, 5, text);
}

bool TOUniCopy::FollowedNames(std::vector<std::string>& names) const
{
    names.clear();
    for (const TCopyEntry& entry : Entries) {
        names.push_back(entry.Source);
        names.push_back(entry.Target);
    }
    return true;
}

void TOUniCopy::NameChanged(const std::string& oldName, const std::string& newName)
{
    int64_t number = 0;
    // A new name that is an automatic signal name or a number is not taken into the rows.
    if (IsAutoSignalName(newName) || IsNumber(newName, number))
        return;
    for (TCopyEntry& entry : Entries) {
        if (entry.Source == oldName)
            entry.Source = CutName(newName);
        if (entry.Target == oldName)
            entry.Target = CutName(newName);
    }
}

void TOUniCopy::CollectRequirements(uint16_t& tempBytes)
{
    EdgeFlag = AllocateFlagBit();
    // Text mode fetches codes through SYSTABJMP, which this requests.
    tempBytes = TempBytes;
    NeedTabJmp = true;
}

// ---- simulation -----------------------------------------------------------

void TOUniCopy::CopyInSimulation()
{
    for (const TCopyEntry& entry : Entries) {
        uint32_t* target = FindSignal(entry.Target);
        if (!target)
            continue;
        uint8_t value = SourceValue(entry.Source);
        // Text mode and number sources copy the literal value. A variable whose signal is not
        // found reads as 0.
        if (!CopyText && IsVariableSource(entry.Source)) {
            const uint32_t* source = FindSignal(entry.Source);
            value = source ? static_cast<uint8_t>(*source) : 0;
        }
        *target = (*target & ~0xFFu) | value;
    }
}

void TOUniCopy::SimStep()
{
    switch (Mode) {
    case cmEndOfInit:
        // Copies once until SimReset clears the flag.
        if (!simCopied_)
            CopyInSimulation();
        simCopied_ = true;
        break;
    case cmAlways: CopyInSimulation(); break;
    case cmOnClock: {
        const bool active = Clk->GetValue() != 0;
        // Copies only when CLK's value turns nonzero, not while it stays so.
        if (active && !simEdge_)
            CopyInSimulation();
        simEdge_ = active ? 1 : 0;
        break;
    }
    }
}

void TOUniCopy::SimReset()
{
    simEdge_ = 0;
    simCopied_ = false;
}
