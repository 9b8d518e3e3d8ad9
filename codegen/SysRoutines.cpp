// Shared system subroutines and the element subroutines section.

#include "codegen/SysRoutines.h"

#include "codegen/GEN.h"
#include "codegen/PageRecord.h"
#include "model/DeviceConfig.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/Requirements.h"
#include "model/Utils.h"

#include <initializer_list>
#include <vector>

namespace {

constexpr uint8_t ToW = 0;
constexpr uint8_t ToF = 1;
constexpr double AcquisitionSeconds = 20e-6;
constexpr double CyclesPerLoop = 3.0;
constexpr size_t PortBIndex = 1;

void WriteSectionHeader(std::initializer_list<const char*> comments)
{
    GenComment("");
    for (const char* line : comments)
        GenComment(line);
    GenComment("");
}

// A called routine runs on the page of its entry: the caller selected it.
void RoutineEntry(const std::string& label)
{
    GenLabel(label);
    GenForgetBank();
    GenUpdatePage(ProgramCounter);
}

void WriteTableJump()
{
    GenForgetBank();
    WriteSectionHeader({"Direct jump into a table"});
    GenEmptyLine();
    RoutineEntry("SYSTABJMP");
    GenJumpIntoTable("SYS_TMP1", "SYS_TMP2", "SYS_TMP3");
    GenEmptyLine();
}

// SYS_DELAY counts W down in 3-cycle loops; a call of SYS_DELAY_4 costs 4 cycles.
void WriteDelay()
{
    WriteSectionHeader({"System Delay"});
    RoutineEntry("SYS_DELAY");
    GenMovwf("SYS_TMP0", 0);
    GenLabel("SYS_DELAY_1");
    GenDecfsz("SYS_TMP0", 0, ToF);
    GenGoto("SYS_DELAY_1");
    GenLabel("SYS_DELAY_4");
    GenReturn();
    GenEmptyLine();
}

// Folds the byte nibble onto nibble, then pairs, then bits: bit 0 of W (of
// SYS_PARITY on the baseline core) ends as the XOR of all eight bits.
void WriteParity()
{
    WriteSectionHeader({"Calc parity", "W-REG Bit-0 = Result, 0 = even-parity"});
    RoutineEntry("SYS_CALC_PARITY");
    GenMovwf("SYS_PARITY", 0);
    GenSwapf("SYS_PARITY", ToF);
    GenXorwf("SYS_PARITY", ToW);
    GenMovwf("SYS_PARITY", 0);
    GenRrf("SYS_PARITY", 0, ToF);
    GenRrf("SYS_PARITY", 0, ToF);
    GenXorwf("SYS_PARITY", ToF);
    GenRrf("SYS_PARITY", 0, ToW);
    // The baseline return (RETLW 0) overwrites W: there the result stays in SYS_PARITY.
    GenXorwf("SYS_PARITY", Core12Bit ? ToF : ToW);
    GenReturn();
    GenEmptyLine();
}

// CRC-16 of Modbus RTU: reflected polynomial 0xA001, start 0xFFFF, bit by bit.
void WriteRtuCrc()
{
    WriteSectionHeader({"Calc RTU CRC", "SYS_TMP1 = length", "SYS_TMP2 = CRC:L", "SYS_TMP3 = CRC:H",
                        "SYS_TMP4 = bit-counter", "FSR(0)   = must point to INBUF or OUTBUF"});
    RoutineEntry("SYS_CALC_RTU_CRC");
    GenComment("init crc");
    GenMovlw(255, 0);
    GenMovwf("SYS_TMP2", 0);
    GenMovwf("SYS_TMP3", 0);
    GenLabel("SYS_CALC_RTU_0");
    GenComment("init bit-counter");
    GenMovlw(8, 0);
    GenMovwf("SYS_TMP4", 0);
    GenComment("get byte");
    GenIndirectRead();
    GenXorwf("SYS_TMP2", ToF);
    GenLabel("SYS_CALC_RTU_1");
    GenBcf("STATUS,CARRY");
    GenRrf("SYS_TMP3", 0, ToF);
    GenRrf("SYS_TMP2", 0, ToF);
    GenBtfss("STATUS,CARRY");
    GenGoto("SYS_CALC_RTU_2");
    GenComment("CRC xor $A001");
    GenMovlw(1, 0);
    GenXorwf("SYS_TMP2", ToF);
    GenMovlw(160, 0);
    GenXorwf("SYS_TMP3", ToF);
    GenLabel("SYS_CALC_RTU_2");
    GenComment("bit-counter-1");
    GenDecfsz("SYS_TMP4", 0, ToF);
    GenGoto("SYS_CALC_RTU_1");
    GenComment("length -1");
    GenDecfsz("SYS_TMP1", 0, ToF);
    GenGoto("SYS_CALC_RTU_0");
    GenReturn();
    GenEmptyLine();
}

// ---- Port-change interrupt ----

// The per-port names: "GP" with inputs GP0..GP3 on GPIO devices, "RB" with RB4..RB7 otherwise.
std::string PortPrefix() { return PicDevice.GpioPorts ? "GP" : "RB"; }
int FirstInputBit() { return PicDevice.GpioPorts ? 0 : 4; }
std::string PortRegister() { return PicDevice.GpioPorts ? "GPIO" : "PORTB"; }

// Timer 0 stands still while the time stamps are taken. The baseline core
// cannot read its OPTION value back and the enhanced core stops nothing.
void WriteTimer0Run(bool run)
{
    if (Core14Bit) {
        GenComment(run ? "Start Timer0 " : "Stop Timer0 by switching to external source");
        GenBsf("OPTION_REG,T0CS", run);
    } else if (Core16Bit) {
        GenComment(run ? "Start Timer0 " : "Stop Timer0 ");
        GenBcf("T0CON,TMR0ON", run);
    }
}

// Captures in "<input>CAPTURE"; the block copies it into the time its net
// carries with interrupts off, so the main code never reads half of one
// measurement and half of the next.
void WritePulseCapture(const std::string& input)
{
    const std::string p = PortPrefix();
    const std::string now = p + "TMP"; // timer 0 as read once for every input
    const char bit = input[2];
    const bool lowLevel = PulseInputLevel[(bit - '0') % PulseInputCount];
    GenLabel(input + "CHECK");
    GenBtfsc(p + "STATUS," + bit, lowLevel);
    GenGoto(input + "CHECKSTART");
    GenEmptyLine();
    // Time since the start, 16 bits.
    GenMovfW(input + "STARTTIME", 1);
    GenSubwf(Timer0HighNow, 0, ToW);
    GenMovwf(input + "CAPTURE", 1);
    GenMovfW(input + "STARTTIME", 0);
    GenSubwf(now, 0, ToW);
    GenMovwf(input + "CAPTURE", 0);
    GenBtfss("STATUS,CARRY");
    GenDecf(input + "CAPTURE", 1, ToF);
    GenEmptyLine();
    GenGoto(input + "EXITRBIF");
    GenEmptyLine();
    GenLabel(input + "CHECKSTART");
    GenForgetBank();
    GenMovfW(Timer0HighNow, 0);
    GenMovwf(input + "STARTTIME", 1);
    GenMovfW(now, 0);
    GenMovwf(input + "STARTTIME", 0);
    GenLabel(input + "EXITRBIF");
    GenForgetBank();
}

// Timer 0 with its high byte as one value: TMR0 into <p>TMP and TMR0_H
// into TMR0_HNOW; a wrap flagged since the tick code last counted one is
// added to the copy and the timer read again after it (the enhanced core's
// timer runs on meanwhile). The flag stays set: the tick code counts that
// wrap in TMR0_H and gives its tick when the interrupt comes again.
void WriteTimer0Snapshot()
{
    const std::string now = PortPrefix() + "TMP";
    GenForgetBank();
    GenMovfW("TMR0", 0);
    GenMovwf(now, 0);
    GenMovfW("TMR0_H", 0);
    GenMovwf(Timer0HighNow, 0);
    if (!PicDevice.HasInterrupts)
        return;
    GenBtfss(FindTaggedText("T0IF"));
    GenGoto("SYS_T0READ_DONE");
    GenIncf(Timer0HighNow, 0, ToF);
    GenMovfW("TMR0", 0);
    GenMovwf(now, 0);
    GenLabel("SYS_T0READ_DONE");
    GenForgetBank();
    GenEmptyLine();
}

// Which inputs changed: XOR of the port with its previous state.
void WriteChangeDetection()
{
    const std::string p = PortPrefix();
    GenComment("which changed ?");
    GenMovfW(PortRegister(), 0);
    GenMovwf(p + "TMP", 0);
    GenXorwf(p + "STATUS", ToW);
    GenMovwf(p + "CHANGED", 0);
    GenMovfW(p + "TMP", 0);
    GenMovwf(p + "STATUS", 0);
    GenEmptyLine();
}

} // namespace

std::string PortChangeFlagBit() { return FindTaggedText("RBIF"); }

std::string PortChangeEnableBit() { return FindTaggedText("RBIE"); }

bool PortChangeInterruptAvailable()
{
    const std::string enable = PortChangeEnableBit();
    if (enable.empty() || enable.ends_with(",RAIE"))
        return false;
    if (PicDevice.GpioPorts)
        return true;
    return PicDevice.PortPresent[1] && (!Core14BitEnh || IsRegisterName("IOCBP"));
}

std::vector<std::string> PortChangeEnableRegisters()
{
    if (IsRegisterName("IOCBP") && IsRegisterName("IOCBN"))
        return {"IOCBP", "IOCBN"};
    if (IsRegisterName("IOCB"))
        return {"IOCB"};
    if (IsRegisterName("IOC"))
        return {"IOC"};
    return {};
}

void WritePulseInputChangeEnables()
{
    for (const std::string& reg : PortChangeEnableRegisters())
        for (int i = 0; i < PulseInputCount; ++i)
            if (PulseInputUsed[i])
                GenBsf(reg + "," + std::to_string(FirstInputBit() + i));
}

uint32_t AcquisitionLoopCount()
{
    const double cycleSeconds = 4.0 / ProjectSettings.OscFrequency;
    return static_cast<uint32_t>(RoundHalfAway(AcquisitionSeconds / cycleSeconds / CyclesPerLoop));
}

void WriteSubroutines(const TAdcRoutineWriter& writeAdcRoutines)
{
    WriteSectionHeader({"Subroutines"});
    GenEmptyLine();
    if (NeedTabJmp)
        WriteTableJump();
    if (writeAdcRoutines)
        writeAdcRoutines(AcquisitionLoopCount());
    if (NeedDelay)
        WriteDelay();
    if (NeedParity)
        WriteParity();
    if (NeedRtuCrc)
        WriteRtuCrc();
    for (const auto& element : ObjList) {
        element->GenSubroutines();
        RecordElementPage(*element, element->PageSubroutines);
    }
}

void WritePortChangeInterrupt()
{
    // The pulse inputs are pins of PORTB or GPIO; without either there is nothing to time.
    if (!Timer0Is16Bit || !(PicDevice.GpioPorts || PicDevice.PortPresent[PortBIndex]))
        return;
    const std::string p = PortPrefix();
    // Without a port-change flag (baseline) the port is compared every time.
    const bool flagged = !PortChangeFlagBit().empty();
    GenComment("");
    if (flagged) {
        GenBtfss(PortChangeFlagBit());
        GenGoto("NORBIFINTERRUPT");
        GenEmptyLine();
    }
    GenForgetBank();
    if (Core14Bit || Core16Bit) {
        WriteTimer0Run(false);
        GenEmptyLine();
    }
    // The enhanced core latches every edge in IOCBF; cleared before the port
    // is read, a later edge raises the interrupt again instead of being lost.
    if (Core14BitEnh && IsRegisterName("IOCBF"))
        GenClrf("IOCBF", 0);
    WriteChangeDetection();
    WriteTimer0Snapshot();
    if (flagged && !Core14BitEnh) { // IOCIF only mirrors IOCBF
        GenComment("clear interrupt flag");
        GenBcf(PortChangeFlagBit());
        GenEmptyLine();
    }

    std::vector<int> used;
    for (int i = 0; i < PulseInputCount; ++i)
        if (PulseInputUsed[i])
            used.push_back(FirstInputBit() + i);
    for (size_t k = 0; k < used.size(); ++k) {
        const std::string digit = std::to_string(used[k]);
        GenComment("");
        GenLabel(p + "TEST" + digit);
        GenBtfss(p + "CHANGED," + digit);
        GenGoto(k + 1 < used.size() ? p + "TEST" + std::to_string(used[k + 1]) : "EXITRBIFINTERRUPT");
        WritePulseCapture(p + digit);
    }
    GenComment("");
    GenLabel("EXITRBIFINTERRUPT");
    GenForgetBank();
    WriteTimer0Run(true);
    GenComment("");
    GenLabel("NORBIFINTERRUPT");
    GenForgetBank();
}
