// The copy block's generated code: one MOVF/MOVWF, MOVLW/MOVWF or CLRF per
// row, or in text mode the codes fetched from the block's ROM table, each
// stored into its own row's target.

#include "blocks/periph/OUniCopy.h"

#include "codegen/GEN.h"
#include "model/PicDevice.h"

// A block without rows writes nothing at all.
void TOUniCopy::GenInitEnd()
{
    if (Mode != cmEndOfInit || Entries.empty())
        return;
    TOBauteil::GenInitEnd();
    GenEmptyLine();
    GenComment("");
    GenComment(Name);
    GenComment("");
    GenEmptyLine();
    GenCopy();
}

void TOUniCopy::GenMain()
{
    if (Mode == cmEndOfInit || Entries.empty())
        return;
    TOBauteil::GenMain();
    GenCopy();
}

void TOUniCopy::GenCopy()
{
    const std::string clock = Mode == cmOnClock ? Clk->GetOperand() : "";
    if (Mode == cmOnClock)
        GenEdgeCheck(Name, clock, EdgeFlag, Clk->Inverted, "");
    if (CopyText)
        GenTextCopy();
    else
        GenValueCopy();
    if (Mode == cmOnClock)
        GenEdgeExit(Name, clock, EdgeFlag, Clk->Inverted);
}

void TOUniCopy::GenValueCopy()
{
    for (const TCopyEntry& entry : Entries) {
        if (IsVariableSource(entry.Source)) {
            GenMovfW(entry.Source, 0);
            GenMovwf(entry.Target, 0);
        } else if (const uint8_t value = SourceValue(entry.Source)) {
            GenMovlw(value, 0);
            GenMovwf(entry.Target, 0);
        } else {
            GenClrf(entry.Target, 0);
        }
    }
}

// The table starts with the row count; entry i (from 1 on) is row i's code.
// Each row steps the table address, fetches its code and stores it into its
// own target, so rows may name any variables in any banks.
void TOUniCopy::GenTextCopy()
{
    GenLoadRomAddress(Name, 1);
    for (const TCopyEntry& entry : Entries) {
        GenEmptyLine();
        if (Core16Bit) {
            GenMovlw(2, 0);
            GenAddwf("SYS_TMP1", 0, 1);
            GenMovlw(0, 0);
            GenAddwfc("SYS_TMP2", 0, 1);
            GenMovlw(0, 0);
            GenAddwfc("SYS_TMP3", 0, 1);
        } else {
            GenIncf("SYS_TMP1", 0, 1);
            GenBtfsc("STATUS,ZERO");
            GenIncf("SYS_TMP2", 0, 1);
        }
        GenCall("SYSTABJMP");
        GenMovwf(entry.Target, 0);
    }
}

void TOUniCopy::GenAfterMain()
{
    TOBauteil::GenAfterMain();
    if (!HasTextTable())
        return;
    GenRomTables();
    GenEmptyLine();
}

void TOUniCopy::GenRomTables()
{
    if (!HasTextTable())
        return;
    const auto count = static_cast<int32_t>(Entries.size());
    GenRomTable(Name, count + 1, [this, count] {
        GenRetlw(static_cast<uint32_t>(count), 0, 0);
        for (int32_t i = 0; i < count; ++i)
            GenRetlw(SourceValue(Entries[i].Source), 0, static_cast<uint16_t>(i + 1));
    });
}
