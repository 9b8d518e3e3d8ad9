/*
 * The multiplexer and demultiplexer block. The constructor always makes 16 channel pins plus the
 * common and SELECT pins, and Count decides how many channels are in use. Layout sets the height
 * and shows only the used pins, while Check, AllocateVars, GenMain and the simulation touch only
 * the first Count channels. Function reverses the common and channel pin directions in Layout and
 * swaps which side is read and which is written. Save writes Count, Function and DataWidth after
 * the base record. Load and LoadOld validate them with CheckFields before Layout and throw
 * PrjIOError on bad values.
 */
#include "blocks/logic/OMux.h"

#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"

#include <algorithm>
#include <string>

namespace {

constexpr int CommonPinY = 40;
constexpr int OldChannelPins = 8;

const char* const widthTexts[TOMux::WidthCount] = {"8", "16", "24", "32"};

// The byte pin's operand for GenLoadOperandByte: its name when it is a number.
std::string LoadOperand(TOAnschluss& pin) { return ConstantOperand(pin.Name) ? pin.Name : pin.GetOperand(); }

void PlacePin(TOAnschluss& pin, int blockWidth, bool output, const std::string& description)
{
    pin.Typ = output ? otOutput : otInput;
    pin.Flag = output ? psRight : psLeft;
    // Outputs are placed 20 left of the right edge, inputs at the left edge. This overrides the
    // positions the constructor gave.
    pin.X = output ? blockWidth - 20 : 0;
    pin.Description = description;
}

} // namespace

TOMux::TOMux(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otMux;
    Prefix = "MX";
    Name = "MX";
    Width = 100;
    Common = new TOAnschluss(this, Width - 10, CommonPinY, pk8, psRight, otOutput, "OUT");
    for (int k = 0; k < MaxChannels; ++k)
        Channels[k] = new TOAnschluss(this, 10, 10 + 20 * k, pk8, psLeft, otInput, "IN" + std::to_string(k));
    Select = new TOAnschluss(this, 10, 0, pk8, psLeft, otInput, "SELECT");
    Layout();
}

void TOMux::Check()
{
    const bool demux = IsDemultiplexer();
    for (int k = 0; k < Count; ++k)
        CheckOperand(Name, Channels[k]->Name, DataWidth, !demux);
    CheckOperand(Name, Common->Name, DataWidth, demux);
    CheckOperand(Name, Select->Name, ow8, false);
}

void TOMux::Layout()
{
    // Height grows 20 per channel. For example, 4 channels give height 120 and SELECT at Y 105.
    Height = 20 * Count + 40;
    Select->Y = Height - 10 - 5;
    const bool demux = IsDemultiplexer();
    const auto kind = static_cast<uint8_t>(DataWidth + 1);
    PlacePin(*Common, Width, !demux, demux ? "IN" : "OUT");
    Common->Kind = kind;
    // All MaxChannels pins are turned and given the kind, not only the first Count, so each pin
    // carries the current direction and width. ShowUsedPins then receives Count.
    for (int k = 0; k < MaxChannels; ++k) {
        PlacePin(*Channels[k], Width, demux, (demux ? "OUT" : "IN") + std::to_string(k));
        Channels[k]->Kind = kind;
    }
    ShowUsedPins(Channels, Count);
}

void TOMux::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Count);
    out.WriteByte(Function);
    out.WriteByte(DataWidth);
}

void TOMux::CheckFields() const
{
    // Count must be 2..16, Function 0..1 and DataWidth 0..3. Later code indexes arrays with these,
    // for example widthTexts[DataWidth] and the channel loops bounded by Count.
    if (Count < MinChannels || Count > MaxChannels || Function > mfDemultiplexer || DataWidth >= WidthCount)
        throw PrjIOError("Corrupt multiplexer record");
}

void TOMux::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    Count = in.ReadByte();
    Function = in.ReadByte();
    DataWidth = in.ReadByte();
    CheckFields();
    Layout();
}

void TOMux::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    Count = in.ReadByte();
    // The old record holds all 8 channel pins whatever Count is, then the fields, then 253 filler
    // bytes.
    for (int k = 0; k < OldChannelPins; ++k)
        Channels[k]->LoadOld(in);
    Select->LoadOld(in);
    Common->LoadOld(in);
    Function = in.ReadByte();
    Page = in.ReadByte();
    DataWidth = in.ReadByte();
    in.SkipBytes(253);
    CheckFields();
    Layout();
}

void TOMux::Edit() { EditInDialog(); }

void TOMux::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    const std::string text = widthTexts[DataWidth];
    TextOutPin(canvas, Width - (DataWidth == 0 ? 22 : 30), Height - canvas.TextHeight(text), text);
}

// One temporary byte is needed: GenMain counts the channels in SYS_TMP1.
void TOMux::CollectRequirements(uint16_t& tempBytes) { tempBytes = std::max<uint16_t>(tempBytes, 1); }

void TOMux::AllocateVars()
{
    // Only outputs get variables: the common pin for a multiplexer, the first Count channels for a
    // demultiplexer.
    if (!IsDemultiplexer()) {
        Common->AllocateVars();
        return;
    }
    for (int k = 0; k < Count; ++k)
        Channels[k]->AllocateVars();
}

// SYS_TMP1 counts the channels up while W is compared with SELECT; the
// matching channel's bytes are copied and the rest skipped. A SELECT beyond
// the last channel copies nothing.
void TOMux::GenMain()
{
    TOBauteil::GenMain();
    const std::string select = Select->GetOperand();
    const std::string common = LoadOperand(*Common);
    // A trace with SELECT = 2. Channel 1 is skipped because SELECT is not 0. Channel 2 is skipped
    // because counter 1 minus SELECT is not 0. At channel 3 the counter reaches 2, the zero flag
    // is set and IN2 is copied.
    GenClrf("SYS_TMP1", 0);
    // Moving SELECT into W sets the zero flag when SELECT is 0, which serves as the first
    // channel's test without a subtraction.
    GenMovfW(select, 0);
    for (int n = 1; n <= Count; ++n) {
        TOAnschluss& channel = *Channels[n - 1];
        if (n > 1) {
            GenIncf("SYS_TMP1", 0, 1);
            GenMovfW(select, 0);
            GenSubwf("SYS_TMP1", 0, 0);
        }
        GenBtfss("STATUS,ZERO");
        GenGotoOwnLabelIndexed(n);
        const std::string channelOperand = LoadOperand(channel);
        // Bytes 0 through DataWidth are copied. For example, width 2 copies 3 bytes.
        for (int b = 0; b <= DataWidth; ++b) {
            const auto byte = static_cast<uint8_t>(b);
            if (IsDemultiplexer()) {
                GenLoadOperandByte(common, byte);
                GenMovwf(channelOperand, byte);
            } else {
                GenLoadOperandByte(channelOperand, byte);
                GenMovwf(common, byte);
            }
        }
        GenGotoOwnLabel("END");
        GenOwnLabelIndexed(n);
    }
    // The jumps from every channel meet at the END label, so the tracked bank is forgotten here.
    GenForgetBank();
    GenEmptyLine();
    GenOwnLabel("END");
    GenEmptyLine();
}

void TOMux::SimReset()
{
    simSelect_ = FindSignal(Select->Name);
    if (!simSelect_)
        ShowError(27, mkError, Name);
    const bool demux = IsDemultiplexer();
    auto bindInput = [this](TSimOperand& operand, const TOAnschluss& pin) {
        if (!operand.Bind(pin.Name))
            ShowError(18, mkError, Name, "!");
    };
    auto bindOutput = [this](uint32_t*& cell, const TOAnschluss& pin) {
        cell = FindSignal(pin.Name);
        if (!cell)
            ShowError(17, mkError, Name, "!");
    };
    // Everything is released before binding, so a Function change between runs leaves no stale
    // link on the side that is not bound now.
    simCommonIn_.Release();
    simCommonOut_ = nullptr;
    if (demux)
        bindInput(simCommonIn_, *Common);
    else
        bindOutput(simCommonOut_, *Common);
    for (int k = 0; k < MaxChannels; ++k) {
        simChannelIn_[k].Release();
        simChannelOut_[k] = nullptr;
        // Channels beyond Count stay unbound. SimStep also returns for those indices.
        if (k >= Count)
            continue;
        if (demux)
            bindOutput(simChannelOut_[k], *Channels[k]);
        else
            bindInput(simChannelIn_[k], *Channels[k]);
    }
}

void TOMux::ShowValue(int y, uint32_t value) { DrawInfoLabel(X + Width, Y + y, MaskToWidth(value, DataWidth)); }

// The copy keeps only the block's width, as the generated code copies only
// that many bytes.
void TOMux::SimStep()
{
    const bool demux = IsDemultiplexer();
    if (!simSelect_ || (demux ? !simCommonIn_.Bound() : !simCommonOut_))
        return;
    *simSelect_ &= 0xFF;
    const uint32_t k = *simSelect_;
    // An index past the last channel copies nothing, as in the generated code.
    if (k >= Count)
        return;
    if (!demux) {
        if (!simChannelIn_[k].Bound())
            return;
        *simCommonOut_ = MaskToWidth(simChannelIn_[k].Value(), DataWidth);
        ShowValue(45, *simCommonOut_);
        return;
    }
    if (!simChannelOut_[k])
        return;
    *simChannelOut_[k] = MaskToWidth(simCommonIn_.Value(), DataWidth);
    // The demultiplexer redraws the value of every bound channel, not only the one just written.
    for (int c = 0; c < Count; ++c)
        if (simChannelOut_[c])
            ShowValue(20 * (c + 1), *simChannelOut_[c]);
}

void TOMux::ClearValue()
{
    TOBauteil::ClearValue();
    simSelect_ = nullptr;
    simCommonIn_.Release();
    simCommonOut_ = nullptr;
    for (int k = 0; k < MaxChannels; ++k) {
        simChannelIn_[k].Release();
        simChannelOut_[k] = nullptr;
    }
}
