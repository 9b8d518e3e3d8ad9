#pragma once
// The core run of the PIC18 core, as RunCore starts it on a PIC18 device:
// the access bank and BSR, MOVFF, LFSR and the FSR family (INDF, POSTINC,
// POSTDEC, PREINC, PLUSW), table reads, computed jumps through
// PCLATU:PCLATH, the return stack (31 levels, the fast register stack of
// CALL/RETURN FAST), the SFRs that share an address behind WDTCON's ADSHR
// bit, and ports through LAT and TRIS, where a pin that its analog select
// (ANSELx, ANSn, ANCON's PCFGn or ANSELn, ADCON1's PCFG field, as the
// header names them) leaves analog reads unknown.
//
// As on the other cores every bit is known or not, and an unknown bit that
// decides a skip, a branch or an address ends the run with a fault; so does
// an instruction, a register or an event it does not model (interrupts,
// sleep, the TOS registers, an A/D conversion's start unless the request
// records it, table writes unless it has an Io). Registers the hardware
// changes (timers, A/D results, interrupt flags) read unknown. Comparator
// inputs are not modelled: a pin is analog only by its A/D select.
//
// With the request's Io (a UART, a self-write controller and EEPROM of the
// test's own) the registers it handles are its, table reads and writes go to
// it, and the run ends when it is finished.

#include "support/PicCoreRun.h"

TCoreRun RunPic18Core(const TAssembly& assembly, const TCoreRunRequest& request);
