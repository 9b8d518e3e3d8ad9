/*
 * Emits the loader's serial side: a UART byte receive and send, hexadecimal parsing, a whole Intel
 * HEX line reader, and RAM copy helpers. BLGetHexByte adds every byte it parses to BLCSUM, and
 * BLReadRS232 checks that sum at the end of the line. IsError is sticky: once a receive fails,
 * BLGetChar stops reading until BLReadRS232 clears the flag for the next line.
 */
#include "blocks/periph/OBootText.h"

namespace bootcode {

void WriteSerialRoutines(TLoaderText& t, const TDialect& d)
{
    t.Line("; receive one character into W and BLRecChar; a receive error sets IsError");
    t.Label("BLGetChar");
    t.Op("BTFSC IsError");
    t.Op("RETURN");
    if (d.Enhanced)
        t.Op("BANKSEL PIR1");
    t.Label("BLGetChar_Wait");
    t.Op("CLRWDT");
    t.Op("BTFSS PIR1,RCIF");
    t.Op(d.Jump + " BLGetChar_Wait");
    if (d.Enhanced)
        t.Op("BANKSEL RCSTA");
    const std::string error = Named(d, "BLGetChar_Error", "BLGetCharError");
    // Mask 6 tests RCSTA's FERR and OERR bits. In the error path, toggling CREN clears an overrun
    // and reading RCREG drops the bad character.
    t.Op("MOVLW 6");
    t.Op("ANDWF RCSTA,W");
    t.Op("BTFSS STATUS,Z");
    t.Op(d.Jump + " " + error);
    t.Op("MOVF RCREG,W");
    t.Op("MOVWF BLRecChar");
    t.Op("RETURN");
    t.Label(error);
    t.Op("BCF RCSTA,CREN");
    t.Op("MOVF RCREG,W");
    t.Op("BSF RCSTA,CREN");
    t.Op("BSF IsError");
    t.Op("RETURN");

    t.Line("; the hexadecimal digit in BLRecChar as a nibble (letters have bit 6 set)");
    t.Label("BLCharToNibble");
    // 48 is '0' and 55 is 'A' − 10. For example, 'B' (66) gives 11. ANDLW 0x0F also maps 'b' (98 −
    // 55 = 0x2B) to 11.
    t.Op("MOVLW 48");
    t.Op("BTFSC BLRecChar,6");
    t.Op("MOVLW 55");
    t.Op("SUBWF BLRecChar,W");
    t.Op("ANDLW 0x0F");
    t.Op("RETURN");

    t.Line("; two hexadecimal digits as one byte in W and BLRecByte, added to BLCSUM");
    t.Label("BLGetHexByte");
    for (int digit = 0; digit < 2; ++digit) {
        t.Op(d.Call + " BLGetChar");
        t.Op(d.Call + " BLCharToNibble");
        if (digit == 0) {
            // The first digit is swapped into the high nibble and the second is ORed in, so "A5"
            // gives 0xA5.
            t.Op("MOVWF BLRecByte");
            t.Op("SWAPF BLRecByte,F");
        }
    }
    t.Op("IORWF BLRecByte,F");
    t.Op("MOVF BLRecByte,W");
    t.Op("ADDWF BLCSUM,F");
    t.Op("RETURN");

    t.Line("; send W");
    t.Label("BLSendByte");
    if (d.Enhanced)
        t.Op("BANKSEL TXREG");
    t.Op("MOVWF TXREG");
    // On the mid-range core, TXSTA lies in bank 1.
    if (!d.Pic18 && !d.Enhanced)
        t.Op("BSF STATUS,RP0");
    const std::string wait = Named(d, "BLSendByte_Wait", "BLSendByte_1");
    t.Label(wait);
    t.Op("CLRWDT");
    t.Op("BTFSS TXSTA,TRMT");
    t.Op(d.Jump + " " + wait);
    if (!d.Pic18 && !d.Enhanced)
        t.Op("BCF STATUS,RP0");
    t.Op("RETURN");
}

// One HEX line into BLLineLen, BLCurAddr, BLLineTyp and BLDataBuf. A bad
// checksum, a record longer than the buffer or a receive error anywhere in
// the line answers NAK and waits for the next ":".
void WriteReadLine(TLoaderText& t, const TDialect& d)
{
    const std::string error = Named(d, "BLReadRS_Error", "BLReadRSError");
    const std::string data = Named(d, "BLReadRS_Data", "BLReadRSBuffer");
    const std::string test = Named(d, "BLReadRS_Test", "BLReadRSTest");
    t.Line("; receive one HEX line");
    t.Label("BLReadRS232");
    t.Op("CLRF BLCSUM ; clear chksum");
    t.Op("BCF IsError");
    t.Op(d.Call + " BLGetChar");
    // 58 is ':'. Any other character is skipped until a line starts.
    t.Op("SUBLW 58");
    t.Op("BTFSS STATUS,Z");
    t.Op(d.Jump + " BLReadRS232");
    t.Op(d.Call + " BLGetHexByte");
    t.Op("MOVWF BLLineLen");
    t.Op("MOVWF BLCount");
    // Gives 16 − length: the carry is cleared only when the length exceeds the 16-byte buffer. For
    // example, 0x11 borrows and answers NAK.
    t.Op(d.Enhanced ? "SUBLW 16    ; K-W -> W" : "SUBLW 16");
    t.Op("BTFSS STATUS,C");
    t.Op(d.Jump + " " + error);
    t.Op(d.Call + " BLGetHexByte");
    t.Op("MOVWF BLCurAddr+1");
    t.Op(d.Call + " BLGetHexByte");
    t.Op("MOVWF BLCurAddr");
    // BLOffset keeps the byte offset from before the address is halved.
    t.Op("ANDLW OffsetMask");
    t.Op("MOVWF BLOffset");
    // On the 14-bit cores, the byte address is halved to a word address, so 0x0100 becomes 0x0080.
    // On the enhanced core, bit 0 of BLCurAddr+2 shifts into the top bit.
    if (d.Enhanced) {
        t.Op("LSRF BLCurAddr+2,W");
        t.Op("RRF BLCurAddr+1,F");
        t.Op("RRF BLCurAddr,F");
    } else if (!d.Pic18) {
        t.Op("BCF STATUS,C");
        t.Op("RRF BLCurAddr+1,F");
        t.Op("RRF BLCurAddr,F");
    }
    t.Op(d.Call + " BLGetHexByte");
    t.Op("MOVWF BLLineTyp");
    t.Op("BTFSC IsError");
    t.Op(d.Jump + " " + error);
    t.Op("MOVLW BLDataBuf ; set pointer");
    t.Op(d.Pic18 ? "MOVWF BLSource" : d.Enhanced ? "MOVWF BLDest" : "MOVWF FSR");
    t.Op("MOVF BLCount,W");
    t.Op("BTFSC STATUS,Z");
    t.Op(d.Jump + " " + test);
    t.Label(data);
    t.Op(d.Call + " BLGetHexByte");
    if (d.Pic18) {
        t.Op("MOVWF POSTINC0");
    } else if (d.Enhanced) {
        t.Op("MOVWI FSR1++");
    } else {
        t.Op("MOVWF INDF");
        t.Op("INCF FSR,F");
    }
    t.Op("DECFSZ BLCount,F");
    t.Op(d.Jump + " " + data);
    t.Label(test);
    // The expected checksum is the two's complement of the sum. For example, a sum of 0x3C expects
    // 0xC4, and an equal received byte leaves Z set.
    t.Op("COMF BLCSUM,F");
    t.Op("INCF BLCSUM,W");
    t.Op("MOVWF BLTemp");
    t.Op(d.Call + " BLGetHexByte");
    t.Op("SUBWF BLTemp,F");
    t.Op("BTFSC IsError");
    t.Op(d.Jump + " " + error);
    t.Op("BTFSC STATUS,Z");
    t.Op("RETURN");
    t.Label(error);
    t.Op("MOVLW NAK");
    t.Op(d.Call + " BLSendByte");
    t.Op(d.Jump + " BLReadRS232    ; start over");
}

void WriteRamRoutines(TLoaderText& t, const TDialect& d)
{
    t.Line("; W := the smaller of W and BLCount");
    t.Label("BLLimitCount");
    t.Op("MOVWF BLTemp");
    // The carry is set when BLCount ≥ W; the MOVF in between leaves the carry alone. For example,
    // W=6 with BLCount=4 gives 4.
    t.Op("SUBWF BLCount,W");
    t.Op("MOVF BLCount,W");
    t.Op("BTFSC STATUS,C");
    t.Op("MOVF BLTemp,W");
    t.Op("RETURN");

    t.Line("; copy W bytes from BLSource to BLDest");
    t.Label("BLCopyRAM");
    t.Op("MOVWF BLTemp");
    t.Label("BLCopyRAM_Loop");
    if (d.Pic18) {
        t.Op("MOVFF POSTINC0,POSTINC1");
    } else if (d.Enhanced) {
        t.Op("MOVIW FSR0++");
        t.Op("MOVWI FSR1++");
    } else {
        // The mid-range core has one FSR, so each byte goes through BLRecByte with the source and
        // destination loaded in turn.
        t.Op("MOVF BLSource,W");
        t.Op("MOVWF FSR");
        t.Op("MOVF INDF,W");
        t.Op("MOVWF BLRecByte");
        t.Op("INCF BLSource,F");
        t.Op("MOVF BLDest,W");
        t.Op("MOVWF FSR");
        t.Op("MOVF BLRecByte,W");
        t.Op("MOVWF INDF");
        t.Op("INCF BLDest,F");
    }
    t.Op("DECFSZ BLTemp,F");
    t.Op(d.Jump + " BLCopyRAM_Loop");
    // A copy that ends on the last byte of a 128-byte buffer (0xFF) leaves
    // FSR1 at 0x100; every copy sets only BLDest, the low byte.
    if (d.Pic18)
        t.Op("CLRF FSR1H");
    // Every copy marks the buffer for BLWriteCurBlock.
    t.Op("BSF IsDataInBuffer");
    t.Op("RETURN");
}

} // namespace bootcode
