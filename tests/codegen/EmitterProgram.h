#pragma once
// Whole test programs for gpasm and gpsim: the device's header lines, the
// variables as EQUs, subroutines reached by CALL first, then the code under
// test and an end loop at TEST_END.

#include "codegen/GEN.h"
#include "model/PicDevice.h"
#include "support/EmitterDevice.h"
#include "support/PicSim.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

struct TCoreProfile {
    const char* Device;
    const char* Header; // PROCESSOR, INCLUDE and configuration lines
    // RAM of the tests, chosen in different banks so that a wrong bank shows.
    uint32_t A;          // 4 bytes
    uint32_t B;          // 4 bytes
    uint32_t Results[2]; // two areas for results
    int ResultRoom[2];   // their sizes in bytes
    uint32_t Scratch;    // SYS_WSAV and SYS_TMP0 .. SYS_TMP12, 14 bytes
    uint32_t Misc;       // FLAG, COUNT, SRC (2), DST, BUF (3): 8 bytes
    int MaxExtraBytes;   // largest n of the multi-byte operations it has room for
};

inline const TCoreProfile BaselineProfile{
    "PIC12F509",
    "\tPROCESSOR 12F509\r\n\tINCLUDE \"p12f509.inc\"\r\n\t__CONFIG _MCLRE_OFF & _CP_OFF & _WDT_OFF & _IntRC_OSC\r\n",
    0x30, 0x3A, {0x34, 0x1D}, {6, 3}, 0x07, 0x15, 1};
inline const TCoreProfile MidRangeProfile{
    "PIC16F887",
    "\tPROCESSOR 16F887\r\n\tINCLUDE \"p16f887.inc\"\r\n"
    "\t__CONFIG _CONFIG1, _INTRC_OSC_NOCLKOUT & _WDT_OFF & _LVP_OFF\r\n",
    0xA0, 0x110, {0x190, 0x20}, {80, 80}, 0x70, 0x120, 3};
inline const TCoreProfile EnhancedProfile{
    "PIC16F1825",
    "\tPROCESSOR 16F1825\r\n\tINCLUDE \"p16f1825.inc\"\r\n"
    "\t__CONFIG _CONFIG1, _FOSC_INTOSC & _WDTE_OFF\r\n\t__CONFIG _CONFIG2, _LVP_OFF\r\n",
    0xA0, 0x120, {0x1A0, 0x20}, {80, 80}, 0x70, 0x220, 3};
inline const TCoreProfile Pic18Profile{
    "PIC18F4520",
    "\tPROCESSOR 18F4520\r\n\tINCLUDE \"p18f4520.inc\"\r\n"
    "\tCONFIG OSC = INTIO67, WDT = OFF, LVP = OFF, PBADEN = OFF\r\n",
    0x100, 0x200, {0x300, 0x20}, {80, 32}, 0x40, 0x180, 3};

// Places the scratch and miscellaneous variables of the profile.
inline void PlaceCommonVariables(TEmitterDevice& device, const TCoreProfile& profile)
{
    device.PlaceVariable("SYS_WSAV", profile.Scratch);
    for (uint32_t i = 0; i <= 12; ++i)
        device.PlaceVariable("SYS_TMP" + std::to_string(i), profile.Scratch + 1 + i);
    device.PlaceVariable("FLAG", profile.Misc);
    device.PlaceVariable("COUNT", profile.Misc + 1);
    device.PlaceVariable("SRC", profile.Misc + 2, 2);
    device.PlaceVariable("DST", profile.Misc + 4);
    device.PlaceVariable("BUF", profile.Misc + 5, 3);
}

// Generates the program until its labels settle and returns the whole source.
inline std::string BuildProgram(TEmitterDevice& device, const TCoreProfile& profile,
                                const std::function<void()>& subroutines, const std::function<void()>& body)
{
    GenerateUntilSettled([&] {
        GenLine("\tORG 0");
        GenGoto("TEST_MAIN");
        subroutines();
        CurBank = -1;
        GenLabel("TEST_MAIN");
        if (Core16Bit)
            GenMovlb(0); // what the start-up code leaves
        body();
        CurBank = -1;
        GenLabel("TEST_END");
        GenGoto("TEST_END");
    });
    // Decimal numbers, the flag names and the baseline RETURN, as in the generated sources.
    const std::string definitions =
        std::string("\tRADIX DEC\r\nZERO\tEQU Z\r\nCARRY\tEQU C\r\n") + (Core12Bit ? "#DEFINE RETURN RETLW 0\r\n" : "");
    return std::string(profile.Header) + definitions + device.EquLines() + AsmFile + "\tEND\r\n";
}

// Every label the emitter recorded stands in gpasm's listing at the address
// the emitter counted.
inline void ExpectLabelsAtCountedAddresses(const TAssembly& assembly)
{
    for (const TLabelRec& label : LabelList) {
        const auto it = assembly.Symbols.find(label.Name);
        ASSERT_NE(it, assembly.Symbols.end()) << label.Name;
        EXPECT_EQ(it->second, static_cast<int64_t>(label.Address)) << label.Name;
    }
}
