/*
 * Writes the code for a bus data block, which runs one device-file function on each active CLK
 * edge, and shapes the block around the pin words that function's script holds. Layout reads the
 * function and shows, hides or keeps the ADR, DIN and DOUT pins. CollectRequirements allocates the
 * edge flag and runs Layout, so AllocateVars and code generation see the pins as they are for this
 * build. GenHead and GenTail frame the transaction. GenLoadWord, GenStoreWord, GenWriteList and
 * GenStoreList turn script words into loads and stores of the pins' variables. The Interface name
 * ties the block to its base block, and NameChanged follows renames of that base.
 */
#include "blocks/periph/OBusData.h"

#include "blocks/logic/BlockCode.h"
#include "blocks/periph/BusScript.h"
#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Utils.h"

#include <algorithm>

namespace {

// CLK has a fixed place; the shown data pins stack on each side from FirstDataY, one PinStep
// apart.
constexpr int ClockY = 80;
constexpr int FirstDataY = 105;
constexpr int PinStep = 20;

} // namespace

TOBusData::TOBusData(int x, int y, uint8_t type, const char* prefix, int kind, uint8_t baseType)
    : TOBauteil(nullptr, x, y), kind_(kind), baseType_(baseType)
{
    Typ = type;
    Prefix = prefix;
    Name = prefix;
    Width = 110;
    Height = 100;
    Clock = new TOAnschluss(this, 10, ClockY, pkBit, psLeft, otInput, "CLK");
    // ADR and every DIN start at the same place; Layout gives the shown ones their own rows.
    Address = new TOAnschluss(this, 10, FirstDataY, pk8, psLeft, otInput, "ADR");
    for (int i = 0; i < BusPinCount; ++i)
        DataIn[i] = new TOAnschluss(this, 10, FirstDataY, pk8, psLeft, otInput, "DIN" + std::to_string(i + 1));
    for (int i = 0; i < BusPinCount; ++i)
        DataOut[i] = new TOAnschluss(this, Width - 20, FirstDataY, pk8, psRight, otOutput,
                                     "DOUT" + std::to_string(i + 1));
    // Only CLK starts visible; Layout shows the data pins the script names.
    for (TOAnschluss* pin : DataIn)
        pin->Visible = 0;
    for (TOAnschluss* pin : DataOut)
        pin->Visible = 0;
    Address->Visible = 0;
}

void TOBusData::Check()
{
    if (Clock->Name == ".")
        ShowError(18, mkError, Name, Clock->Description);
    const TDeviceFunction function = ReadFunction();
    if (!function.DeviceFound)
        ShowError(DeviceMissingMessage, mkError, Name, Device);
    else if (!function.FunctionFound)
        ShowError(FunctionMissingMessage, mkError, Name, Device + " - " + Function);
}

TOBauteil* TOBusData::FindBase() const
{
    // The type test keeps a block of another type that has the same name from counting as the
    // base. The first match in ObjList wins.
    for (const auto& element : ObjList)
        if (element->Typ == baseType_ && element->Name == Interface)
            return element.get();
    return nullptr;
}

TDeviceFunction TOBusData::ReadFunction() const { return ReadDeviceFunction(Device, kind_, Function); }

// Resets the pin to 8 bits, unwired and with its open name, so a pin that reappears starts empty.
void TOBusData::HidePin(TOAnschluss& pin)
{
    pin.Visible = 0;
    pin.Kind = pk8;
    pin.Unlink(nullptr);
    pin.Name = pin.OpenName();
}

bool TOBusData::InUse(const TOAnschluss& pin)
{
    return pin.Visible || pin.Connected || (!pin.Name.empty() && pin.Name != pin.OpenName());
}

void TOBusData::Layout()
{
    const TDeviceFunction function = ReadFunction();
    // A missing device is reported ahead of a missing function; 0 means both were found.
    missingMessage_ = !function.DeviceFound ? DeviceMissingMessage : !function.FunctionFound ? FunctionMissingMessage : 0;
    // Without its function the block cannot tell which pins the script uses:
    // the pins wired or named stay as they are, so nothing is lost until the
    // device file holds the function again.
    const bool known = missingMessage_ == 0;
    // With no base of the interface name, the script is taken as empty, as if the function used no
    // pins.
    const std::string script = known && FindBase() ? function.Script : std::string();
    auto uses = [&](const TOAnschluss& pin, const std::string& word) {
        return known ? ScriptUses(script, word) : InUse(pin);
    };
    // Unused pins are unwired only when the function is known, and only if they were shown or
    // named, so hidden pins stay untouched.
    auto shows = [&](TOAnschluss& pin, bool used) {
        if (used)
            pin.Visible = 1;
        else if (!known)
            pin.Visible = 0;
        else if (pin.Visible || !pin.Name.empty())
            HidePin(pin);
    };
    // Every pin word the script holds, wherever it stands: "RAW(x, DOUT1)"
    // stores into DOUT1 as surely as "READ(DOUT1)" does.
    const bool address = uses(*Address, "ADR1");
    shows(*Address, address);
    // ADR2 anywhere in the script makes the address a 16-bit operand.
    if (known)
        Address->Kind = ScriptUses(script, "ADR2") ? pk16 : pk8;
    Address->Y = FirstDataY;
    // ADR takes the first left row, so inputs start one step lower. Example: ADR, DIN1, DIN2 and
    // DOUT1 put DIN1 at 125, DIN2 at 145 and DOUT1 at 105. That leaves inputY 165 and outputY 125,
    // so Height is 170.
    int inputY = address ? FirstDataY + PinStep : FirstDataY;
    int outputY = FirstDataY;
    for (int i = 0; i < BusPinCount; ++i) {
        const std::string number = std::to_string(i + 1);
        // Pins left hidden keep their old Y; only the shown ones are restacked.
        const bool out = uses(*DataOut[i], "DOUT" + number);
        const bool in = uses(*DataIn[i], "DIN" + number);
        shows(*DataOut[i], out);
        shows(*DataIn[i], in);
        if (out) {
            DataOut[i]->Y = outputY;
            outputY += PinStep;
        }
        if (in) {
            DataIn[i]->Y = inputY;
            inputY += PinStep;
        }
    }
    Height = std::max(inputY, outputY) + 5;
}

void TOBusData::Edit() { EditInDialog(); }

bool TOBusData::FollowedNames(std::vector<std::string>& names) const
{
    // Replaces the list: the interface is the only name the block follows.
    names = {Interface};
    return true;
}

void TOBusData::NameChanged(const std::string& oldName, const std::string& newName)
{
    // Follows only a rename of the exact interface name; other renames leave it alone.
    if (Interface == oldName)
        Interface = CutName(newName);
}

void TOBusData::CollectRequirements(uint16_t&)
{
    // Layout runs here so that AllocateVars and code generation see this build's visible pins.
    EdgeFlag = AllocateFlagBit();
    Layout();
}

void TOBusData::AllocateVars()
{
    // Hidden DOUT pins get no variable.
    for (TOAnschluss* pin : DataOut)
        if (pin->Visible)
            pin->AllocateVars();
}

void TOBusData::ReadStrings(TPrjReader& in)
{
    // Same order as WriteStrings: interface, device, function.
    Interface = CutName(in.ReadShortString());
    Device = CutName(in.ReadShortString());
    Function = CutName(in.ReadShortString());
}

void TOBusData::WriteStrings(TPrjWriter& out)
{
    out.WriteShortString(CutName(Interface));
    out.WriteShortString(CutName(Device));
    out.WriteShortString(CutName(Function));
}

void TOBusData::DrawData(TCanvas& canvas, int x, int y, int margin)
{
    const std::string title = Device + " - " + Function;
    const std::string bus = "Interface = " + Interface;
    const std::string missing = missingMessage_ ? MessageText(missingMessage_) : std::string();
    // Rounded up to the grid of 10: rounding down would cut the text's end.
    const int widest = std::max({canvas.TextWidth(title), canvas.TextWidth(bus), canvas.TextWidth(missing)});
    // Example: widest 173 and margin 20 give (193 + 9) / 10 * 10 = 200.
    Width = (widest + margin + 9) / 10 * 10;
    // DOUT pins move with the new right edge before the body is drawn.
    for (TOAnschluss* pin : DataOut)
        pin->X = Width - 20;
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOutText(canvas, 15, 5, title);
    TextOut3D(canvas, 15, 25, bus);
    TextOut3D(canvas, 15, 40, "BUSADR    = " + std::to_string(BusAddress));
    if (!missing.empty())
        TextOutText(canvas, 15, 55, missing);
}

void TOBusData::GenHead()
{
    TOBauteil::GenMain();
    // Uses the EdgeFlag set in CollectRequirements, so that must have run first.
    GenEdgeCheck(Name, Clock->GetOperand(), EdgeFlag, Clock->Inverted, "");
    GenComment("");
    GenComment("Device   : " + Device);
    GenComment("Function : " + Function);
    GenComment("");
}

void TOBusData::GenTail()
{
    GenSetBank(-1);
    GenEmptyLine();
    GenEdgeExit(Name, Clock->GetOperand(), EdgeFlag, Clock->Inverted);
}

bool TOBusData::GenLoadWord(const std::string& word)
{
    TOAnschluss* pin = nullptr;
    uint8_t byte = 0;
    // ADR1 loads byte 0 and ADR2 loads byte 1 of the address operand.
    if (word == "ADR1" || word == "ADR2") {
        pin = Address;
        byte = word == "ADR2" ? 1 : 0;
    } else if (const int index = PinWordIndex(word, "DIN"); index > 0) {
        pin = DataIn[index - 1];
    } else if (index < 0) {
        ShowError(BadPinWordMessage, mkError, Name, word);
        // A malformed pin word counts as handled, so the caller does not try other meanings.
        return true;
    } else {
        // Not a load word: the caller may give it another meaning.
        return false;
    }
    // An unnamed pin gets error 18 instead of a load.
    if (pin->Name.empty())
        ShowError(18, mkError, Name, pin->Description);
    else
        GenLoadOperandByte(pin->Name, byte);
    return true;
}

bool TOBusData::GenStoreWord(const std::string& word)
{
    const int index = PinWordIndex(word, "DOUT");
    // 0: not a DOUT word; below 0: malformed, reported but counted as handled.
    if (index == 0)
        return false;
    if (index < 0) {
        ShowError(BadPinWordMessage, mkError, Name, word);
        return true;
    }
    const TOAnschluss* pin = DataOut[index - 1];
    if (pin->Name.empty())
        ShowError(17, mkError, Name, pin->Description);
    else
        GenMovwf(pin->Name, 0);
    return true;
}

bool TOBusData::ExpectOpen(TScriptTokens& tokens)
{
    if (tokens.Next() == "(")
        return true;
    ShowError(60, mkHint, Device, Function);
    return false;
}

void TOBusData::GenStoreList(TScriptTokens& tokens)
{
    if (ExpectOpen(tokens))
        GenStoreRest(tokens);
}

void TOBusData::GenStoreRest(TScriptTokens& tokens)
{
    const std::string word = tokens.Next();
    GenStoreWord(word);
    // If the first word was ")", the list was empty and already closed. Otherwise exactly one word
    // may stand before ")".
    if (word != ")" && tokens.Next() != ")")
        ReportMissingClose();
}

void TOBusData::ReportMissingClose() { ShowError(61, mkHint, Device, Function); }

void TOBusData::GenWriteList(TScriptTokens& tokens, const std::string& controlCode)
{
    uint32_t value = 0;
    bool constant = false;
    if (!ExpectOpen(tokens))
        return;
    // "END" means the tokens ran out before ")", so the missing close is reported.
    for (std::string word = tokens.Next(); word != ")"; word = tokens.Next()) {
        if (word == "END") {
            ReportMissingClose();
            break;
        }
        // CC puts the binary control code from bit 4 up, e.g. "1010" gives 160. BADR puts the bus
        // address from bit 1, e.g. 3 gives 6. RD sets bit 0. WR clears bit 0 and drops bits above
        // 7. CC "1010", BADR 3 and WR give 166.
        if (word == "CC")
            value |= static_cast<uint32_t>(BinStrToInt(controlCode)) << 4;
        else if (word == "BADR")
            value |= static_cast<uint32_t>(BusAddress) * 2;
        else if (word == "RD")
            value |= 1;
        else if (word == "WR")
            value &= 0xFE;
        else if (word == "CONST")
            value |= tokens.Value();
        else {
            // Any other word loads W at once and does not count as a constant part.
            GenLoadWord(word);
            continue;
        }
        constant = true;
    }
    // The MOVLW comes only if some constant part was seen, and it follows every load of the list.
    if (constant)
        GenMovlw(value, 0);
}
