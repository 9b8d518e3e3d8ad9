/*
 * Base of two-operand blocks. It places A and B on the left and the output on the right, and
 * writes the selector and width bytes after the base record. When reading, it checks both bytes
 * and then lays the block out again from them.
 */
#include "blocks/logic/OTwoOperand.h"

#include "model/Canvas.h"
#include "model/RecordStream.h"

TOTwoOperand::TOTwoOperand(int x, int y, uint8_t outputKind, const std::string& outputText)
    : TOBauteil(nullptr, x, y)
{
    Width = 70;
    Height = 60;
    A = new TOAnschluss(this, 10, 10, pk8, psLeft, otInput, "A");
    B = new TOAnschluss(this, 10, 50, pk8, psLeft, otInput, "B");
    Out = new TOAnschluss(this, 60, 30, outputKind, psRight, otOutput, outputText);
}

const char* TOTwoOperand::WidthText(int width)
{
    static const char* const texts[WidthCount] = {"8", "16", "24", "32"};
    // width must be 0..3; ReadFields rejects any other stored value.
    return texts[width];
}

void TOTwoOperand::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Selector());
    out.WriteByte(DataWidth);
}

void TOTwoOperand::ReadFields(TPrjReader& in)
{
    Selector() = in.ReadByte();
    DataWidth = in.ReadByte();
    if (Selector() >= SelectorCount() || DataWidth >= WidthCount)
        throw PrjIOError("Corrupt element record: selector or width");
}

void TOTwoOperand::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadFields(in);
    // Layout runs after the fields, so the block's shape follows the stored selector and width.
    Layout();
}

void TOTwoOperand::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    // In old records the two bytes come before the three pins.
    ReadFields(in);
    A->LoadOld(in);
    B->LoadOld(in);
    Out->LoadOld(in);
    ReadOldRecordTail(in);
    Layout();
}

void TOTwoOperand::Edit() { EditInDialog(); }

void TOTwoOperand::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    const std::string text = WidthText(DataWidth);
    TextOutPin(canvas, 12, (Height - canvas.TextHeight(text)) / 2, text);
}
