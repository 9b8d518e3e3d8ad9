/*
 * Implements the bit dispatcher block: one common byte or word pin plus 16 single-bit channel
 * pins, whose directions swap with Function. Layout derives the height, the pin sides and the
 * common pin's width from Count and Function; it runs after construction and after every load.
 * Code generation and simulation branch the same way. When packing, the channel bits are ORed into
 * the common value; when spreading, each bit of the common value is copied to its channel.
 * SimReset looks up the common signal, SimStep works through that pointer, and ClearValue drops
 * it.
 */
#include "blocks/logic/OBV.h"

#include "blocks/logic/BlockCode.h"
#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Settings.h"

#include <algorithm>
#include <string>

namespace {

constexpr int BodyWidth = 100;
constexpr int LeftPinX = 10;
// Right-side pins sit 10 units inside the 100-wide body, at 90; left-side pins sit at 10.
constexpr int RightPinX = BodyWidth - 10;

// Outputs sit on the right edge, inputs on the left (pin X is its rectangle's left).
void PlacePin(TOAnschluss& pin, bool output, const std::string& description)
{
    pin.Typ = output ? otOutput : otInput;
    pin.Flag = output ? psRight : psLeft;
    // The stored X is 10 less than the pin's reference X: 0 for inputs and 80 for outputs.
    pin.X = (output ? RightPinX : LeftPinX) - 10;
    pin.Description = description;
}

} // namespace

TOBV::TOBV(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otBV;
    Prefix = "BV";
    Name = "BV";
    Width = BodyWidth;
    Common = new TOAnschluss(this, RightPinX, 20, pk8, psRight, otOutput, "OUT");
    // All 16 channels are created up front, each 20 units below the one before; Count decides how
    // many the loops below use.
    for (int k = 0; k < MaxChannels; ++k)
        Channels[k] = new TOAnschluss(this, LeftPinX, 10 + 20 * k, pkBit, psLeft, otInput, "IN" + std::to_string(k));
    Layout();
}

void TOBV::Check()
{
    // The common operand is checked at the width that Count needs: 8 bits for up to eight
    // channels, 16 bits beyond that.
    CheckOperand(Name, Common->Name, CommonWidth(), false);
    TOBauteil::Check();
}

// A block without channels keeps a body of one row, so it can still be grabbed.
void TOBV::Layout()
{
    // When packing, the common pin is the output and the channels are inputs; when spreading, the
    // roles are reversed.
    const bool packs = Function == bvBitToByte;
    // For example, Count 5 gives a height of 100 and puts the common pin at Y 45; Count 0 still
    // gives a height of 20.
    Height = 20 * std::max<int>(Count, 1);
    Common->Y = Height / 2 - 5;
    Common->Kind = Count > 8 ? pk16 : pk8;
    PlacePin(*Common, packs, packs ? "OUT" : "IN");
    for (int k = 0; k < MaxChannels; ++k)
        PlacePin(*Channels[k], !packs, (packs ? "IN" : "OUT") + std::to_string(k));
    ShowUsedPins(Channels, Count);
}

void TOBV::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    // Function and then Count follow the base record, and Load reads them back in the same order.
    out.WriteByte(Function);
    out.WriteByte(Count);
}

void TOBV::CheckFields() const
{
    // Out-of-range values are rejected, so later loops never run past the 16 channels.
    if (Count > MaxChannels || Function > bvByteToBit)
        throw PrjIOError("Corrupt bit dispatcher record");
}

void TOBV::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    Function = in.ReadByte();
    Count = in.ReadByte();
    CheckFields();
    Layout();
}

void TOBV::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    Count = in.ReadByte();
    // The old layout holds all 16 channel records whatever Count is, followed by the common pin,
    // the function, the page and 254 reserved bytes.
    for (TOAnschluss* channel : Channels)
        channel->LoadOld(in);
    Common->LoadOld(in);
    Function = in.ReadByte();
    Page = in.ReadByte();
    in.SkipBytes(254);
    CheckFields();
    Layout();
}

void TOBV::Edit() { EditInDialog(); }

void TOBV::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    const TColor color = ColorSettings.ObjectDesignColor;
    // Draws two short vertical strokes across the middle of the body, at X 60 and 35, each 10
    // units tall.
    for (int strokeX : {60, 35}) {
        MoveTo(canvas, strokeX, Height / 2 - 5);
        LineTo(canvas, strokeX, Height / 2 + 5, color);
    }
}

void TOBV::AllocateVars()
{
    // Only the block's outputs get storage: the common pin when packing, or the first Count
    // channels when spreading.
    if (Function == bvBitToByte) {
        Common->AllocateVars();
        return;
    }
    for (int k = 0; k < Count; ++k)
        Channels[k]->AllocateVars();
}

void TOBV::GenMain()
{
    TOBauteil::GenMain();
    if (Function == bvBitToByte)
        GenBitsToByte();
    else
        GenByteToBits();
}

// An unconnected input still takes its bit's place in the value.
void TOBV::GenBitsToByte()
{
    const std::string common = Common->GetOperand();
    // W starts at 0. Each connected input whose bit is set adds its mask with IORLW, and the mask
    // doubles per channel, so channel 3 ORs in 8.
    GenMovlw(0, 0);
    uint32_t mask = 1;
    for (int k = 0; k < Count; ++k) {
        // After eight channels the low byte is stored, and W and the mask restart for the high
        // byte; channel 9 then ORs in 2.
        if (k == 8) { // the low byte is complete
            GenMovwf(common, 0);
            GenMovlw(0, 0);
            mask = 1;
        }
        TOAnschluss& channel = *Channels[k];
        if (channel.Name != ".") {
            GenComment("IN" + std::to_string(k));
            // BTFSC skips the IORLW when the input bit is clear; the pin's Inverted flag is passed
            // along to the bit test.
            GenBtfsc(channel.GetOperand(), channel.Inverted);
            GenIorlw(mask, 0);
        }
        mask *= 2;
    }
    // The last byte collected goes to byte 0 when there are at most eight channels, and to byte 1
    // otherwise.
    GenMovwf(common, Count <= 8 ? 0 : 1);
    GenEmptyLine();
}

void TOBV::GenByteToBits()
{
    const std::string common = Common->GetOperand();
    for (int k = 0; k < Count; ++k) {
        TOAnschluss& channel = *Channels[k];
        if (channel.Name == ".")
            continue;
        // Channels 0..7 read bits of the common byte and channels 8..15 read bits of its "_1"
        // byte; channel 10 reads bit 2 of common_1.
        const std::string source = k < 8 ? common + "," + std::to_string(k) : common + "_1," + std::to_string(k - 8);
        const std::string output = channel.GetOperand();
        // The labels are built from the block name and k, so each channel of each block gets its
        // own pair.
        const std::string set = Name + "_" + std::to_string(k);
        const std::string done = Name + "END_" + std::to_string(k);
        // A set source bit branches to the label that sets the output; otherwise the output is
        // cleared and the set branch is jumped over.
        GenBtfsc(source);
        GenGoto(set);
        GenBcf(output, channel.Inverted);
        GenGoto(done);
        GenLabel(set);
        GenBsf(output, channel.Inverted);
        GenLabel(done);
        GenEmptyLine();
        GenComment("");
        GenEmptyLine();
    }
    GenEmptyLine();
}

void TOBV::SimReset()
{
    common_ = FindSignal(Common->Name);
    if (!common_) {
        // Without the common signal, common_ stays null, so SimStep returns at once for the whole
        // run.
        ShowError(Function == bvByteToBit ? 18 : 17, mkError, Name, "!");
        return;
    }
    // Outputs start at 0: the common value when packing, or every channel when spreading.
    if (Function == bvBitToByte)
        *common_ = 0;
    else
        for (TOAnschluss* channel : Channels)
            channel->SetValue(0);
}

void TOBV::SimStep()
{
    if (!common_)
        return;
    if (Function == bvByteToBit) {
        for (int k = 0; k < Count; ++k)
            Channels[k]->SetValue(static_cast<uint8_t>((*common_ >> k) & 1));
        return;
    }
    uint32_t value = 0;
    // For example, high channels 0 and 2 give a value of 5.
    for (int k = 0; k < Count; ++k)
        if (Channels[k]->GetValue() != 0)
            value |= 1u << k;
    *common_ = value;
    // Only packing draws the value, in a label to the right of the body just below mid-height.
    DrawInfoLabel(X + Width, Y + Height / 2 + 10, value);
}

void TOBV::ClearValue()
{
    TOBauteil::ClearValue();
    // The pointer is dropped so the next run has to look the signal up again in SimReset.
    common_ = nullptr;
}
