// The UART data block's main-loop code: on an enable edge it arms its UART
// block's buffer (filling it for a transmit), then, while ACT is 1, it waits
// for the UART's interrupt part to finish the frame and, for a receive,
// checks the frame and copies its bytes into the variables.

#include "blocks/periph/OUData.h"

#include "blocks/periph/OUart.h"
#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"

namespace {

constexpr int UnknownVariableMessage = 68;
// Destination argument for file-register instructions: 0 leaves the result in W, 1 writes it back
// to the register.
constexpr uint8_t ToW = 0;
constexpr uint8_t ToF = 1;

// Byte k of a variable; frames may be longer than the emitter's byte index.
std::string ByteOf(const std::string& variable, int k)
{
    // Offset 0 is the variable itself; byte 3 of X is X_3.
    return k == 0 ? variable : variable + "_" + std::to_string(k);
}

// An item that is no RAM variable is reported and gets no code.
bool KnownVariable(const std::string& block, const std::string& item)
{
    if (IsRegisterName(item))
        return true;
    ShowError(UnknownVariableMessage, mkError, block, item);
    return false;
}

} // namespace

void TOUData::GenMain()
{
    TOBauteil::GenMain();
    const TOUart* uart = FindUart(InterfaceName);
    // No code at all is emitted for an empty frame or an unknown UART; Check has reported both
    // cases.
    if (Items.empty() || !uart)
        return;
    // A text transmit ends at the first zero byte, so its length is only known at run time. It
    // therefore always goes out without a checksum or CRC, whatever the UART's CheckMode.
    const uint8_t mode = Function == udTransmit && TextFlag ? static_cast<uint8_t>(ucmNone) : CheckMode;
    const std::string en = En->GetOperand();
    GenComment("active ?");
    // While ACT is 1, the edge test and the start code are jumped over and the block only waits at
    // label 1. A new enable edge is ignored until then.
    GenBtfsc(Act->GetOperand(), Act->Inverted);
    GenGotoOwnLabel("1");
    GenEmptyLine();
    GenEdgeCheck(Name, en, EdgeFlag, En->Inverted, "");
    if (Function == udTransmit) {
        GenTransmitStart(*uart, mode);
        GenTransmitEnd(*uart);
    } else {
        GenReceiveStart(*uart, mode);
        GenReceiveEnd(*uart, mode);
    }
    GenEdgeExit(Name, en, EdgeFlag, En->Inverted);
}

void TOUData::GenTransmitStart(const TOUart& uart, uint8_t mode)
{
    const int n = ItemCount();
    const std::string buffer = uart.Name + "OUTBUF";
    const bool text = TextFlag != 0;
    GenEmptyLine();
    GenComment("OUTBUF+0 = address");
    GenComment("OUTBUF+1 = length");
    GenComment("OUTBUF+2..." + std::to_string(n + 1) + " = data");
    if (mode == ucmSum)
        GenComment("OUTBUF+" + std::to_string(n + 2) + " = checksum");
    if (mode == ucmCrc) {
        GenComment("OUTBUF+" + std::to_string(n + 2) + " = CRC:low");
        GenComment("OUTBUF+" + std::to_string(n + 3) + " = CRC:high");
    }
    GenEmptyLine();
    GenComment("set pointer (address)");
    // Byte 0 of OUTBUF holds the send pointer and byte 1 the count, so data starts at OUTBUF_2.
    // With 3 items the checksum goes to OUTBUF_5, or the CRC to OUTBUF_5 (low) and OUTBUF_6
    // (high).
    GenMovlwText("LOW " + ByteOf(buffer, 2));
    GenMovwf(buffer, 0);
    GenEmptyLine();
    if (mode == ucmNone && text) {
        GenComment("clear length");
        // In text mode the length starts at 0 and grows by one for each byte copied before the
        // first zero byte.
        GenClrf(buffer, 1);
    } else {
        const int extra = mode == ucmSum ? 1 : mode == ucmCrc ? 2 : 0;
        if (mode != ucmNone)
            GenComment("init checksum");
        if (mode == ucmSum) {
            // The sum starts at 170, the same start value GenReceiveStart loads, and each data
            // byte is added to it, wrapping at 8 bits.
            GenMovlw(170, 0);
            GenMovwf(ByteOf(buffer, n + 2), 0);
        }
        GenComment("length = " + std::to_string(n + extra) + " bytes");
        // The length counts the check bytes too: 3 items send 4 bytes with a sum and 5 with a CRC.
        GenMovlw(static_cast<uint32_t>(n + extra), 0);
        GenMovwf(buffer, 1);
    }
    GenEmptyLine();
    GenComment("copy data to OUTBUF");
    for (int i = 1; i <= n; ++i) {
        const std::string& item = Items[i - 1];
        if (!KnownVariable(Name, item))
            continue;
        GenMovfW(item, 0);
        if (text) {
            GenComment("check end of text");
            // MOVF to W sets ZERO for a zero byte, which ends the copy before that byte is stored
            // or counted.
            GenBtfsc("STATUS,ZERO");
            GenGotoOwnLabel("ENDCOPY");
        }
        GenMovwf(ByteOf(buffer, i + 1), 0);
        if (text) {
            GenIncf(buffer, 1, ToF);
            GenEmptyLine();
        } else if (mode == ucmSum) {
            GenAddwf(ByteOf(buffer, n + 2), 0, ToF);
        }
    }
    if (text) {
        GenOwnLabel("ENDCOPY");
        GenForgetBank();
    }
    GenEmptyLine();
    if (mode == ucmCrc) {
        // The CRC routine takes the byte count in SYS_TMP1 and the start address through indirect
        // addressing. It leaves the low byte in SYS_TMP2 and the high byte in SYS_TMP3.
        GenMovlw(static_cast<uint32_t>(n), 0);
        GenMovwf("SYS_TMP1", 0);
        GenSetupIndirect(ByteOf(buffer, 2));
        GenCall("SYS_CALC_RTU_CRC");
        GenMovfW("SYS_TMP2", 0);
        GenMovwf(ByteOf(buffer, n + 2), 0);
        GenMovfW("SYS_TMP3", 0);
        GenMovwf(ByteOf(buffer, n + 3), 0);
    }
    GenEmptyLine();
    GenComment("set not ready");
    // The status flags and ACT are set up before the transmit interrupt is enabled last, so the
    // wait at label 1 judges a frame that has really been started.
    GenBcf(uart.StatusBit(RsFlagSent));
    GenComment("set not transmitted");
    GenBcf(uart.StatusBit(RsFlagDraining));
    GenComment("activate");
    GenBsf(Act->GetOperand(), Act->Inverted);
    if (uart.HalfDuplex) {
        GenComment("set dir to transmit");
        GenBsf(uart.DirectionBit());
    }
    GenComment("enable INTERRUPT for transmit");
    GenBsf(uart.InterruptBit("PIE", "TX", "IE"));
}

void TOUData::GenTransmitEnd(const TOUart& uart)
{
    GenOwnLabel("1");
    GenForgetBank();
    GenComment("transmit ready ?");
    // ACT drops on the first pass that finds the sent flag set; until then each pass only repeats
    // this test.
    GenBtfss(uart.StatusBit(RsFlagSent));
    GenGotoOwnLabel("2");
    GenComment("not active");
    GenBcf(Act->GetOperand(), Act->Inverted);
    GenEmptyLine();
    GenOwnLabel("2");
    GenForgetBank();
}

void TOUData::GenReceiveStart(const TOUart& uart, uint8_t mode)
{
    const int n = ItemCount();
    const std::string buffer = uart.Name + "INBUF";
    GenEmptyLine();
    GenComment("INBUF+0 = address");
    GenComment("INBUF+1 = length");
    if (mode == ucmNone)
        GenComment("INBUF+2..." + std::to_string(n + 1) + " = data");
    if (mode == ucmSum) {
        GenComment("INBUF+2 = checksum");
        GenComment("INBUF+3..." + std::to_string(n + 2) + " = data");
        GenComment("INBUF+" + std::to_string(n + 3) + " = received checksum");
    }
    if (mode == ucmCrc)
        GenComment("INBUF+2..." + std::to_string(n + 3) + " = data + CRC16");
    GenEmptyLine();
    GenComment("clear ready-flag");
    GenBcf(uart.StatusBit(RsFlagReady));
    GenComment("clear error-flag");
    GenBcf(uart.StatusBit(RsFlagError));
    GenComment("clear time-out");
    GenBcf(uart.StatusBit(RsFlagCounting));
    GenBsf(Act->GetOperand(), Act->Inverted);
    GenComment("set pointer (address)");
    // In checksum mode INBUF_2 holds the running sum, so data lands from INBUF_3 on. With 3 items
    // the received checksum byte is INBUF_6.
    GenMovlwText("LOW " + ByteOf(buffer, mode == ucmSum ? 3 : 2));
    GenMovwf(buffer, 0);
    if (mode == ucmNone) {
        GenComment(std::to_string(n) + " bytes");
        // INBUF+1 receives the number of bytes to take: n data bytes, one more for a checksum or
        // two more for a CRC.
        GenMovlw(static_cast<uint32_t>(n), 0);
    } else if (mode == ucmSum) {
        GenComment("init checksum");
        GenMovlw(170, 0);
        GenMovwf(buffer, 2);
        GenComment(std::to_string(n + 1) + " bytes");
        GenMovlw(static_cast<uint32_t>(n + 1), 0);
    } else {
        GenComment(std::to_string(n + 2) + " bytes");
        GenMovlw(static_cast<uint32_t>(n + 2), 0);
    }
    GenMovwf(buffer, 1);
    GenComment("enable INTERRUPT for receive");
    GenBsf(uart.Register("RCSTA") + ",CREN");
    GenBsf(uart.InterruptBit("PIE", "RC", "IE"));
    // Jumps past the waiting code below, so the frame is checked on a later pass.
    GenGoto(Name + "_SETFD");
    GenEmptyLine();
}

// Compares the CRC the routine computed with the next two buffer bytes,
// leaving the buffer as it is.
void TOUData::GenCrcCheck(const std::string& buffer)
{
    GenComment("set indirect address");
    GenSetupIndirect(ByteOf(buffer, 2));
    GenEmptyLine();
    GenComment("calc CRC16");
    GenCall("SYS_CALC_RTU_CRC");
    GenEmptyLine();
    GenComment("and test");
    for (const char* crcByte : {"SYS_TMP2", "SYS_TMP3"}) {
        GenIndirectRead();
        // XOR into W gives ZERO only when the buffer byte equals the computed one, low byte first
        // and then high. A mismatch skips the copy.
        GenXorwf(crcByte, ToW);
        GenComment("if not equal, then do nothing");
        GenBtfss("STATUS,ZERO");
        GenGotoOwnLabel("3");
        GenEmptyLine();
    }
}

void TOUData::GenReceiveEnd(const TOUart& uart, uint8_t mode)
{
    const int n = ItemCount();
    const std::string buffer = uart.Name + "INBUF";
    GenOwnLabel("1");
    GenForgetBank();
    GenComment("received ?");
    // Without the ready flag, ACT stays 1 and the test repeats on the next pass.
    GenBtfss(uart.StatusBit(RsFlagReady));
    GenGotoOwnLabel("2");
    GenEmptyLine();
    GenComment("error ? -> then do nothing");
    GenBtfsc(uart.StatusBit(RsFlagError));
    // A frame with an error goes to label 3, which only clears ACT.
    GenGotoOwnLabel("3");
    GenEmptyLine();
    if (mode == ucmNone) {
        GenComment("set length");
        GenMovfW(buffer, 1);
        // SUBLW leaves n minus INBUF+1 in W, the number of bytes taken. With 4 items and INBUF+1
        // at 1 the length becomes 3, and a result of 0 means nothing arrived.
        GenSublw(static_cast<uint32_t>(n), 0);
        GenMovwf(buffer, 1);
        GenComment("if zero, then do nothing");
        GenBtfsc("STATUS,ZERO");
        GenGotoOwnLabel("3");
        GenEmptyLine();
    } else if (mode == ucmSum) {
        // A frame the time-out cut short would be judged by a stale checksum byte.
        GenComment("all bytes received ?");
        GenMovf(buffer, 1, ToF);
        GenBtfss("STATUS,ZERO");
        GenGotoOwnLabel("3");
        GenComment("test checksum");
        GenMovfW(buffer, 2);
        // The received checksum byte is subtracted in place, so ZERO means it equals the sum in
        // INBUF_2; the buffer byte itself is changed.
        GenSubwf(ByteOf(buffer, n + 3), 0, ToF);
        GenComment("if not equal, then do nothing");
        GenBtfss("STATUS,ZERO");
        GenGotoOwnLabel("3");
        GenEmptyLine();
    } else {
        // Data bytes = bytes received - 2; a frame with no data byte before
        // its CRC is dropped before the CRC routine could run over it.
        GenComment("test checksum");
        GenComment("set length");
        GenMovfW(buffer, 1);
        // With 4 items, INBUF+1 starts at 6. At 1 left W is 3 data bytes. At 5 left the borrow
        // clears CARRY, and at 4 left W is 0; both of these frames are dropped.
        GenSublw(static_cast<uint32_t>(n), 0);
        GenComment("shorter than CRC or no data ?");
        GenBtfss("STATUS,CARRY");
        GenGotoOwnLabel("3");
        GenBtfsc("STATUS,ZERO");
        GenGotoOwnLabel("3");
        // The data count goes both to SYS_TMP1 for the CRC routine and to INBUF+1 for the copy
        // loop.
        GenMovwf("SYS_TMP1", 0);
        GenMovwf(buffer, 1);
        GenCrcCheck(buffer);
    }
    GenComment("all ok, -> copy data");
    const int first = mode == ucmSum ? 3 : 2;
    for (int i = 1; i <= n; ++i) {
        const std::string& item = Items[i - 1];
        if (KnownVariable(Name, item)) {
            // Item i comes from buffer byte i+1, or i+2 in checksum mode, so the first item reads
            // INBUF_2 or INBUF_3.
            GenMovfW(ByteOf(buffer, i + first - 1), 0);
            GenMovwf(item, 0);
        }
        // Outside checksum mode the copy stops when INBUF+1 counts down to 0, so a short frame
        // fills only its first items. Checksum mode has already required every byte.
        if (mode != ucmSum && i < n) {
            GenDecf(buffer, 1, ToF);
            GenBtfsc("STATUS,ZERO");
            GenGotoOwnLabel("3");
        }
    }
    GenOwnLabel("3");
    GenForgetBank();
    // Label 3 ends the frame after a copy, an error or a failed check by clearing ACT. Label 2
    // keeps ACT at 1 while the frame is pending.
    GenBcf(Act->GetOperand(), Act->Inverted);
    GenOwnLabel("2");
    GenForgetBank();
}
