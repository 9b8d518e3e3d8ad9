/*
 * Implements the LCD output block for editing, code generation and simulation. Load and LoadOld
 * read a record, bound its fields with ClampRecordFields and then call Layout, which shows VAL
 * only in the value modes. GenMain wraps the output in an edge check on CF. It positions the
 * cursor through SYS_TMP1 and SYS_TMP2 and calls routines named after the display module, such as
 * <module>_GOTOXY and <module>_WRITESTR. The strings those routines read come from the tables
 * GenAfterMain emits under TableLabel names. In simulation SimReset binds the value and position
 * signals, and SimStep prints through SimPrint into Display once per rising edge.
 */
#include "blocks/periph/OLCDText.h"

#include "blocks/logic/BlockCode.h"
#include "blocks/periph/OLCDBase.h"
#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/Cp1252.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Utils.h"

#include <algorithm>

namespace {

constexpr int MinWidth = 110;
constexpr int DetailX = 40; // right of the pin texts
// Bytes at the end of an old-format record that LoadOld skips unread.
constexpr int OldReservedBytes = 252;
constexpr const char* OutputTitle = "LCD-OUT=";
constexpr int MaxX = 39; // the widest module has 40 characters per line
// Highest line index: the largest display has four lines, numbered 0 to 3.
constexpr int MaxY = 3;

std::string Tmp(int n) { return "SYS_TMP" + std::to_string(n); }

// Digits a decimal value of 1..4 bytes needs at most.
int DecimalDigits(int bytes)
{
    // The widest value of each size, 255, 65535, 16777215 and 4294967295, has 3, 5, 8 and 10
    // digits; a byte count outside 1..4 is clamped first.
    constexpr int digits[] = {3, 5, 8, 10};
    return digits[std::clamp(bytes, 1, 4) - 1];
}

// A position field names a variable unless it holds a number.
bool IsVariableName(const std::string& field)
{
    int64_t number = 0;
    // An empty field is not a name, so an empty field and a numeric field such as "5" both leave
    // the position to the fixed X or Y, not to the number in the field.
    return !field.empty() && !IsNumber(field, number);
}

std::string PadLeft(const std::string& text, size_t width, char pad)
{
    // A text already as wide as width or wider comes back unchanged, never cut.
    return text.size() >= width ? text : std::string(width - text.size(), pad) + text;
}

} // namespace

TOLCDText::TOLCDText(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otLCDText;
    Prefix = "LT";
    Name = "LT";
    Width = MinWidth;
    Height = 70;
    // Val is created before Layout runs, which reads it to show or hide the VAL pin.
    Val = new TOAnschluss(this, 10, 30, pk8, psLeft, otInput, "VAL");
    Trigger = new TOAnschluss(this, 10, 50, pkBit, psLeft, otInput, "CF");
    Layout();
}

void TOLCDText::Check()
{
    auto* module = FindObjectByName(DisplayName);
    // Error 95 when the named display is missing or is not an LCD base block.
    if (!module || module->Typ != otLCDBase)
        ShowError(95, mkError, DisplayName, Name);
    if (ValShown)
        CheckOperand(Name, Val->Name, ow8, false);
    if (Trigger->Name == ".")
        ShowError(18, mkError, Name, Trigger->Description);
}

void TOLCDText::Layout()
{
    // ValShown is used as a count: Layout shows that many pins from the front of the list, so 1
    // shows VAL and 0 hides it.
    ValShown = ShowsValue() ? 1 : 0;
    TOAnschluss* const pins[] = {Val};
    ShowUsedPins(pins, ValShown);
}

void TOLCDText::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    // The field order here must match Load; all four texts are written even in modes that use none
    // of them.
    out.WriteByte(Mode);
    out.WriteByte(Y);
    out.WriteByte(X);
    out.WriteByte(ShowZeros);
    out.WriteByte(Digits);
    out.WriteBool(FixedLength);
    out.WriteShortString(DisplayName);
    for (const std::string& text : Texts)
        out.WriteShortString(text);
    out.WriteShortString(YVariable);
    out.WriteShortString(XVariable);
}

void TOLCDText::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    Mode = in.ReadByte();
    Y = in.ReadByte();
    X = in.ReadByte();
    ShowZeros = in.ReadByte();
    Digits = in.ReadByte();
    FixedLength = in.ReadBool();
    DisplayName = CutName(in.ReadShortString());
    for (std::string& text : Texts)
        text = in.ReadShortString();
    YVariable = CutName(in.ReadShortString());
    XVariable = CutName(in.ReadShortString());
    // Bounding the fields before Layout lets ShowsValue and Draw rely on Mode being 0..4.
    ClampRecordFields();
    Layout();
}

void TOLCDText::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    // In the old layout the pins are read here, a page byte follows, and only the first text is
    // stored; texts 2 to 4 keep their current values.
    Val->LoadOld(in);
    Trigger->LoadOld(in);
    Page = in.ReadByte();
    Y = in.ReadByte();
    X = in.ReadByte();
    ShowZeros = in.ReadByte();
    Mode = in.ReadByte();
    DisplayName = CutName(in.ReadShortString());
    Texts[0] = in.ReadShortString();
    FixedLength = in.ReadBool();
    Digits = in.ReadByte();
    YVariable = CutName(in.ReadShortString());
    XVariable = CutName(in.ReadShortString());
    in.SkipBytes(OldReservedBytes);
    ClampRecordFields();
    Layout();
}

// A record may hold any byte; an unknown mode is refused, a position is
// kept on the largest display.
void TOLCDText::ClampRecordFields()
{
    if (Mode > lmMultiText)
        throw PrjIOError("Corrupt LCD output record: unknown mode");
    // A bad position is not refused: X = 200 becomes 39, Y = 9 becomes 3, and Digits = 0 becomes
    // 1.
    Y = std::min<uint8_t>(Y, MaxY);
    X = std::min<uint8_t>(X, MaxX);
    ShowZeros = ShowZeros ? 1 : 0;
    Digits = std::clamp<uint8_t>(Digits, 1, MaxDigits);
}

void TOLCDText::Edit() { EditInDialog(); }

std::string TOLCDText::ExpandedText(int i) const
{
    int length = 0;
    std::string expanded;
    // Texts.at throws for i outside 0..3.
    ExpandCharCodes(Texts.at(static_cast<size_t>(i)), length, false, expanded);
    // The driver's strings end at code 0: what follows never reaches the display.
    const std::string text = Utf8ToCp1252(expanded);
    // find returns npos when there is no code 0, and substr then keeps the whole text.
    return text.substr(0, text.find('\0'));
}

void TOLCDText::Draw(TCanvas& canvas, int x, int y)
{
    const std::string title = OutputTitle + DisplayName;
    int length = 0;
    std::string text;
    ExpandCharCodes(Texts[0], length, false, text);
    // Both text modes show the first text as detail and the value modes show DEC, HEX or BIN;
    // modeTexts is indexed by Mode, which is 0..4.
    const bool showsText = Mode == lmText || Mode == lmMultiText;
    const char* const modeTexts[] = {"", "DEC", "HEX", "BIN", ""};
    const std::string detail = showsText ? text : modeTexts[Mode];
    // Width is recomputed on each draw: at least 110, wider when the title or the detail needs it.
    Width = std::max({MinWidth, canvas.TextWidth(title) + 30, canvas.TextWidth(detail) + DetailX + 20});
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOut3D(canvas, 15, 3, title);
    // Right of the pin texts.
    TextOutText(canvas, DetailX, 17, detail);
}

bool TOLCDText::FollowedNames(std::vector<std::string>& names) const
{
    names = {DisplayName};
    return true;
}

void TOLCDText::NameChanged(const std::string& oldName, const std::string& newName)
{
    // Only the display reference follows a rename; XVariable and YVariable keep the old name.
    if (DisplayName == oldName)
        DisplayName = CutName(newName);
}

// Reserves the flag bit that GenMain hands to GenEdgeCheck and GenEdgeExit; tempBytes is left
// unchanged.
void TOLCDText::CollectRequirements(uint16_t&) { EdgeFlag = AllocateFlagBit(); }

int TOLCDText::ValueBytes(const std::string& name) const
{
    // Each test is reached only when the previous one passed, so the result is 1, 2, 3 or 4.
    if (!IsRegisterName1(name))
        return 1;
    if (!IsRegisterName2(name))
        return 2;
    return IsRegisterName3(name) ? 4 : 3;
}

int TOLCDText::ClampedDigits(uint8_t mode, int bytes, int digits)
{
    // Binary allows 8 digits per byte, the other modes the decimal width. Binary with 2 bytes and
    // 20 digits gives 16, decimal with 2 bytes and 7 digits gives 5, and 0 digits gives 1.
    const int most = mode == lmBinary ? 8 * std::clamp(bytes, 1, 4) : DecimalDigits(bytes);
    return std::clamp(digits, 1, most);
}

void TOLCDText::GenModuleCall(const std::string& routine) { GenCall(DisplayName + "_" + routine); }

// SYS_TMP1 := column, SYS_TMP2 := line; the driver finds the display
// address and how much of the line is left.
void TOLCDText::GenPosition()
{
    GenEmptyLine();
    // Only a field that names a variable is read at run time; otherwise the column is loaded as
    // the constant X.
    if (IsVariableName(XVariable))
        GenMovfW(XVariable, 0);
    else
        GenMovlw(X, 0);
    GenMovwf(Tmp(1), 0);
    if (IsVariableName(YVariable))
        GenMovfW(YVariable, 0);
    else
        GenMovlw(Y, 0);
    GenMovwf(Tmp(2), 0);
    GenModuleCall("GOTOXY");
}

void TOLCDText::GenStringOutput(int line)
{
    // WRITESTR reads the zero-ended table that GenRomTables emits under the same label.
    GenLoadRomAddress(TableLabel(line), 5);
    GenModuleCall("WRITESTR");
}

void TOLCDText::GenLoadValue(const std::string& value, int bytes)
{
    for (int k = 0; k < 4; ++k) {
        // Byte k of the value goes to SYS_TMP(5+k) and the unused upper bytes are cleared, so the
        // driver always sees four bytes. For 2 bytes, SYS_TMP5 and SYS_TMP6 are loaded and
        // SYS_TMP7 and SYS_TMP8 are zeroed.
        if (k < bytes) {
            GenMovfW(value, static_cast<uint8_t>(k));
            GenMovwf(Tmp(5 + k), 0);
        } else {
            GenClrf(Tmp(5 + k), 0);
        }
    }
    GenEmptyLine();
}

// SYS_TMP10 counts the leading decades that are converted but not printed:
// the routine prints a decade once the count has run down to 0.
void TOLCDText::GenDecimal(const std::string& value, int bytes)
{
    GenLoadValue(value, bytes);
    // Bit 0 of SYS_TMP9 is set to blank leading zeros and cleared to print them.
    if (ShowZeros)
        GenBcf(Tmp(9) + ",0");
    else
        GenBsf(Tmp(9) + ",0");
    if (FixedLength) {
        const int digits = ClampedDigits(lmDecimal, bytes, Digits);
        // The count is the full width less the digits printed, plus one: 2 bytes and 3 digits give
        // 5 - 3 + 1 = 3. Without a fixed length it is 0.
        GenMovlw(static_cast<uint32_t>(DecimalDigits(bytes) - digits + 1), 0);
        GenMovwf(Tmp(10), 0);
    } else {
        GenClrf(Tmp(10), 0);
    }
    GenModuleCall(DecimalEntry(bytes));
}

void TOLCDText::GenHex(const std::string& value, int bytes)
{
    // The bytes go from the highest down, each as its high nibble (swapped into W) and then its
    // low nibble, so 2 bytes print four hex digits, most significant first. Hex ignores ShowZeros
    // and FixedLength.
    for (int k = bytes - 1; k >= 0; --k) {
        GenSwapf(k == 0 ? value : value + "_" + std::to_string(k), 0);
        GenModuleCall("CONVERTHEX");
        GenMovfW(value, static_cast<uint8_t>(k));
        GenModuleCall("CONVERTHEX");
    }
}

void TOLCDText::GenBinary(const std::string& value, int bytes)
{
    const int bits = 8 * bytes;
    auto rotateValue = [bytes] {
        // Rotating from SYS_TMP5 up to the top byte through the carry moves the value's highest
        // bit into the carry on each call.
        for (int k = 0; k < bytes; ++k)
            GenRlf(Tmp(5 + k), 0, 1);
    };
    for (int k = 0; k < bytes; ++k) {
        GenMovfW(value, static_cast<uint8_t>(k));
        GenMovwf(Tmp(5 + k), 0);
    }
    int printed = bits;
    if (FixedLength) {
        printed = ClampedDigits(lmBinary, bytes, Digits);
        // The bits that are not printed are shifted out first.
        if (printed < bits) {
            // With 1 byte and Digits 3 the loop rotates 8 - 3 = 5 bits away before the 3 printed
            // ones.
            GenMovlw(static_cast<uint32_t>(bits - printed), 0);
            GenMovwf(Tmp(10), 0);
            GenEmptyLine();
            GenOwnLabel("FIXED");
            GenSetBank(-1);
            rotateValue();
            GenDecfsz(Tmp(10), 0, 1);
            GenGoto(Name + "_FIXED");
        }
    }
    GenEmptyLine();
    // A single printed bit is the last one, which always shows.
    const bool blanks = !ShowZeros && printed > 1;
    if (blanks)
        GenBsf(Tmp(9) + ",0");
    else
        GenBcf(Tmp(9) + ",0");
    GenMovlw(static_cast<uint32_t>(printed), 0);
    GenMovwf(Tmp(10), 0);
    GenEmptyLine();
    GenOwnLabel("BIN");
    GenSetBank(-1);
    rotateValue();
    // W becomes 0 or 1 from the carry and is printed as one digit.
    GenMovlw(0, 0);
    GenBtfsc("STATUS,CARRY");
    GenMovlw(1, 0);
    GenModuleCall("WRITE_DEZ");
    if (blanks) {
        // Before the last bit the blank flag goes: the last bit always prints.
        GenMovfW(Tmp(10), 0);
        // SUBLW gives 2 - SYS_TMP10, which is zero when the count is 2, one pass before the last
        // bit.
        GenSublw(2, 0);
        GenBtfsc("STATUS,ZERO");
        GenBcf(Tmp(9) + ",0");
    }
    GenDecfsz(Tmp(10), 0, 1);
    GenGoto(Name + "_BIN");
}

void TOLCDText::GenMain()
{
    TOBauteil::GenMain();
    const std::string trigger = Trigger->GetOperand();
    GenEdgeCheck(Name, trigger, EdgeFlag, Trigger->Inverted, "");
    // Text mode with an empty first text clears the display instead of printing, so no position is
    // sent either.
    const bool emptyText = Mode == lmText && Texts[0].empty();
    if (Mode != lmMultiText && !emptyText)
        GenPosition();
    const std::string value = ShowsValue() ? Val->GetOperand() : std::string();
    // Without a value, bytes stays 1 and value stays empty; the value routines are not reached
    // then.
    const int bytes = ShowsValue() ? ValueBytes(value) : 1;
    switch (Mode) {
    case lmMultiText:
        GenModuleCall("CLR");
        // Each line positioned, so the driver knows the room on it.
        for (uint32_t line = 1; line <= Lines; ++line) {
            GenClrf(Tmp(1), 0);
            GenMovlw(line - 1, 0);
            GenMovwf(Tmp(2), 0);
            GenModuleCall("GOTOXY");
            GenStringOutput(static_cast<int>(line));
        }
        break;
    case lmText:
        if (emptyText)
            GenModuleCall("CLR");
        else
            GenStringOutput(1);
        break;
    case lmDecimal: GenDecimal(value, bytes); break;
    case lmHex: GenHex(value, bytes); break;
    case lmBinary: GenBinary(value, bytes); break;
    default: break;
    }
    GenEdgeExit(Name, trigger, EdgeFlag, Trigger->Inverted);
}

void TOLCDText::GenAfterMain()
{
    TOBauteil::GenAfterMain();
    GenEmptyLine();
    GenRomTables();
    GenEmptyLine();
}

void TOLCDText::GenRomTables()
{
    auto table = [this](int line) {
        const std::string text = ExpandedText(line - 1);
        // The table holds one RETLW per character plus a terminating 0: "HI" gives 3 entries.
        GenRomTable(TableLabel(line), static_cast<int32_t>(text.size()) + 1, [&text] {
            for (size_t i = 0; i < text.size(); ++i)
                GenRetlw(static_cast<uint8_t>(text[i]), 0, static_cast<uint16_t>(i));
            GenRetlw(0, 0, static_cast<uint16_t>(text.size()));
        });
    };
    if (Mode == lmText && !Texts[0].empty())
        table(1);
    if (Mode == lmMultiText)
        for (uint32_t line = 1; line <= std::min<uint32_t>(Lines, TextCount); ++line)
            table(static_cast<int>(line));
}

std::string TOLCDText::FormatValue(uint8_t mode, uint32_t value, int bytes, bool showZeros, bool fixedLength,
                                   int digits)
{
    bytes = std::clamp(bytes, 1, 4);
    const uint32_t masked = MaskToWidth(value, bytes - 1);
    std::string text;
    switch (mode) {
    case lmDecimal:
        // Decimal pads to the full width first: 1 byte with value 7 gives "007" or "  7", and a
        // fixed length of 2 then keeps "07" or " 7".
        text = PadLeft(std::to_string(masked), static_cast<size_t>(DecimalDigits(bytes)), showZeros ? '0' : ' ');
        break;
    case lmHex: return HexText(masked, 2 * bytes);
    case lmBinary: {
        text = IntToBinStr(masked, bytes);
        // The PIC shifts the bits it does not print out first, so the blanks
        // count from the first printed digit.
        if (fixedLength)
            text = text.substr(text.size() - static_cast<size_t>(ClampedDigits(mode, bytes, digits)));
        if (!showZeros) {
            // Leading zeros up to the first 1 become blanks, but never the last digit: 00000101
            // gives "     101" and 00000000 gives "       0".
            const size_t firstOne = text.find('1');
            const size_t blanks = std::min(firstOne == std::string::npos ? text.size() : firstOne, text.size() - 1);
            std::fill_n(text.begin(), blanks, ' ');
        }
        return text;
    }
    default: return "";
    }
    // Only decimal text reaches this point; hex and binary have already returned.
    if (fixedLength)
        text = text.substr(text.size() - static_cast<size_t>(ClampedDigits(mode, bytes, digits)));
    return text;
}

void TOLCDText::SimReset()
{
    SimEdge = 0;
    // All pointers are reset, so a position field that is a number falls back to X and Y.
    value_ = xSignal_ = ySignal_ = nullptr;
    valueBytes_ = 1;
    if (ShowsValue()) {
        value_ = FindSignal(Val->Name);
        // When the value is not found, valueBytes_ stays 1 and error 18 is shown.
        if (value_)
            valueBytes_ = ValueBytes(Val->Name);
        else
            ShowError(18, mkError, Name, "!");
    }
    if (IsVariableName(XVariable))
        xSignal_ = FindSignal(XVariable);
    if (IsVariableName(YVariable))
        ySignal_ = FindSignal(YVariable);
}

void TOLCDText::ClearValue()
{
    TOBauteil::ClearValue();
    // With Display null, SimStep does nothing until a display is set again.
    Display = nullptr;
    value_ = xSignal_ = ySignal_ = nullptr;
}

void TOLCDText::SimStep()
{
    if (!Display)
        return;
    const bool trigger = Trigger->GetValue() != 0;
    // Prints once per rising edge: SimEdge stays 1 while CF is high and is cleared only when CF
    // goes low.
    if (trigger && !SimEdge) {
        SimEdge = 1;
        SimPrint();
    }
    if (!trigger)
        SimEdge = 0;
}

void TOLCDText::SimPrint()
{
    switch (Mode) {
    case lmText:
        if (Texts[0].empty()) {
            Display->Clear();
            return;
        }
        break;
    case lmMultiText:
        // As on the display: the clear comes first.
        Display->Clear();
        // All four texts are written from column 0, one per line, after the clear.
        for (int line = 0; line < TextCount; ++line)
            Display->WriteAt(0, line, ExpandedText(line));
        return;
    default:
        // A value mode prints nothing when SimReset bound no value signal.
        if (!value_)
            return;
        break;
    }
    const std::string text =
        Mode == lmText ? ExpandedText(0) : FormatValue(Mode, *value_, valueBytes_, ShowZeros, FixedLength, Digits);
    // Only the low byte of a position signal counts: 0x0105 gives 5.
    const int x = xSignal_ ? static_cast<int>(*xSignal_ & 0xFF) : X;
    const int y = ySignal_ ? static_cast<int>(*ySignal_ & 0xFF) : Y;
    Display->WriteAt(x, y, text);
}
