#include "blocks/periph/OBootText.h"

#include "codegen/GEN.h"
#include "model/PicDevice.h"

namespace bootcode {

void TLoaderText::Write(int32_t address) const
{
    for (const TLine& line : lines_) {
        if (line.Raw) {
            AsmFile += line.Text;
        } else if (line.Entry) {
            ProgramCounter = address + line.Offset;
            GenLabel(line.Text);
        } else {
            GenLine(line.Text);
        }
    }
}

TDialect DialectOfDevice()
{
    if (Core16Bit)
        return {true, false, "RCALL", "BRA", "FlashEraseSize", "EEADR"};
    if (Core14BitEnh)
        return {false, true, "CALL", "GOTO", "FlashWords", "EEADRL"};
    return {false, false, "CALL", "GOTO", "FlashEraseSize", "EEADR"};
}

std::string Named(const TDialect& d, const std::string& midRange, const std::string& pic18)
{
    return d.Pic18 ? pic18 : midRange;
}

// EEADR and EEDATA lie in bank 2, EECON1 and EECON2 in bank 3; the
// loader's variables in the common RAM of every bank.
void Bank(TLoaderText& t, int bank)
{
    static const char* const text[] = {"BCF STATUS,RP1  ; Bank 0", "BSF STATUS,RP1  ; Bank 2",
                                       "BSF STATUS,RP0  ; Bank 3", "BCF STATUS,RP0  ; Bank 2"};
    t.Op(text[bank]);
}


void LoadPointer(TLoaderText& t, const std::string& pointer, const std::string& value)
{
    t.Op("MOVLW " + value);
    t.Op("MOVWF " + pointer);
}

} // namespace bootcode
