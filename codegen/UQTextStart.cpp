// From the port tables to the subroutines: the tables of port directions and
// initial values, the elements' definitions, the reset code, the interrupt
// routine and the libraries.

#include "codegen/AdcRead.h"
#include "codegen/CallVectors.h"
#include "codegen/GEN.h"
#include "codegen/Interrupt.h"
#include "codegen/MathLib.h"
#include "codegen/PageBreaks.h"
#include "codegen/RomTables.h"
#include "codegen/SysRoutines.h"
#include "codegen/UQText.h"
#include "codegen/UQTextInternal.h"
#include "model/DFehler.h"
#include "model/DeviceLacks.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/Requirements.h"

#include <string>

namespace {

constexpr size_t PortEIndex = 4;
constexpr int32_t Pic18LongJumpLimit = 0x20000;
constexpr int32_t InterruptVectorWords = 4;
constexpr int32_t Pic18InterruptVectorBytes = 8;

// The table entry of a declared port signal ("RB" -> 1, "GP" -> 0), or -1.
int PortIndexOf(const std::string& name)
{
    if (PicDevice.GpioPorts && name == "GP")
        return 0;
    if (name.size() == 2 && name[0] == 'R' && name[1] >= 'A' && name[1] < 'A' + static_cast<int>(PortTableSize))
        return name[1] - 'A';
    return -1;
}

void FillPortTables()
{
    PortDirBits.fill("11111111");
    PortInitBits.fill("00000000");
    if (!PicDevice.PortADirection.empty())
        PortDirBits[0] = PicDevice.PortADirection;
    if (!PicDevice.PortEDirection.empty())
        PortDirBits[PortEIndex] = PicDevice.PortEDirection;
    for (const TSignalRec& signal : SignalList) {
        const int index = signal.Port ? PortIndexOf(signal.Name) : -1;
        if (index < 0)
            continue;
        PortDirBits[static_cast<size_t>(index)] = signal.Direction;
        PortInitBits[static_cast<size_t>(index)] = signal.Initial;
    }
}

// Where the program jumps after reset: the boot loader's check when a loader
// is in the program and no boot manager replaces it.
std::string StartLabel() { return BootLoaderUsed && !BootManagerActive ? "BLCheck" : "SYS_INIT"; }

void WriteStartJump()
{
    const std::string target = StartLabel();
    if (!Core16Bit) {
        GenGoto(target);
        return;
    }
    if (static_cast<int64_t>(PicDevice.ProgramSize) > Pic18LongJumpLimit) {
        GenMovlwText("UPPER " + target);
        GenMovwf("PCLATU", 0);
    }
    // A two-word GOTO reaches every address without a label look-up.
    WriteDirective("GOTO " + target);
    GenAddPC(2);
}

} // namespace

void WritePortTablesAndDefinitions()
{
    FillPortTables();
    if (AdcAny && !PicDevice.HasAdc)
        ShowError(PicDevice.AdcNotSupported ? AdcNotSupportedMessage : NoAdcMessage, mkError);
    WriteObjectDefinitions();
    ProgramCounter = 0;
    GenForgetBank();
    GenForgetPage();
    GenComment("disable warning for Bankswitching");
    GenErrorlevel(-302);
    GenComment("disable warning for Pageswitching");
    GenErrorlevel(-306);
    if (Core16Bit) {
        GenComment("disable warning HIGH operator was larger than 0xFFFF");
        GenErrorlevel(-311);
    }
    GenEmptyLine();
}

void WriteProgramStart()
{
    WriteSectionTitle("Program start");
    WriteDirective("ORG 0");
    GenEmptyLine();
    if (Core12Bit) {
        GenClrf("FSR", 0);
        GenSetBank(1);
        // W holds the calibration value at reset.
        if (PicDevice.HasOscCal)
            GenMovwf("OSCCAL", 0);
    } else {
        GenNop();
    }
    WriteStartJump();
    WriteCallVectors();
    WriteProgramStartTables();
    if (PicDevice.HasInterrupts) {
        const int32_t vector = Core16Bit ? Pic18InterruptVectorBytes : InterruptVectorWords;
        while (ProgramCounter < vector)
            GenNop();
    }
    GenEmptyLine();
    StartPageBreaks();
}

void WriteInterruptRoutine()
{
    WriteInterruptEntry();
    WriteTimerTick();
    WritePortChangeInterrupt();
    WriteObjectInterrupts();
    WriteInterruptExit();
}

void WriteLibraries()
{
    WriteMathLibrary();
    WriteSubroutines([](uint32_t acquisitionLoops) { WriteReadAn(acquisitionLoops); });
}
