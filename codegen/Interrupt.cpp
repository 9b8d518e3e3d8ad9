// Context save and restore of each core, and the timer-0 tick.

#include "codegen/Interrupt.h"

#include "codegen/GEN.h"
#include "codegen/PageRecord.h"
#include "codegen/PassTime.h"
#include "model/DeviceConfig.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/WSaveBank.h"
#include "model/Requirements.h"

#include <string>

namespace {

constexpr uint8_t ToW = 0;
constexpr uint8_t ToF = 1;
constexpr int32_t Bank0 = 1;
constexpr uint32_t Timer0Correction = 8; // the bank bit of bank 0 on the 12- and 14-bit cores
constexpr uint32_t TickCycles = 250;
constexpr uint32_t FreeRunningExcess = 256 - TickCycles; // cycles a free-running wrap is too long

// Timer 0 runs free while it also times pulses, so it wraps every 256
// cycles. The rest of the cycles past whole ticks grows by 6 each wrap;
// each time it reaches 250 the tick code runs once more, so the ticks keep
// 250 cycles on average and the pulse measurement keeps its timer.
void WriteFreeRunningTickStart()
{
    GenComment("timer0 runs free: every 250 cycles of the rest give one more tick");
    GenMovlw(FreeRunningExcess, 0);
    GenAddwf(TickRestName, 0, ToF);
    GenLabel("SYS_TICK");
    GenForgetBank();
}

void WriteFreeRunningTickEnd()
{
    GenEmptyLine();
    GenMovlw(TickCycles, 0);
    GenSubwf(TickRestName, 0, ToW);
    GenBtfss("STATUS,CARRY");
    GenGoto("SYS_TICKDONE");
    GenMovwf(TickRestName, 0);
    GenGoto("SYS_TICK");
    GenLabel("SYS_TICKDONE");
    GenForgetBank();
}

// An instruction written before the bank is known: no bank selection may
// come in front of it, as that would change STATUS before it is saved or
// after it is restored.
void UnbankedInstruction(const std::string& text)
{
    GenLine(AsmIndent + text);
    GenAddPC(1);
}

// The baseline bank bits live in FSR; the polled routine returns in bank 0.
void BaselineBank0()
{
    if (PicDevice.RamBanks > 1)
        GenBcf("FSR,5");
    if (PicDevice.RamBanks > 2)
        GenBcf("FSR,6");
    if (PicDevice.RamBanks > 4)
        GenBcf("FSR,7");
}

// W = TMR0 - SYS_OLDTMR0: without a borrow timer 0 has not wrapped, and the
// routine only stores the new timer value.
void WriteBaselinePoll()
{
    GenLabel("SYS_INTERRUPT");
    GenUpdatePage(ProgramCounter);
    GenMovfW("SYS_OLDTMR0", 0);
    GenSubwf("TMR0", 0, ToW);
    GenBtfss("STATUS,CARRY");
    GenGoto("SYS_INTERRUPT_START");
    GenAddwf("SYS_OLDTMR0", 0, ToF);
    BaselineBank0();
    GenReturn();
    GenEmptyLine();
    GenLabel("SYS_INTERRUPT_START");
    GenForgetBank();
    GenAddwf("SYS_OLDTMR0", 0, ToF);
    GenEmptyLine();
}

// W = STATUS swapped, SYS_WSAV = W, in bank 0. Without RAM at one offset of
// every bank the entry leaves bank 1 first (flags untouched) and marks RP0
// in the saved STATUS (bit 1 once swapped; the IORLW changes only the live Z).
void WriteMidRangeWSave()
{
    if (!WSaveBank0Only) {
        UnbankedInstruction("MOVWF SYS_WSAV");
        UnbankedInstruction("SWAPF STATUS,W");
        return;
    }
    UnbankedInstruction("BTFSS STATUS,RP0");
    UnbankedInstruction("GOTO SYS_WSAVE_BANK0");
    UnbankedInstruction("BCF STATUS,RP0");
    UnbankedInstruction("MOVWF SYS_WSAV");
    UnbankedInstruction("SWAPF STATUS,W");
    UnbankedInstruction("IORLW 2");
    UnbankedInstruction("GOTO SYS_WSAVED");
    GenLabel("SYS_WSAVE_BANK0");
    UnbankedInstruction("MOVWF SYS_WSAV");
    UnbankedInstruction("SWAPF STATUS,W");
    GenLabel("SYS_WSAVED");
}

void WriteMidRangeSave()
{
    GenComment("save register");
    WriteMidRangeWSave();
    GenComment("bank 0");
    UnbankedInstruction("CLRF STATUS");
    GenSetBank(Bank0);
    GenMovwf("SYS_SSAV", 0);
    GenEmptyLine();
    if (NeedFsrSave) {
        GenMovfW("FSR", 0);
        GenMovwf("SYS_FSAV", 0);
        GenEmptyLine();
    }
    if (PageSwitching) {
        GenMovfW("PCLATH", 0);
        GenMovwf("SYS_PSAV", 0);
        GenClrf("PCLATH", 0);
        GenUpdatePage(0);
        GenEmptyLine();
    }
}

// W, STATUS and BSR are in the fast shadow registers.
void WritePic18Save()
{
    if (PageSwitching) {
        GenMovfW("PCLATU", 0);
        GenMovwf("SYS_PSAV", 0);
        GenEmptyLine();
    }
    if (NeedFsrSave) {
        GenMovff("FSR0L,SYS_FSAV");
        GenMovff("FSR0H,SYS_FSAV_1");
        GenEmptyLine();
    }
}

void WriteMidRangeRestore()
{
    GenComment("bank 0");
    GenClrf("STATUS", 0);
    GenEmptyLine();
    GenSetBank(Bank0);
    if (PageSwitching) {
        GenMovfW("SYS_PSAV", 0);
        GenMovwf("PCLATH", 0);
        GenEmptyLine();
    }
    if (NeedFsrSave) {
        GenMovfW("SYS_FSAV", 0);
        GenMovwf("FSR", 0);
        GenEmptyLine();
    }
    GenSwapf("SYS_SSAV", ToW);
    if (WSaveBank0Only) // W is in bank 0: the bank comes back after it
        UnbankedInstruction("ANDLW 0xDF");
    GenMovwf("STATUS", 0);
    GenEmptyLine();
    // Restores W without touching STATUS, in the bank just restored.
    UnbankedInstruction("SWAPF SYS_WSAV,F");
    UnbankedInstruction("SWAPF SYS_WSAV,W");
    if (WSaveBank0Only) {
        UnbankedInstruction("BTFSC SYS_SSAV,1");
        UnbankedInstruction("BSF STATUS,RP0");
    }
    GenEmptyLine();
    GenRetfie();
    GenEmptyLine();
}

void WritePic18Restore()
{
    if (PageSwitching) {
        GenMovfW("SYS_PSAV", 0);
        GenMovwf("PCLATU", 0);
        GenEmptyLine();
    }
    if (NeedFsrSave) {
        GenMovff("SYS_FSAV_1,FSR0H");
        GenMovff("SYS_FSAV,FSR0L");
        GenEmptyLine();
    }
    GenRetfie();
    GenEmptyLine();
}

} // namespace

bool InterruptRoutineNeeded() { return NeedInterrupt || NeedTimerInt; }

void WriteInterruptEntry()
{
    if (!InterruptRoutineNeeded()) {
        if (PicDevice.HasInterrupts)
            GenReturn();
        return;
    }
    GenComment("");
    GenComment("Interrupt-address");
    GenComment("");
    GenEmptyLine();
    GenForgetBank();
    if (Core12Bit) {
        WriteBaselinePoll();
    } else if (Core14Bit) {
        WriteMidRangeSave();
    } else if (Core14BitEnh) {
        // The core saves W, STATUS, BSR, the FSRs and PCLATH itself.
        GenMovlp(0);
        GenUpdatePage(0);
    } else {
        WritePic18Save();
    }
}

bool Timer0HasPeriodRegister() { return IsRegisterName("T0CON0") && IsRegisterName("TMR0H") && !IsRegisterName("TMR0"); }

std::string Timer0Register() { return Timer0HasPeriodRegister() ? "TMR0L" : "TMR0"; }

void WriteTimerTick()
{
    if (!NeedTimerInt)
        return;
    const bool flagged = PicDevice.HasInterrupts;
    if (flagged) {
        const std::string timerFlag = FindTaggedText("T0IF");
        GenBtfss(timerFlag);
        GenGoto("NOTIMERINTERRUPT");
        GenEmptyLine();
        GenBcf(timerFlag);
    }
    if (Timer0Is16Bit) {
        // The polled baseline routine counts the wraps of timer 0 here as well.
        GenIncf("TMR0_H", 0, ToF);
    } else if (!Timer0HasPeriodRegister()) {
        // A write to TMR0 holds it for two cycles: adding 8 makes the 250.
        // The polled baseline routine sees the wrap some cycles late, but
        // timer 0 has counted them, so the same correction serves it.
        GenComment("add 8 to timer0, so the interrupt occures after 250 ticks, instead of 256");
        GenMovlw(Timer0Correction, 0);
        GenAddwf("TMR0", 0, ToF);
    }
    const bool freeRunning = Timer0Is16Bit;
    if (freeRunning)
        WriteFreeRunningTickStart();
    if (flagged)
        GenEmptyLine();
    WritePassTickCount();
    for (const auto& element : ObjList) {
        element->GenTimerTick();
        RecordElementPage(*element, element->PageInterrupt);
    }
    if (freeRunning)
        WriteFreeRunningTickEnd();
    if (flagged) {
        GenEmptyLine();
        GenLabel("NOTIMERINTERRUPT");
        GenForgetBank();
    }
}

void WriteObjectInterrupts()
{
    for (const auto& element : ObjList) {
        element->GenInterrupt();
        RecordElementPage(*element, element->PageInterrupt);
        GenForgetBank();
    }
}

void WriteInterruptExit()
{
    if (!InterruptRoutineNeeded())
        return;
    GenLabel("EXITINT");
    GenForgetBank();
    if (Core12Bit) {
        GenComment("bank 0");
        BaselineBank0();
        GenReturn();
        GenEmptyLine();
    } else if (Core14Bit) {
        WriteMidRangeRestore();
    } else if (Core14BitEnh) {
        GenRetfie();
        GenEmptyLine();
    } else {
        WritePic18Restore();
    }
}
