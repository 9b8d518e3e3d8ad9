/*
 * Emits the flash side of the loader as assembly text for three cores, choosing each form through
 * the TDialect flags and register names. BLWriteSecure ends every program-memory and EEPROM write.
 * BLReadCurBlock reads the erase block at BLCurBlock into BLFlashBuf, BLWriteCurBlock writes it
 * back, and BLWriteEEPROM writes a line's EEPROM data. They share the IsDataInBuffer flag: a block
 * read clears it, BLCopyRAM sets it, and BLWriteCurBlock writes only while it is set. The vector
 * routines reuse the read loop's inner entry, BLCopyRAM and BLWriteCurBlock to keep the reset
 * vector on the loader.
 */
#include "blocks/periph/OBootText.h"

#include "model/PicDevice.h"

#include <vector>

namespace bootcode {

namespace {

// The caller sets the address, the data and the mode bits (FREE, EEPGD, LWLO) first, and on the
// mid-range core leaves bank 3 selected through Bank. WREN is set, 0x55 and then 0xAA go to the
// unlock register, and WR starts the write. On PIC18, clearing CFGS keeps the write off the
// configuration space.
void WriteUnlock(TLoaderText& t, const TDialect& d)
{
    t.Line("; the write sequence");
    t.Label("BLWriteSecure");
    if (d.Enhanced)
        t.Op("BANKSEL " + d.Control);
    if (d.Pic18)
        t.Op("BCF " + d.Control + ",CFGS");
    t.Op("BSF " + d.Control + ",WREN");
    t.Op("MOVLW 0x55");
    t.Op("MOVWF " + d.Unlock);
    t.Op("MOVLW 0xAA");
    t.Op("MOVWF " + d.Unlock);
    t.Op("BSF " + d.Control + ",WR");
    t.Op("NOP");
    if (!d.Pic18)
        t.Op("NOP");
    // The CPU stalls while the flash is written, but not for the EEPROM;
    // waiting for both keeps every next write from being lost.
    t.Label("BLWriteSecure_Wait");
    t.Op("CLRWDT");
    t.Op(d.Pic18 ? "BTFSC " + d.Control + ",WR,A" : "BTFSC " + d.Control + ",WR");
    t.Op(d.Jump + " BLWriteSecure_Wait");
    t.Op("BCF " + d.Control + ",WREN");
    t.Op("CLRWDT");
    t.Op("RETURN");
}

// 14-bit: the address registers := BLCurBlock.
void LoadBlockAddress14(TLoaderText& t, const TDialect& d)
{
    // The enhanced core stays in the bank that BANKSEL picks. The mid-range core goes from bank 0
    // to bank 2, where EEADR lies, and back to bank 0, which is the bank its callers start from.
    if (d.Enhanced)
        t.Op("BANKSEL " + d.AddrLow);
    else
        Bank(t, 1);
    t.Op("MOVF BLCurBlock,W");
    t.Op("MOVWF " + d.AddrLow);
    t.Op("MOVF BLCurBlock+1,W");
    t.Op("MOVWF " + d.AddrHigh);
    if (!d.Enhanced)
        Bank(t, 0);
}

void LoadBlockAddress18(TLoaderText& t)
{
    t.Op("MOVFF BLCurBlock,TBLPTRL");
    t.Op("MOVFF BLCurBlock+1,TBLPTRH");
    t.Op("MOVFF BLCurBlock+2,TBLPTRU");
}

void WriteReadBlock(TLoaderText& t, const TDialect& d)
{
    // BLPatchBootVector jumps to this inner entry with the address, destination and count already
    // set, which skips the BLCurBlock load and the flag clear. The loop's RETURN then goes back to
    // that routine's caller.
    const std::string entry = Named(d, "BLReadCurBlock_1", "BLReadCurBlockEntry2");
    t.Line("; read the erase block at BLCurBlock into BLFlashBuf");
    t.Label("BLReadCurBlock");
    if (d.Pic18)
        LoadBlockAddress18(t);
    else
        LoadBlockAddress14(t, d);
    // The buffer now holds the block as it stands, so there is nothing to write until a copy sets
    // the flag again.
    t.Op("BCF IsDataInBuffer");
    if (d.Pic18) {
        t.Op("LFSR 2,BLFlashBuf");
    } else {
        t.Op("MOVLW BLFlashBuf");
        t.Op(d.Enhanced ? "MOVWF BLDest" : "MOVWF FSR");
    }
    t.Op("MOVLW " + d.Erase);
    t.Line(d.Pic18 ? "; W bytes from TBLPTR to FSR2" : "; W words from the set address on");
    t.Label(entry);
    t.Op("MOVWF BLTemp");
    t.Label("BLReadCurBlock_Loop");
    if (d.Pic18) {
        t.Op("TBLRD*+");
        t.Op("MOVFF TABLAT,POSTINC2");
    } else {
        if (d.Enhanced) {
            t.Op("BANKSEL " + d.Control);
            t.Op("BCF " + d.Control + ",CFGS");
            if (PicDevice.EepromSize > 0)
                t.Op("BSF " + d.Control + ",EEPGD");
        } else {
            // Goes from bank 0 to 2 to 3 for EECON1. After RD the loop drops back to bank 2 for
            // the data and address registers, and it ends in bank 0.
            Bank(t, 1);
            Bank(t, 2);
            t.Op("BSF " + d.Control + ",EEPGD");
        }
        t.Op("BSF " + d.Control + ",RD");
        t.Op("NOP");
        t.Op("NOP");
        if (!d.Enhanced)
            Bank(t, 3);
        // Each word goes into the buffer low byte first, so a block of 16 words fills 32 bytes.
        t.Op("MOVF " + d.DataLow + ",W");
        if (d.Enhanced) {
            t.Op("MOVWI FSR1++");
            t.Op("MOVF " + d.DataHigh + ",W");
            t.Op("MOVWI FSR1++");
        } else {
            t.Op("MOVWF INDF");
            t.Op("INCF FSR,F");
            t.Op("MOVF " + d.DataHigh + ",W");
            t.Op("MOVWF INDF");
            t.Op("INCF FSR,F");
        }
        // A 16-bit increment: Z is set only when the low byte wraps to 0, so 0x00FF becomes
        // 0x0100.
        t.Op("INCF " + d.AddrLow + ",F");
        t.Op("BTFSC STATUS,Z");
        t.Op("INCF " + d.AddrHigh + ",F");
        if (!d.Enhanced)
            Bank(t, 0);
    }
    t.Op("DECFSZ BLTemp,F");
    t.Op(d.Jump + " BLReadCurBlock_Loop");
    t.Op("RETURN");
}

// Writes BLFlashBuf back when it holds data. The enhanced core and PIC18
// erase the block first; mid-range devices with erase rows larger than
// their write blocks do too (elsewhere each write block erases itself).
void WriteWriteBlock(TLoaderText& t, const TDialect& d, const TLoaderValues& v)
{
    t.Line("; write BLFlashBuf to the erase block at BLCurBlock");
    t.Label("BLWriteCurBlock");
    // With no new data since the last read or write, the routine returns at once.
    t.Op("BTFSS IsDataInBuffer");
    t.Op("RETURN");
    if (d.Pic18) {
        LoadBlockAddress18(t);
        // With EEPGD and FREE set, the first BLWriteSecure erases the block at TBLPTR. FREE is
        // cleared afterwards, so the later calls program the holding registers.
        t.Op("BSF " + d.Control + ",EEPGD");
        t.Op("BSF " + d.Control + ",FREE");
        t.Op("RCALL BLWriteSecure");
        t.Op("BCF " + d.Control + ",FREE");
        t.Op("LFSR 2,BLFlashBuf");
        // BLRecByte counts rows and BLTemp counts bytes per row. For example, 2 rows of 32 bytes
        // write a 64-byte block.
        t.Op("MOVLW FlashWriteCount");
        t.Op("MOVWF BLRecByte");
        t.Label("BLWriteCurBlock_Row");
        t.Op("MOVLW FlashWriteSize");
        t.Op("MOVWF BLTemp");
        t.Label("BLWriteCurBlock_Byte");
        t.Op("MOVFF POSTINC2,TABLAT");
        t.Op("TBLWT*+");
        t.Op("DECFSZ BLTemp,F");
        t.Op("BRA BLWriteCurBlock_Byte");
        // After the last TBLWT*+, the pointer stands on the next row. TBLRD*- moves it back into
        // the row just loaded so the write lands there, and TBLRD*+ restores it.
        t.Op("TBLRD*-");
        t.Op("RCALL BLWriteSecure");
        t.Op("TBLRD*+");
        t.Op("DECFSZ BLRecByte,F");
        t.Op("BRA BLWriteCurBlock_Row");
        t.Op("BCF IsDataInBuffer");
        t.Op("RETURN");
        return;
    }
    LoadBlockAddress14(t, d);
    const bool erase = d.Enhanced || v.EraseFirst;
    if (d.Enhanced) {
        t.Op("BANKSEL " + d.Control);
        t.Op("BCF " + d.Control + ",CFGS");
        if (PicDevice.EepromSize > 0)
            t.Op("BSF " + d.Control + ",EEPGD");
    } else if (erase) {
        Bank(t, 1);
        Bank(t, 2);
        t.Op("BSF " + d.Control + ",EEPGD");
    }
    if (erase) {
        t.Op("BSF " + d.Control + ",FREE");
        t.Op(d.Call + " BLWriteSecure");
        t.Op("BCF " + d.Control + ",FREE");
        // Returns from bank 3 through bank 2 to bank 0, the bank from which the loop's first
        // Bank(t,1) reaches bank 2.
        if (!d.Enhanced)
            Bank(t, 3);
        if (!d.Enhanced)
            Bank(t, 0);
    }
    t.Op("MOVLW BLFlashBuf");
    t.Op(d.Enhanced ? "MOVWF BLDest" : "MOVWF FSR");
    t.Op("MOVLW " + d.Erase);
    t.Op("MOVWF BLTemp");
    t.Label("BLWriteCurBlock_Loop");
    if (d.Enhanced) {
        t.Op("MOVIW FSR1++");
        t.Op("MOVWF " + d.DataLow);
        t.Op("MOVIW FSR1++");
        t.Op("MOVWF " + d.DataHigh);
        t.Line("; the last word of each latch block writes the latches");
        // While LWLO is set, a write only loads the latches. LWLO is cleared when the address's
        // low bits are all ones, so that call writes the row. With 32 latches, address 0x3F gives
        // 0x1F after the AND and 0 after the XOR. The mask needs FlashLatches to be a power of
        // two.
        t.Op("BSF " + d.Control + ",LWLO");
        t.Op("MOVF " + d.AddrLow + ",W");
        t.Op("ANDLW FlashLatches-1");
        t.Op("XORLW FlashLatches-1");
        t.Op("BTFSC STATUS,Z");
        t.Op("BCF " + d.Control + ",LWLO");
        t.Op("CALL BLWriteSecure");
        t.Op("INCF " + d.AddrLow + ",F");
    } else {
        // Each word goes through four bank changes: bank 2 to load the data, bank 3 to set EEPGD
        // and write, bank 2 to advance the address, then bank 0 again.
        Bank(t, 1);
        t.Op("MOVF INDF,W");
        t.Op("MOVWF " + d.DataLow);
        t.Op("INCF FSR,F");
        t.Op("MOVF INDF,W");
        t.Op("MOVWF " + d.DataHigh);
        t.Op("INCF FSR,F");
        Bank(t, 2);
        t.Op("BSF " + d.Control + ",EEPGD");
        t.Op("CALL BLWriteSecure");
        Bank(t, 3);
        t.Op("INCF " + d.AddrLow + ",F");
        t.Op("BTFSC STATUS,Z");
        t.Op("INCF " + d.AddrHigh + ",F");
        Bank(t, 0);
    }
    t.Op("DECFSZ BLTemp,F");
    t.Op("GOTO BLWriteCurBlock_Loop");
    t.Op("BCF IsDataInBuffer");
    t.Op("RETURN");
}

// The HEX file carries each EEPROM byte of a 14-bit device as a word, the
// high byte skipped; PIC18 EEPROM bytes come one by one.
void WriteEepromWriter(TLoaderText& t, const TDialect& d, const TLoaderValues& v)
{
    t.If("#ifdef UseEEPROM", v.Eeprom);
    t.Line("; write the line's data to the EEPROM");
    t.Label("BLWriteEEPROM");
    if (d.Pic18) {
        t.Op("MOVFF BLCurAddr," + d.AddrLow);
        // Either branch takes four units: one two-word MOVFF, or two one-word NOPs. The routine's
        // size is therefore the same either way.
        t.If("#ifdef EE16Bit", PicDevice.EepromSize > 256);
        t.Op("MOVFF BLCurAddr+1," + d.AddrHigh);
        t.Else();
        t.Op("NOP");
        t.Op("NOP");
        t.EndIf();
        t.Op("BCF " + d.Control + ",EEPGD");
        t.Op("MOVF BLLineLen,W");
    } else {
        if (d.Enhanced) {
            // A 14-bit device writes half the line length, one EEPROM byte per HEX word, so an
            // 8-byte line writes 4 bytes. An empty line returns before the loop.
            t.Op("LSRF BLLineLen,W");
        } else {
            t.Op("BCF STATUS,C");
            t.Op("RRF BLLineLen,W");
        }
        t.Op("BTFSC STATUS,Z");
        t.Op("RETURN");
    }
    t.Op("MOVWF BLCount");
    t.Op("MOVLW BLDataBuf");
    t.Op(d.Enhanced || d.Pic18 ? "MOVWF BLSource" : "MOVWF FSR");
    if (!d.Pic18) {
        if (d.Enhanced)
            t.Op("BANKSEL " + d.AddrLow);
        else
            Bank(t, 1);
        // BLCurAddr was already halved from the HEX byte address, so its low byte is the EEPROM
        // address. For example, HEX 0x4204 becomes 0x2102, which is EEPROM byte 2.
        t.Op("MOVF BLCurAddr,W");
        t.Op("MOVWF " + d.AddrLow);
        t.Op("CLRF " + d.AddrHigh);
        t.Op("CLRF " + d.DataHigh);
    }
    t.Label("BLWriteEEPROM_Loop");
    if (d.Pic18) {
        t.Op("MOVFF POSTINC0," + d.DataLow);
    } else if (d.Enhanced) {
        t.Op("MOVIW FSR0++");
        t.Op("MOVWF " + d.DataLow);
        // The second MOVIW only moves FSR0 past the high byte. Clearing CFGS and EEPGD selects the
        // data EEPROM.
        t.Op("MOVIW FSR0++");
        t.Op("BCF " + d.Control + ",CFGS");
        t.Op("BCF " + d.Control + ",EEPGD");
    } else {
        t.Op("MOVF INDF,W");
        t.Op("MOVWF " + d.DataLow);
        t.Op("INCF FSR,F");
        t.Op("INCF FSR,F");
        Bank(t, 2);
        t.Op("BCF " + d.Control + ",EEPGD");
    }
    t.Op(d.Call + " BLWriteSecure");
    if (!d.Pic18 && !d.Enhanced)
        Bank(t, 3);
    if (d.Pic18) {
        // A record may cross a 256-byte boundary of a larger EEPROM.
        t.If("#ifdef EE16Bit", PicDevice.EepromSize > 256);
        t.Op("INFSNZ " + d.AddrLow + ",F");
        t.Op("INCF " + d.AddrHigh + ",F");
        t.Else();
        t.Op("INCF " + d.AddrLow + ",F");
        t.EndIf();
    } else {
        t.Op("INCF " + d.AddrLow + ",F");
    }
    t.Op("DECFSZ BLCount,F");
    t.Op(d.Jump + " BLWriteEEPROM_Loop");
    if (!d.Pic18 && !d.Enhanced)
        Bank(t, 0);
    t.Op("RETURN");
    t.EndIf();
}

} // namespace

void WriteFlashRoutines(TLoaderText& t, const TDialect& d, const TLoaderValues& v)
{
    WriteUnlock(t, d);
    WriteReadBlock(t, d);
    WriteWriteBlock(t, d, v);
    WriteEepromWriter(t, d, v);
}

void WriteVectorRoutines(TLoaderText& t, const TDialect& d)
{
    t.Line("; keep the user's reset-vector bytes of this part of the line in BLOrgBoot");
    t.Label("BLSaveUserVector");
    // Sets BLDest to BLOrgBoot + BLOffset and copies the smaller of 8 − BLOffset and BLCount
    // bytes. For example, offset 2 with 16 bytes copies 6 bytes to BLOrgBoot+2. BLSource is then
    // moved back by that count.
    t.Op("MOVLW BLOrgBoot");
    t.Op("ADDWF BLOffset,W");
    t.Op("MOVWF BLDest");
    t.Op("MOVF BLOffset,W");
    t.Op("SUBLW 8");
    t.Op(d.Call + " BLLimitCount");
    t.Op("MOVWF BLRecChar");
    t.Op(d.Call + " BLCopyRAM");
    t.Op("MOVF BLRecChar,W");
    t.Op("SUBWF BLSource,F");
    t.Op("BSF IsStartCode");
    t.Op("RETURN");

    t.Line("; the reset vector keeps the jump to BLCheck");
    t.Label("BLPatchBootVector");
    // Reads 8 bytes (PIC18) or 4 words from BLBootStartCode over the start of BLFlashBuf, by
    // jumping into the read loop.
    if (d.Pic18) {
        t.Op("MOVLW UPPER BLBootStartCode");
        t.Op("MOVWF TBLPTRU");
        t.Op("MOVLW HIGH BLBootStartCode");
        t.Op("MOVWF TBLPTRH");
        t.Op("MOVLW LOW BLBootStartCode");
        t.Op("MOVWF TBLPTRL");
        t.Op("LFSR 2,BLFlashBuf");
        t.Op("MOVLW 8");
        t.Op("BRA BLReadCurBlockEntry2");
    } else {
        if (d.Enhanced)
            t.Op("BANKSEL " + d.AddrLow);
        else
            Bank(t, 1);
        t.Op("MOVLW LOW BLBootStartCode");
        t.Op("MOVWF " + d.AddrLow);
        t.Op(d.Enhanced ? "MOVLW HIGH BLBootStartCode & 0x7F" : "MOVLW HIGH BLBootStartCode");
        t.Op("MOVWF " + d.AddrHigh);
        if (!d.Enhanced)
            Bank(t, 0);
        LoadPointer(t, d.Enhanced ? "BLDest" : "FSR", "BLFlashBuf");
        t.Op("MOVLW 4");
        t.Op("GOTO BLReadCurBlock_1");
    }

    const std::string name = Named(d, "BLPatchUserStart", "BLWriteUserStart");
    t.Line("; BLUserStartCode := the user's own first words");
    t.Label(name);
    t.Op("BTFSS IsStartCode");
    t.Op("RETURN");
    LoadPointer(t, "BLCurBlock", "LOW BLUserStartCode");
    // HIGH of a code label on the enhanced core carries the program-memory
    // bit 7 that the address registers do not hold.
    LoadPointer(t, "BLCurBlock+1", d.Enhanced ? "HIGH BLUserStartCode & 0x7F" : "HIGH BLUserStartCode");
    if (d.Pic18)
        LoadPointer(t, "BLCurBlock+2", "UPPER BLUserStartCode");
    // The whole block is read before the 8 saved bytes go over its start, so the erase in
    // BLWriteCurBlock keeps the block's other words. BLCopyRAM sets IsDataInBuffer again after the
    // read cleared it.
    t.Op(d.Call + " BLReadCurBlock");
    LoadPointer(t, "BLSource", "BLOrgBoot");
    LoadPointer(t, "BLDest", "BLFlashBuf");
    t.Op("MOVLW 8");
    t.Op(d.Call + " BLCopyRAM");
    t.Op(d.Jump + " BLWriteCurBlock");
}

} // namespace bootcode
