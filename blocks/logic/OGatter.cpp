/*
 * The gate keeps its function, input count and XOR count, and always owns sixteen input pins, of
 * which Layout shows only the first InputCount. Simulation counts high inputs through Evaluate.
 * Code generation tests each used input with PIC bit-skip instructions, under labels numbered from
 * 1, and ends in TRUE/FALSE/END labels. For XOR it instead counts the set inputs, in W or in
 * SYS_WSAV on 12-bit cores, and compares that count with XorCount. Load and LoadOld read the
 * counts after the base record and lay the pins out again.
 */
#include "blocks/logic/OGatter.h"

#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/PicDevice.h"
#include "model/RecordStream.h"

#include <string>

TOGatter::TOGatter(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otGatter;
    Prefix = "LG";
    Name = "LG";
    Output = new TOAnschluss(this, Width - 10, 20, pkBit, psRight, otOutput, "");
    // All sixteen pins exist from the start at a 20-pixel pitch, so changing InputCount later only
    // hides or shows pins and never creates or deletes them.
    for (int k = 0; k < MaxInputs; ++k)
        Inputs[k] = new TOAnschluss(this, 10, 20 * (k + 1) - 10, pkBit, psLeft, otInput, "");
    Layout();
}

void TOGatter::Check()
{
    for (int k = 0; k < InputCount; ++k)
        if (Inputs[k]->Name == ".")
            ShowError(18, mkError, Name);
    if (Output->Name == ".")
        ShowError(17, mkError, Name);
}

void TOGatter::Layout()
{
    Height = 20 * InputCount;
    // With one input the output sits at 5, otherwise at 15; for example, three inputs give a
    // height of 60 and the output at 15.
    Output->Y = (InputCount == 1 ? 10 : 20) - 5;
    for (int k = 0; k < MaxInputs; ++k) {
        const bool used = k < InputCount;
        Inputs[k]->Visible = used ? 1 : 0;
        // A hidden input is unlinked so that no wire stays on a pin the gate no longer reads.
        if (!used)
            Inputs[k]->Unlink(nullptr);
    }
}

void TOGatter::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Function);
    out.WriteByte(InputCount);
    out.WriteByte(XorCount);
}

void TOGatter::ReadCounts(TPrjReader& in)
{
    Function = in.ReadByte();
    InputCount = in.ReadByte();
    // These bounds keep symbols[Function] in Draw and the loops over Inputs within range.
    if (Function > gfXor || InputCount < 1 || InputCount > MaxInputs)
        throw PrjIOError("Corrupt gate record");
}

void TOGatter::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadCounts(in);
    XorCount = in.ReadByte();
    if (XorCount > MaxInputs)
        throw PrjIOError("Corrupt gate record");
    Layout();
}

void TOGatter::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    ReadCounts(in);
    // Old records carry no XOR count, so 1 is used: XOR is high when exactly one input is high.
    XorCount = 1;
    in.ReadBool();
    // Old records hold all sixteen pin records, whatever InputCount is.
    for (TOAnschluss* input : Inputs)
        input->LoadOld(in);
    Output->LoadOld(in);
    ReadOldRecordTail(in);
    Layout();
}

void TOGatter::Edit() { EditInDialog(); }

void TOGatter::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    // A single-input gate is drawn without a function symbol.
    if (InputCount < 2)
        return;
    static const char* const symbols[] = {"&", ">=1", "="};
    std::string symbol = symbols[Function];
    if (Function == gfXor)
        symbol += std::to_string(XorCount);
    TextOut3D(canvas, 15, 5, symbol);
}

void TOGatter::CollectRequirements(uint16_t& tempBytes)
{
    // The request is only raised, never lowered, so a larger need already set by other blocks is
    // kept.
    if (Core12Bit && Function == gfXor && tempBytes < 1)
        tempBytes = 1;
}

// The output's signal must be declared: that sets its port direction and
// gives an automatically named net its RAM byte.
void TOGatter::AllocateVars() { Output->AllocateVars(); }

bool TOGatter::Evaluate(const std::array<bool, MaxInputs>& inputs) const
{
    // Counts high inputs among the used ones. For inputs high, low, high with XorCount 2, XOR
    // gives true, AND gives false and OR gives true.
    int high = 0;
    for (int k = 0; k < InputCount; ++k)
        high += inputs[k] ? 1 : 0;
    switch (Function) {
    case gfAnd: return high == InputCount;
    case gfOr: return high > 0;
    default: return high == XorCount;
    }
}

void TOGatter::SimStep()
{
    // Value-initialised to false, so unused entries never count.
    std::array<bool, MaxInputs> levels{};
    for (int k = 0; k < InputCount; ++k)
        levels[k] = Inputs[k]->GetValue() != 0;
    Output->SetValue(Evaluate(levels) ? 1 : 0);
}

void TOGatter::SimReset() { Output->SetValue(0); }

void TOGatter::GenMain()
{
    TOBauteil::GenMain();
    switch (Function) {
    case gfAnd: GenAnd(); break;
    case gfOr: GenOr(); break;
    default: GenXor(); break;
    }
}

// Inputs are tested and the output written through the pins' operands; an
// inverted pin swaps the sense of the test or the write.
void TOGatter::GenAnd()
{
    for (int k = 0; k < InputCount; ++k) {
        GenOwnLabelIndexed(k + 1);
        // btfss skips the goto when the tested bit is set, so any clear input jumps to FALSE.
        // Falling through every test reaches TRUE.
        GenBtfss(Inputs[k]->GetOperand(), Inputs[k]->Inverted);
        GenGotoOwnLabel("FALSE");
    }
    GenOwnLabel("TRUE");
    GenBsf(Output->GetOperand(), Output->Inverted);
    GenGoto(Name + "_END");
    GenOwnLabel("FALSE");
    // FALSE is reached only by jumps, so the tracked bank is dropped before the output is written.
    GenForgetBank();
    GenBcf(Output->GetOperand(), Output->Inverted);
    GenOwnLabel("END");
}

void TOGatter::GenOr()
{
    for (int k = 0; k < InputCount; ++k) {
        GenOwnLabelIndexed(k + 1);
        // btfsc skips the goto when the bit is clear, so any set input jumps to TRUE.
        GenBtfsc(Inputs[k]->GetOperand(), Inputs[k]->Inverted);
        GenGoto(Name + "_TRUE");
    }
    GenOwnLabel("FALSE");
    GenBcf(Output->GetOperand(), Output->Inverted);
    GenGoto(Name + "_END");
    GenOwnLabel("TRUE");
    GenForgetBank();
    GenBsf(Output->GetOperand(), Output->Inverted);
    GenOwnLabel("END");
}

void TOGatter::GenXor()
{
    // 12-bit cores have no addlw or sublw, so W is loaded with 0 or 1 per input and added into
    // SYS_WSAV. Other cores add 1 to W directly for each set input.
    if (Core12Bit) {
        GenClrf("SYS_WSAV", 0);
        for (int k = 0; k < InputCount; ++k) {
            GenOwnLabelIndexed(k + 1);
            GenMovlw(0, 0);
            GenBtfsc(Inputs[k]->GetOperand(), Inputs[k]->Inverted);
            GenMovlw(1, 0);
            GenAddwf("SYS_WSAV", 0, 1);
        }
    } else {
        GenMovlw(0, 0);
        for (int k = 0; k < InputCount; ++k) {
            GenOwnLabelIndexed(k + 1);
            GenBtfsc(Inputs[k]->GetOperand(), Inputs[k]->Inverted);
            GenAddlw(1, 0);
        }
    }
    GenEmptyLine();
    GenComment("set ouput");
    GenEmptyLine();
    // Both paths leave W at zero exactly when the count equals XorCount: subwf gives SYS_WSAV
    // minus XorCount, and sublw gives XorCount minus W. For example, two set inputs with XorCount
    // 2 set ZERO, so the output is set.
    if (Core12Bit) {
        GenMovlw(XorCount, 0);
        GenSubwf("SYS_WSAV", 0, 0);
    } else {
        GenSublw(XorCount, 0);
    }
    const std::string output = Output->GetOperand();
    // The bank is selected before the skip pairs, so no bank instruction falls between a skip and
    // the instruction it skips.
    GenBankSelect(output);
    GenBtfsc("STATUS,ZERO");
    GenBsf(output, Output->Inverted);
    GenBtfss("STATUS,ZERO");
    GenBcf(output, Output->Inverted);
}
