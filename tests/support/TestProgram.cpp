/*
 * Wraps generated test code into a complete assembler source. BuildTestProgram runs the caller's
 * parts inside GenerateUntilSettled, then puts a Header in front of the settled AsmFile. Header
 * reads the device and the RAM map to write the PROCESSOR and INCLUDE lines, the config lines and
 * one EQU per allocated variable name. GenExpectByte and GenUnbanked are helpers for the Main and
 * Routines parts.
 */
#include "support/TestProgram.h"

#include "codegen/GEN.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "support/EmitterDevice.h"

#include <cctype>
#include <map>

namespace {

// The watchdog would reset long simulations.
std::string ConfigLines(const std::string& processor)
{
    static const std::map<std::string, std::string> lines = {
        {"12F509", "\t__CONFIG _IntRC_OSC & _WDT_OFF\r\n"},
        {"16F505", "\t__CONFIG _WDT_OFF\r\n"},
        {"16F887", "\t__CONFIG _CONFIG1, _INTRC_OSC_NOCLKOUT & _WDT_OFF & _LVP_OFF\r\n"},
        {"16F1825", "\t__CONFIG _CONFIG1, _FOSC_INTOSC & _WDTE_OFF\r\n\t__CONFIG _CONFIG2, _LVP_OFF\r\n"},
        {"18F4520", "\tCONFIG WDT = OFF, LVP = OFF\r\n"},
    };
    const auto it = lines.find(processor);
    // A processor with no entry gets no config lines.
    return it == lines.end() ? std::string() : it->second;
}

std::string Header()
{
    // Drops the first three characters, so "PIC16F887" becomes "16F887" and the include file
    // becomes "p16f887.inc".
    const std::string processor = PicDevice.Name.substr(3);
    std::string lowered;
    for (const char c : processor)
        lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string text = "\tPROCESSOR " + processor + "\r\n\tINCLUDE \"p" + lowered + ".inc\"\r\n\tRADIX DEC\r\n";
    text += "\tERRORLEVEL -302\r\n\tERRORLEVEL -306\r\n";
    text += ConfigLines(processor);
    text += "ZERO\tEQU Z\r\nCARRY\tEQU C\r\n";
    if (Core12Bit)
        text += "#DEFINE RETURN RETLW 0\r\n";
    for (size_t a = 0; a <= LastRamMapIndex(); ++a) {
        const TRamMapEntry& cell = RamMap[a];
        // Only cells that are not special, not free and that carry names get EQUs.
        if (cell.Special || cell.Free || cell.Names.empty())
            continue;
        size_t start = 0;
        // Names are separated by ';', and each piece gets its own EQU. For "A;B" at address 32,
        // the output is "A EQU 32" and "B EQU 32"; empty pieces are skipped.
        while (start < cell.Names.size()) {
            size_t end = cell.Names.find(';', start);
            if (end == std::string::npos)
                end = cell.Names.size();
            if (end > start)
                text += cell.Names.substr(start, end - start) + "\tEQU " + std::to_string(a) + "\r\n";
            start = end + 1;
        }
    }
    return text;
}

void HaltLoop(const std::string& label)
{
    GenLabel(label);
    GenGoto(label);
}

} // namespace

std::string BuildTestProgram(const TTestProgramParts& parts)
{
    GenerateUntilSettled([&] {
        GenLine("\tORG 0");
        if (Core12Bit) {
            GenClrf("FSR", 0);
            GenSetBank(1);
        }
        GenGoto("TEST_MAIN");
        if (PicDevice.HasInterrupts) {
            // The interrupt vector is 8 on the 16-bit core and 4 elsewhere. NOPs pad the code up
            // to it, so the Interrupt part starts exactly at the vector.
            const int32_t vector = Core16Bit ? 8 : 4;
            while (ProgramCounter < vector)
                GenNop();
        }
        if (parts.Interrupt)
            parts.Interrupt();
        if (parts.Routines)
            parts.Routines();
        GenLabel("TEST_MAIN");
        // TEST_MAIN is reached by a jump, so the bank set in the routines above it is not carried
        // over.
        CurBank = -1;
        GenUpdatePage(ProgramCounter);
        if (parts.Main)
            parts.Main();
        HaltLoop("TEST_END");
        HaltLoop("TEST_FAIL");
    });
    return Header() + AsmFile + "\r\n\tEND\r\n";
}

void GenExpectByte(const std::string& name, uint32_t value)
{
    GenMovlw(value, 0);
    // The XOR leaves its result in W and sets Z only when the byte equals the literal. BTFSS then
    // skips the jump to TEST_FAIL.
    GenXorwf(name, 0);
    GenBtfss("STATUS,ZERO");
    GenGoto("TEST_FAIL");
}

void GenUnbanked(const std::string& text)
{
    GenLine(AsmIndent + text);
    // The text bypasses the generator, so the program counter is advanced by hand. This keeps
    // later label addresses in step.
    GenAddPC(1);
}
