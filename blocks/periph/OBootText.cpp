#include "blocks/periph/OBootText.h"

#include "codegen/GEN.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/Utils.h"

#include <initializer_list>
#include <sstream>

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

std::vector<std::string> TLoaderText::DeclaredNames() const
{
    std::vector<std::string> names;
    for (const TLine& line : lines_) {
        if (line.Raw || line.Text.empty() || line.Text[0] == ' ' || line.Text[0] == ';')
            continue;
        std::istringstream words(line.Text);
        std::string first;
        std::string second;
        words >> first >> second;
        if (UpperCase(first) == "#DEFINE")
            names.push_back(UpperCase(second));
        else if (first[0] != '#')
            names.push_back(UpperCase(first)); // a label or an EQU constant
    }
    return names;
}

namespace {

// The first of the names that is one of the device's registers; the first
// name when none is.
std::string RegisterOf(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (IsRegisterName(name))
            return name;
    return *names.begin();
}

} // namespace

TDialect DialectOfDevice()
{
    if (Core16Bit)
        return {true, false, "RCALL", "BRA", "FlashEraseSize", "EECON1", "EECON2", "EEADR", "EEADRH", "EEDATA", ""};
    if (Core14BitEnh)
        return {false,
                true,
                "CALL",
                "GOTO",
                "FlashWords",
                RegisterOf({"EECON1", "PMCON1"}),
                RegisterOf({"EECON2", "PMCON2"}),
                RegisterOf({"EEADRL", "PMADRL"}),
                RegisterOf({"EEADRH", "PMADRH"}),
                RegisterOf({"EEDATL", "PMDATL"}),
                RegisterOf({"EEDATH", "PMDATH"})};
    return {false,           false,    "CALL",   "GOTO", "FlashEraseSize", "EECON1", "EECON2", "EEADR", "EEADRH",
            RegisterOf({"EEDATA", "EEDAT"}), "EEDATH"};
}

// PIC18 reads and writes its flash through the table pointer; its address
// and data registers serve the EEPROM alone, which the device data sizes.
bool TDialect::RegistersPresent() const
{
    if (!IsRegisterName(Control) || !IsRegisterName(Unlock))
        return false;
    if (Pic18)
        return true;
    for (const std::string* name : {&AddrLow, &AddrHigh, &DataLow, &DataHigh})
        if (!IsRegisterName(*name))
            return false;
    return true;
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
