/*
 * Decides Q of a Schmitt trigger in two matching forms: NextLevel drives the simulation, and
 * GenMain writes PIC code that compares IN against a threshold of SP while Q is low and SP - HY
 * while Q is high. 8-bit triggers work in W alone. Wider ones copy SP into the SYS_TMP bytes,
 * subtract HY there with a running borrow, and compare from the top byte down. A borrow while
 * forming SP - HY jumps straight to setting Q, matching NextLevel's below-zero case. SimReset
 * binds the operands that SimStep reads.
 */
#include "blocks/logic/OStrigg.h"

#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/PicDevice.h"
#include "model/RecordStream.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Names start at SYS_TMP1: byte k of a value goes to Temporary(k + 1).
std::string Temporary(int k) { return "SYS_TMP" + std::to_string(k); }

} // namespace

TOStrigg::TOStrigg(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otStrigg;
    Prefix = "ST";
    Name = "ST";
    Width = 70;
    Height = 70;
    In = new TOAnschluss(this, 10, 10, pk8, psLeft, otInput, "IN");
    SetPoint = new TOAnschluss(this, 10, 40, pk8, psLeft, otInput, "SP");
    Hysteresis = new TOAnschluss(this, 10, 60, pk8, psLeft, otInput, "HY");
    Q = new TOAnschluss(this, Width - 10, 30, pkBit, psRight, otOutput, "Q");
    Layout();
}

// A threshold below zero cannot be undershot: Q then stays set.
bool TOStrigg::NextLevel(bool q, uint32_t in, uint32_t setPoint, uint32_t hysteresis)
{
    if (!q)
        return setPoint <= in;
    // With SP 100 and HY 20, Q stays high down to IN 80 and falls at 79. The int64 math keeps SP
    // 5, HY 10 at -5 instead of wrapping to a huge threshold.
    return int64_t{in} >= int64_t{setPoint} - int64_t{hysteresis};
}

void TOStrigg::Check()
{
    CheckOperand(Name, In->Name, Resolution, false);
    CheckOperand(Name, SetPoint->Name, Resolution, true);
    CheckOperand(Name, Hysteresis->Name, Resolution, true);
    if (Q->Name == ".")
        ShowError(17, mkError, Name, Q->Description);
}

void TOStrigg::Layout()
{
    for (TOAnschluss* pin : {In, SetPoint, Hysteresis})
        pin->Kind = static_cast<uint8_t>(Resolution + 1);
}

void TOStrigg::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Resolution);
}

void TOStrigg::ReadResolution(TPrjReader& in)
{
    Resolution = in.ReadByte();
    if (Resolution >= ResolutionCount)
        throw PrjIOError("Corrupt Schmitt trigger record");
}

void TOStrigg::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadResolution(in);
    Layout();
}

void TOStrigg::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    for (TOAnschluss* pin : {In, SetPoint, Hysteresis, Q})
        pin->LoadOld(in);
    ReadResolution(in);
    Page = in.ReadByte();
    in.SkipBytes(254);
    Layout();
}

void TOStrigg::Edit() { EditInDialog(); }

void TOStrigg::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    static const char* const widths[ResolutionCount] = {"8", "16", "24", "32"};
    const std::string text = widths[Resolution];
    TextOutPin(canvas, Width - 15 - canvas.TextWidth(text), Height - canvas.TextHeight(text) - 2, text);
}

// The wide compare works on a copy of the threshold in the temporaries.
void TOStrigg::CollectRequirements(uint16_t& tempBytes)
{
    // Each byte of a wide value needs a temporary, so 32 bits takes 4. An 8-bit trigger needs none
    // because Gen8Bit works in W. std::max keeps the largest need across all blocks.
    const uint16_t need = Resolution == 0 ? 0 : static_cast<uint16_t>(Resolution + 1);
    tempBytes = std::max(tempBytes, need);
}

void TOStrigg::AllocateVars() { Q->AllocateVars(); }

std::string TOStrigg::ValueOperand(TOAnschluss* pin)
{
    return ConstantOperand(pin->Name) ? pin->Name : pin->GetOperand();
}

void TOStrigg::GenMain()
{
    TOBauteil::GenMain();
    if (Resolution == 0)
        Gen8Bit();
    else
        GenWide();
}

void TOStrigg::Gen8Bit()
{
    const std::string q = Q->GetOperand();
    const std::string setPoint = ValueOperand(SetPoint);
    const std::string hysteresis = ValueOperand(Hysteresis);
    GenBtfsc(q, Q->Inverted);
    // With Q low the threshold is SP itself; with Q high it is SP - HY, formed at MH.
    GenGoto(Name + "_MH");
    GenComment("without hyst");
    GenLoadOperandByte(setPoint, 0);
    GenGoto(Name + "_TEST");

    GenOwnLabel("MH");
    GenComment("with hyst");
    const std::optional<uint32_t> sp = ConstantOperand(setPoint);
    const std::optional<uint32_t> hy = ConstantOperand(hysteresis);
    if (sp && hy) {
        const uint32_t spByte = MaskToWidth(*sp, 0);
        const uint32_t hyByte = MaskToWidth(*hy, 0);
        // When both are constant, the threshold is folded at generation time and clamped at 0. So
        // SP 5, HY 10 gives 0, and any IN keeps Q set.
        GenMovlw(spByte > hyByte ? spByte - hyByte : 0, 0);
    } else {
        GenLoadOperandByte(hysteresis, 0);
        if (sp)
            GenSublw(*sp, 0);
        else
            GenSubwf(setPoint, 0, 0);
        // W now holds SP - HY. A clear carry means HY exceeded SP, so Q is set without any
        // compare.
        GenBtfss("STATUS,CARRY");
        GenGoto(Name + "_SET");
    }

    GenOwnLabel("TEST");
    GenComment("sub from input");
    // W = IN - threshold. A borrow means IN is below the threshold; otherwise control falls into
    // SET.
    GenSubwf(In->GetOperand(), 0, 0);
    GenBtfss("STATUS,CARRY");
    GenGoto(Name + "_RESET");
    GenSetOrReset();
}

void TOStrigg::GenWide()
{
    const int bytes = Resolution + 1;
    const std::string setPoint = ValueOperand(SetPoint);
    for (int k = 0; k < bytes; ++k) {
        GenLoadOperandByte(setPoint, static_cast<uint8_t>(k));
        GenMovwf(Temporary(k + 1), 0);
    }
    // Q high needs SP - HY in the temporaries; Q low compares against the copied SP directly.
    GenBtfss(Q->GetOperand(), Q->Inverted);
    GenGoto(Name + "_TEST");
    GenComment("with hyst");
    GenSubtractHysteresis(bytes);
    GenBtfss("STATUS,CARRY");
    GenGoto(Name + "_SET");

    GenOwnLabel("TEST");
    GenForgetBank();
    const std::string in = In->GetOperand();
    // Works from the top byte down: the first byte that differs decides by its own borrow, equal
    // bytes go on to the next, and byte 0 decides if all above are equal. Example: IN 0x0150
    // against 0x0160 has equal high bytes, and the low 0x50 - 0x60 borrows, so Q goes to RESET.
    for (int k = bytes - 1; k >= 0; --k) {
        GenMovfW(Temporary(k + 1), 0);
        GenSubwf(in, static_cast<uint8_t>(k), 0);
        if (k > 0) {
            GenBtfss("STATUS,ZERO");
            GenGoto(Name + "_TEST2");
        }
    }
    GenOwnLabel("TEST2");
    GenForgetBank();
    GenBtfss("STATUS,CARRY");
    GenGoto(Name + "_RESET");
    GenSetOrReset();
}

// SYS_TMP1.. := SYS_TMP1.. - HY from the low byte up; the carry ends as "no
// borrow" of the whole subtraction, so a threshold below zero can be seen.
void TOStrigg::GenSubtractHysteresis(int bytes)
{
    const std::string hysteresis = ValueOperand(Hysteresis);
    const std::optional<uint32_t> constant = ConstantOperand(hysteresis);
    GenLoadOperandByte(hysteresis, 0);
    // Byte 0 subtracts plainly and leaves the borrow that the higher bytes take up.
    GenSubwf(Temporary(1), 0, 1);
    for (int k = 1; k < bytes; ++k) {
        const auto byte = static_cast<uint8_t>(k);
        GenLoadOperandByte(hysteresis, byte);
        if (Core14BitEnh || Core16Bit) {
            GenSubwfb(Temporary(k + 1), 0, 1);
            continue;
        }
        // A borrow subtracts one more; when HY's byte + 1 wraps to 0 the
        // byte stays and the borrow (carry still clear) goes on upwards.
        GenBcf("STATUS,ZERO");
        GenBtfss("STATUS,CARRY");
        if (constant) {
            // Example: HY byte 0xFF after a borrow gives W 0x00 with zero set, so the temporary is
            // left unchanged and the borrow carries on, since x - 0xFF - 1 equals x - 0x100.
            GenMovlwPlus1(*constant, byte);
            GenAndlw(255, 0); // sets the zero flag of the literal
        } else {
            GenIncf(hysteresis, byte, 0);
        }
        GenBtfss("STATUS,ZERO");
        GenSubwf(Temporary(k + 1), 0, 1);
    }
}

void TOStrigg::GenSetOrReset()
{
    const std::string q = Q->GetOperand();
    GenOwnLabel("SET");
    GenBsf(q, Q->Inverted);
    GenGoto(Name + (Resolution == 0 ? "_ENDE" : "_END"));
    GenOwnLabel("RESET");
    GenBcf(q, Q->Inverted);
    GenOwnLabel(Resolution == 0 ? "ENDE" : "END");
}

void TOStrigg::SimReset()
{
    const std::array<std::pair<TOAnschluss*, TSimOperand*>, 3> operands = {
        {{In, &simIn_}, {SetPoint, &simSetPoint_}, {Hysteresis, &simHysteresis_}}};
    // A failed bind is reported; SimStep acts only when all three operands are Bound.
    for (auto [pin, operand] : operands)
        if (!operand->Bind(pin->Name))
            ShowError(18, mkError, Name, "!");
    Q->SetValue(0);
}

void TOStrigg::SimStep()
{
    if (!simIn_.Bound() || !simSetPoint_.Bound() || !simHysteresis_.Bound())
        return;
    const bool q = Q->GetValue() != 0;
    const bool next = NextLevel(q, MaskToWidth(simIn_.Value(), Resolution),
                                MaskToWidth(simSetPoint_.Value(), Resolution),
                                MaskToWidth(simHysteresis_.Value(), Resolution));
    if (next != q)
        Q->SetValue(next ? 1 : 0);
}

void TOStrigg::ClearValue()
{
    TOBauteil::ClearValue();
    simIn_.Release();
    simSetPoint_.Release();
    simHysteresis_.Release();
}
