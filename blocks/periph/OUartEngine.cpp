// The UART block's part of the interrupt routine: the receive engine stores
// each byte through the buffer's pointer until the expected count has come
// or the line has been silent too long; the transmit engine hands the
// buffer's bytes to the UART and reports when the last one has left.

#include "blocks/periph/OUart.h"

#include "codegen/GEN.h"
#include "model/PicDevice.h"

namespace {

// Destination operands: ToW leaves the result in W, ToF writes it back to the register.
constexpr uint8_t ToW = 0;
constexpr uint8_t ToF = 1;

// Enhanced mid-range and 16-bit cores name the indirect register INDF0.
std::string Indf() { return Core14BitEnh || Core16Bit ? "INDF0" : "INDF"; }

} // namespace

// On enhanced cores the pointer byte supplies FSR0L and the buffer's own high address byte
// supplies FSR0H, so the pointer holds only the low address byte. Classic cores take the bank from
// BANKISEL, with assembler message 312 silenced only around that directive.
void TOUart::GenIndirectFrom(const std::string& buffer) const
{
    if (Core14BitEnh || Core16Bit) {
        GenMovfW(buffer, 0);
        GenMovwf("FSR0L", 0);
        GenMovlwText("HIGH " + buffer);
        GenMovwf("FSR0H", 0);
        return;
    }
    GenErrorlevel(-312);
    GenBankisel(buffer);
    GenErrorlevel(312);
    GenMovfW(buffer, 0);
    GenMovwf("FSR", 0);
}

void TOUart::GenInterrupt()
{
    TOBauteil::GenInterrupt();
    if (ReceiveUsed)
        GenReceivePart();
    GenComment("");
    // Both receive paths end on labels with the bank state forgotten, so the transmit part starts
    // from no assumed bank.
    GenForgetBank();
    if (TransmitUsed)
        GenTransmitPart();
}

// Buffer bytes used here: offset 0 is the store pointer, offset 1 the bytes still expected, offset
// 2 the running sum.
void TOUart::GenReceivePart()
{
    const std::string timeout = Name + "TIMEOUT";
    const std::string buffer = Name + "INBUF";
    const std::string rcsta = Register("RCSTA");
    const std::string rcreg = Register("RCREG");
    const std::string enable = InterruptBit("PIE", "RC", "IE");
    const bool parity = Bit9 == ub9Even || Bit9 == ub9Odd;

    GenComment("receive enabled ?");
    GenBtfss(enable);
    GenGotoOwnLabel("ENDRX");
    // The counter passes the limit only after more than TimeoutTicks() ticks of silence.
    GenComment("timeout ?");
    GenMovfW(timeout, 0);
    // W becomes limit minus counter, and the carry clears only on a borrow. With a limit of 20, a
    // counter of 21 ends the frame as ready.
    GenSublw(static_cast<uint32_t>(TimeoutTicks()), 0);
    GenBtfss("STATUS,CARRY");
    GenGotoOwnLabel("READY");
    GenComment("byte arrived ?");
    GenBtfss(InterruptBit("PIR", "RC", "IF"));
    GenGotoOwnLabel("ENDRX");
    GenComment("reset time-out");
    GenClrf(timeout, 0);
    GenComment("enable time-out counting");
    GenBsf(StatusBit(RsFlagCounting));
    GenComment("check errors ?");
    GenMovfW(rcsta, 0);
    // Mask 6 tests RCSTA bits 1 (OERR) and 2 (FERR); either one ends the frame as an error.
    GenAndlw(6, 0);
    GenBtfss("STATUS,ZERO");
    GenGotoOwnLabel("RCERROR");
    GenEmptyLine();
    GenComment("setup indirect address");
    GenIndirectFrom(buffer);
    GenComment("increment pointer");
    // The pointer is advanced after FSR has been loaded, so this byte goes to the old address.
    GenIncf(buffer, 0, ToF);
    GenEmptyLine();
    if (Bit9 == ub9StopBit) {
        GenComment("check 2nd stop-bit");
        GenBtfss(rcsta + ",0");
        GenGotoOwnLabel("RCERROR");
    }
    if (parity) {
        GenComment("save parity");
        GenMovfW(rcsta, 0);
        // Saved before RCREG is read, since the read moves the next ninth bit into RCSTA.
        GenMovwf("SYS_PARITY_1", 0);
    }
    GenComment("get received byte");
    GenMovfW(rcreg, 0);
    GenComment("save into the buffer");
    GenMovwf(Indf(), 0);
    if (CheckMode == ucmSum) {
        GenComment("add to checksum");
        GenAddwf(buffer, 2, ToF);
    }
    if (parity) {
        GenComment("calc parity");
        GenCallForW("SYS_CALC_PARITY", "SYS_PARITY");
        GenXorwf("SYS_PARITY_1", ToW);
        // Only bit 0 of the saved status and of the parity routine's result is compared. Even mode
        // refuses a mismatch, odd mode refuses a match.
        GenAndlw(1, 0);
        if (Bit9 == ub9Even)
            GenBtfss("STATUS,ZERO");
        else
            GenBtfsc("STATUS,ZERO");
        GenGotoOwnLabel("RCERROR");
    }
    GenComment("length-1");
    // Reaching zero means the last expected byte has been stored.
    GenDecfsz(buffer, 1, ToF);
    GenGotoOwnLabel("ENDRX");
    GenEmptyLine();
    if (CheckMode == ucmSum) {
        // The received checksum was added to the sum like a data byte.
        GenComment("one too many, correct checksum");
        if (parity)
            GenMovfW(Indf(), 0);
        GenSubwf(buffer, 2, ToF);
    }
    GenOwnLabel("READY");
    GenForgetBank();
    GenComment("set ready");
    GenBsf(StatusBit(RsFlagReady));
    GenComment("disable time-out");
    GenBcf(StatusBit(RsFlagCounting));
    GenClrf(timeout, 0);
    GenComment("shut off");
    // Reception stops after each frame; the two RCREG reads empty the receive FIFO.
    GenBcf(rcsta + ",CREN");
    GenComment("empty FIFO");
    GenMovfW(rcreg, 0);
    GenMovfW(rcreg, 0);
    GenBcf(enable);
    GenGotoOwnLabel("ENDRX");
    GenOwnLabel("RCERROR");
    GenForgetBank();
    GenComment("set error");
    // An error frame also takes the ready path, so reception stops the same way.
    GenBsf(StatusBit(RsFlagError));
    GenGotoOwnLabel("READY");
    GenOwnLabel("ENDRX");
    GenForgetBank();
}

void TOUart::GenTransmitPart()
{
    const std::string buffer = Name + "OUTBUF";
    const std::string txsta = Register("TXSTA");
    const std::string enable = InterruptBit("PIE", "TX", "IE");

    GenComment("all transmitted ?");
    // Once the last byte is handed over, the engine only waits for the shift register to empty,
    // whatever the interrupt flags say.
    GenBtfsc(StatusBit(RsFlagDraining));
    GenGotoOwnLabel("TXINT1");
    GenComment("send byte ?");
    GenBtfss(enable);
    GenGotoOwnLabel("ENDTX");
    GenBtfss(InterruptBit("PIR", "TX", "IF"));
    GenGotoOwnLabel("ENDTX");
    GenComment("all transmitted ?");
    // Offset 1 holds the bytes still to send; zero sends the engine into the draining wait.
    GenMovfW(buffer, 1);
    GenBtfsc("STATUS,ZERO");
    GenGotoOwnLabel("TXINT1");
    GenComment("length-1");
    GenDecf(buffer, 1, ToF);
    GenComment("setup indirect address");
    GenIndirectFrom(buffer);
    if (Bit9 == ub9Even || Bit9 == ub9Odd) {
        GenComment("get byte from buffer");
        GenMovfW(Indf(), 0);
        GenComment("calc parity");
        GenCallForW("SYS_CALC_PARITY", "SYS_PARITY");
        GenAndlw(1, 0);
        GenComment("set parity");
        // TXSTA bit 0 (TX9D) is cleared and then set by the parity result, in the same sense as
        // the receive check.
        GenBcf(txsta + ",0");
        if (Bit9 == ub9Even)
            GenBtfss("STATUS,ZERO");
        else
            GenBtfsc("STATUS,ZERO");
        GenBsf(txsta + ",0");
    }
    GenComment("increment pointer");
    GenIncf(buffer, 0, ToF);
    GenComment("get byte from buffer");
    GenMovfW(Indf(), 0);
    if (Bit9 == ub9StopBit) {
        GenComment("set 2nd stop-bit");
        // A ninth bit that is always 1 serves as the second stop bit.
        GenBsf(txsta + ",0");
    }
    GenMovwf(Register("TXREG"), 0);
    GenGotoOwnLabel("ENDTX");
    GenOwnLabel("TXINT1");
    GenForgetBank();
    GenComment("set check TRMT");
    GenBsf(StatusBit(RsFlagDraining));
    // TXIE is dropped so the empty transmit register raises no more sends.
    GenBcf(enable);
    GenComment("last byte transmitted ?");
    GenBtfss(txsta + ",TRMT");
    GenGotoOwnLabel("ENDTX");
    if (HalfDuplex) {
        GenComment("set dir to receive");
        // In half duplex the line is handed back to receive only once TRMT shows the last byte has
        // fully left.
        GenBcf(DirectionBit());
    }
    GenComment("set ready");
    GenBsf(StatusBit(RsFlagSent));
    GenComment("TRMT is empty");
    GenBcf(StatusBit(RsFlagDraining));
    GenOwnLabel("ENDTX");
    GenForgetBank();
}
