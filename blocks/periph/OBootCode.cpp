/*
 * Writes the serial boot loader's assembler text for the mid-range, enhanced 14-bit or PIC18 core,
 * and decides whether a device can take it at all. BuildCode writes the parts into a TLoaderText
 * in a fixed order: definitions, routines, entry check, set-up, main loop and exit;
 * WriteStartCodes then adds the two start-code copies on the next erase-block boundary. The same
 * text is built three times: at address 0 to measure its size, again to collect its symbol names,
 * and at the top of program memory when it is written. BootLoaderRefusal tests the core, UART,
 * flash block sizes, registers and fixed RAM addresses, and BootLoaderArea reserves a fixed room
 * in whole erase blocks.
 */
#include "blocks/periph/OBootCode.h"

#include "blocks/periph/OBoot.h"
#include "blocks/periph/OBootText.h"
#include "codegen/GEN.h"
#include "codegen/UQText.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/Requirements.h"
#include "model/Timing.h"
#include "model/UartBaud.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace bootcode;

// Message numbers that BootLoaderRefusal returns and the block shows through ShowError; 0 means no
// refusal.
constexpr int NoLoaderMessage = 96;
constexpr int FlashSizesUnknownMessage = 620;
constexpr int NoSelfWriteMessage = 621;

// The loader's flash buffer holds one erase block: 80 bytes of bank 1 from
// 0xA0 on the 14-bit cores, 128 bytes from 0x80 on PIC18.
constexpr uint16_t MaxEraseWords14 = 32;
constexpr uint16_t MaxEraseBytes18 = 128;
// The two start-code copies: four instruction words each.
constexpr int32_t StartCodeWords = 8;
// The room for the loader's code, the same whatever the block's and the
// project's settings: a loader already in a chip then stands where every
// later program expects it. The largest variant of today needs 392 words
// on the mid-range core, 369 on the enhanced core and 748 bytes on PIC18.
constexpr int32_t CodeRoom14 = 416; // words
constexpr int32_t CodeRoom18 = 832; // bytes

// The value is padded with zeros to the given number of digits after 0x, so Hex(0xA0, 2) gives
// 0xA0 and Hex(0x1F00, 6) gives 0x001F00; a wider value prints in full.
std::string Hex(uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// The unit must not be zero. For example RoundUp(416, 32) stays 416 and RoundUp(8, 32) gives 32.
int32_t RoundUp(int32_t value, int32_t unit) { return (value + unit - 1) / unit * unit; }

// The enhanced core writes a row through its write latches, a power of two
// of at most the row; a device record without them writes the row at once.
uint16_t EnhancedWriteLatches()
{
    // For example, a write block of 16 with an erase block of 32 gives 16. A write block of 0, 24
    // or 64 gives the erase block, 32.
    const uint16_t w = PicDevice.FlashWriteBlock;
    return w > 0 && (w & (w - 1)) == 0 && w <= PicDevice.FlashEraseBlock ? w : PicDevice.FlashEraseBlock;
}

// Clearing the lowest set bit leaves zero only when a single bit is set; 0 itself is excluded.
bool PowerOfTwo(uint32_t value) { return value > 0 && (value & (value - 1)) == 0; }

// Keeps the operand's last three characters and puts TRIS before them, so an operand ending in
// "B,0" gives "TRISB,0". A shorter operand gets TRIS before the whole text.
std::string DirectionOf(const std::string& operand)
{
    return "TRIS" + (operand.size() >= 3 ? operand.substr(operand.size() - 3) : operand);
}

// Gathers every device and block value the writers use. The address is 0 when the text is only
// measured or its names are collected.
TLoaderValues ValuesOf(const TOBoot& block, int32_t address)
{
    TLoaderValues v;
    v.Address = address;
    v.EraseSize = LoaderBlock();
    // PIC18 takes the device's write block as it is; the 14-bit cores take it through
    // EnhancedWriteLatches.
    v.WriteSize = Core16Bit ? PicDevice.FlashWriteBlock : EnhancedWriteLatches();
    v.EraseFirst = Core14Bit && PicDevice.FlashEraseBlock > PicDevice.FlashWriteBlock;
    v.Entry = PortRegisterName(block.ActivationPin).Operand;
    v.Led = PortRegisterName(block.LedPin).Operand;
    v.LedDir = DirectionOf(v.Led);
    v.TxDir = DirectionOf(PortRegisterName(PicDevice.Uart[0].TxPin).Operand);
    v.Baud = UartBaudSetting(block.BaudIndex, 0);
    v.WideBaud = BaudRegistersOf(0);
    // EEPROM lines are kept only when the block does not ignore EEPROM and the device has some.
    v.Eeprom = !block.IgnoreEeprom && PicDevice.EepromSize > 0;
    return v;
}

// ---- Definitions ----

void WriteDefinitions(TLoaderText& t, const TDialect& d, const TOBoot& block, const TLoaderValues& v)
{
    // A disabled define is written behind this prefix, so its text still shows in the listing.
    const std::string off = d.Pic18 || d.Enhanced ? "; " : ";";
    t.Line("");
    t.Line("; definitions");
    t.Line("");
    t.Line((v.Eeprom ? "" : off) + "#define UseEEPROM");
    if (d.Pic18)
        t.Line((PicDevice.EepromSize > 256 ? "" : off) + "#define EE16Bit");
    t.Line("#define BootLoaderAddr " + Hex(static_cast<uint32_t>(v.Address), d.Pic18 ? 6 : 4));
    t.Line("#define BLEntryPin  " + v.Entry);
    // Without an LED the BLLED defines are commented out, so the #ifdef BLLED sections below find
    // no BLLED.
    const std::string led = block.LedUsed ? "" : off;
    t.Line(led + "#define BLLED       " + v.Led);
    if (d.Pic18 || d.Enhanced)
        t.Line(led + "#define BLLEDDir    " + v.LedDir);
    t.Line(std::string("#define BLTXSTA     ") + (v.Baud.Brgh ? "36" : "32"));
    t.Line("#define BLRCSTA     144");
    // The generator value is split into decimal bytes: an Spbrg of 832 gives BLBaudrate 64 and, on
    // a wide generator only, BLBaudrateH 3.
    t.Line("#define BLBaudrate  " + std::to_string(v.Baud.Spbrg & 0xFF));
    if (v.WideBaud.Wide()) {
        t.Line("#define BLBaudrateH " + std::to_string(v.Baud.Spbrg >> 8));
        t.Line("#define BLBaudCon   " + std::to_string(v.Baud.Brg16 ? BaudControlBrg16 : 0));
    }
    // Each flag is bit n of BLFlags by its position here, so reordering the array changes the bit
    // numbers in the text. Names are padded to 16 columns.
    static const char* const flags[] = {"IsError", "IsAddrOk", "IsBlockChange", "IsDataInBuffer",
                                        "IsEEPROM", "IsBootVector", "IsStartCode"};
    for (int bit = 0; bit < 7; ++bit) {
        std::string name = flags[bit];
        name.resize(16, ' ');
        t.Line("#define " + name + "BLFlags," + std::to_string(bit));
    }
    // PIC18 and the enhanced core use the FSR registers as copy pointers. On the mid-range core
    // BLSource and BLDest are RAM variables from the table below.
    if (d.Pic18) {
        t.Line("#define BLSource    FSR0L");
        t.Line("#define BLDest      FSR1L");
    } else if (d.Enhanced) {
        t.Line("#define BLSource FSR0L");
        t.Line("#define BLDest   FSR1L");
    }
    t.Line("");
    t.Line("; const");
    t.Line("ACK EQU 0x06");
    t.Line("NAK EQU 0x15");
    // For e = 32: FlashMask is 0xE0, which clears the offset within a block in the low address
    // byte, and OffsetMask is 0x1F on PIC18 or 0x3F on the 14-bit cores. The size limits in
    // BootLoaderRefusal keep both masks within one byte.
    const uint32_t e = v.EraseSize;
    if (d.Enhanced) {
        t.Line("FlashWords EQU " + Hex(e, 2) + " ; erase size in words");
        t.Line("FlashLatches EQU " + Hex(v.WriteSize, 2) + " ; write latches in words");
    } else {
        t.Line("FlashEraseSize  EQU " + Hex(e, 2) + (d.Pic18 ? " ; erase size in bytes" : " ; erase size in words"));
        if (d.Pic18)
            t.Line("FlashWriteSize  EQU " + Hex(v.WriteSize, 2) + " ; write size in bytes");
    }
    t.Line("FlashMask       EQU " + Hex(256 - e, 2));
    t.Line("OffsetMask      EQU " + Hex(d.Pic18 ? e - 1 : 2 * e - 1, 2));
    if (d.Pic18)
        t.Line("FlashWriteCount EQU FlashEraseSize/FlashWriteSize");

    // Gives each symbol one address per dialect. These addresses and the ranges that
    // LoaderRamPresent tests must be changed together.
    struct TSymbol {
        const char* Name;
        uint32_t Mid, Enh, Pic18; // 0xFFFF: a pointer register instead
    };
    static const TSymbol buffers[] = {
        {"BLDataBuf", 0x20, 0x20, 0x20}, {"BLOrgBoot", 0x30, 0x30, 0x30}, {"BLFlashBuf", 0xA0, 0xA0, 0x80}};
    // BLCurAddr and BLCurBlock take two bytes on the mid-range core and three elsewhere, as the
    // gaps after them show. The mid-range set ends at 0x7F and the PIC18 set at 0x0E.
    static const TSymbol vars[] = {
        {"BLFlags", 0x71, 0x70, 0x00},    {"BLRecChar", 0x72, 0x71, 0x01}, {"BLRecByte", 0x73, 0x72, 0x02},
        {"BLCSUM", 0x74, 0x73, 0x03},     {"BLLineLen", 0x75, 0x74, 0x04}, {"BLLineTyp", 0x76, 0x75, 0x05},
        {"BLOffset", 0x77, 0x76, 0x08},   {"BLSource", 0x78, 0xFFFF, 0xFFFF}, {"BLDest", 0x79, 0xFFFF, 0xFFFF},
        {"BLCount", 0x7A, 0x78, 0x06},    {"BLTemp", 0x7B, 0x79, 0x07},    {"BLCurAddr", 0x7C, 0x7A, 0x09},
        {"BLCurBlock", 0x7E, 0x7D, 0x0C},
    };
    // Picks the column for the dialect. A 0xFFFF entry is skipped, so BLSource and BLDest are not
    // defined again where the FSR defines above already name them.
    auto equ = [&](const TSymbol& s) {
        const uint32_t value = d.Pic18 ? s.Pic18 : d.Enhanced ? s.Enh : s.Mid;
        if (value == 0xFFFF)
            return;
        std::string name = s.Name;
        name.resize(16, ' ');
        t.Line(name + "EQU " + Hex(value, 2));
    };
    t.Line(d.Pic18 ? "; variable" : "; Buffers");
    for (const TSymbol& s : buffers)
        equ(s);
    if (!d.Pic18)
        t.Line("; vars");
    for (const TSymbol& s : vars)
        equ(s);
    t.Line("");
}

// ---- Line flags ----

// Compares BLCurAddr with BootLoaderAddr, highest byte first.
void WriteAddressCheck(TLoaderText& t, const TDialect& d)
{
    struct TByte {
        const char* Operator;
        const char* Offset;
    };
    // SUBWF computes the address byte minus the loader's byte, and a clear carry means a borrow,
    // so the address is smaller. For a loader at 0x1E00, address 0x1DF0 borrows on the high byte
    // and sets IsAddrOk. Address 0x1E10 is equal on the high byte and has no borrow on the low
    // byte, so it skips to BLSetFlags_Block with IsAddrOk clear.
    std::vector<TByte> bytes = {{"HIGH", "+1"}, {"LOW", ""}};
    if (d.Pic18)
        bytes.insert(bytes.begin(), TByte{"UPPER", "+2"});
    for (size_t i = 0; i < bytes.size(); ++i) {
        t.Op(std::string("MOVLW ") + bytes[i].Operator + " BootLoaderAddr");
        t.Op(std::string("SUBWF BLCurAddr") + bytes[i].Offset + ",W");
        if (i + 1 == bytes.size()) {
            t.Op("BTFSC STATUS,C");
            t.Op(d.Jump + " BLSetFlags_Block");
            break;
        }
        t.Op("BTFSS STATUS,C");
        t.Op(d.Jump + " BLSetFlags_AddrOk");
        t.Op("BTFSS STATUS,Z");
        t.Op(d.Jump + " BLSetFlags_Block");
    }
    t.Label("BLSetFlags_AddrOk");
    t.Op("BSF IsAddrOk");
}

void WriteSetFlags(TLoaderText& t, const TDialect& d, const TLoaderValues& v)
{
    t.Line("; flags of the line at BLCurAddr");
    t.Label("BLSetFlags");
    t.Op("MOVLW 0xC9");
    t.Op("ANDWF BLFlags,F");
    WriteAddressCheck(t, d);
    t.Label("BLSetFlags_Block");
    t.If("#ifdef UseEEPROM", v.Eeprom);
    // A line whose compared address byte is at or above that of the constant leaves the carry set
    // and is marked IsEEPROM. On the mid-range core the high byte of BLCurAddr is compared with
    // HIGH 0x2100.
    t.Op(d.Pic18 ? "MOVLW 0xF0" : d.Enhanced ? "MOVLW HIGH 0xF000" : "MOVLW HIGH 0x2100");
    t.Op(d.Pic18 ? "SUBWF BLCurAddr+2,W" : "SUBWF BLCurAddr+1,W");
    t.Op("BTFSC STATUS,C");
    t.Op("BSF IsEEPROM");
    t.EndIf();
    const int addressBytes = d.Pic18 ? 3 : 2;
    // Each address byte is compared with the current block, the low byte after FlashMask. With e =
    // 32 a low byte of 0x45 becomes 0x40, and any difference in any byte sets IsBlockChange.
    for (int k = 0; k < addressBytes; ++k) {
        const std::string offset = k == 0 ? "" : "+" + std::to_string(k);
        t.Op("MOVF BLCurAddr" + offset + ",W");
        if (k == 0)
            t.Op("ANDLW FlashMask");
        t.Op("XORWF BLCurBlock" + offset + ",W");
        t.Op("BTFSS STATUS,Z");
        t.Op("BSF IsBlockChange");
    }
    // IsBootVector is set when all bytes above the low bits are zero: addresses 0 to 7 on PIC18,
    // or 0 to 3 on the 14-bit cores.
    t.Op("MOVF BLCurAddr,W");
    t.Op(d.Pic18 ? "ANDLW 0xF8" : "ANDLW 0xFC");
    t.Op("IORWF BLCurAddr+1,W");
    if (d.Pic18)
        t.Op("IORWF BLCurAddr+2,W");
    t.Op("BTFSC STATUS,Z");
    t.Op("BSF IsBootVector");
    t.Op("RETURN");
}

// ---- Entry, set-up and main loop ----

void WritePrepare(TLoaderText& t, const TDialect& d)
{
    t.Line("; oscillator and analog inputs as the program sets them");
    t.Label("BLPrepare");
    // The emitter writes these lines; their size is what it counted.
    std::string program = std::move(AsmFile);
    const int32_t counter = ProgramCounter;
    const TBankState bank = GenSaveBank();
    AsmFile.clear();
    WriteOscAndAnalogOff();
    t.Emitted(AsmFile, ProgramCounter - counter);
    AsmFile = std::move(program);
    ProgramCounter = counter;
    GenRestoreBank(bank);
    // BLPrepare leaves bank 0 selected before it returns; PIC18 gets no bank line.
    if (d.Enhanced)
        t.Op("MOVLB 0");
    else if (!d.Pic18)
        t.Op("CLRF STATUS     ; Bank 0, IRP = 0");
    t.Op("RETURN");
}

void WriteCheck(TLoaderText& t, const TDialect& d, const TOBoot& block)
{
    t.EntryLabel("BLCheck");
    t.Op(d.Call + " BLPrepare");
    // With an active-high pin, BTFSS skips the jump when the pin is high, and control falls
    // through into BLInit, which BuildCode writes right after. A low pin jumps to BLUserStartCode
    // instead. For an active-low pin the test is reversed.
    t.Op(block.ActivationHigh ? "BTFSS BLEntryPin" : "BTFSC BLEntryPin");
    t.Op(d.Jump + " BLUserStartCode");
}

// A "present-only" line: written when the register is one of the device's.
void OpIfRegister(TLoaderText& t, const std::string& op, const std::string& reg)
{
    // On PIC18 the UART settings are written to both register names, such as SPBRG and SPBRG1,
    // each only when the device has that name.
    if (IsRegisterName(reg))
        t.Op(op + " " + reg);
}

// The 16-bit generator's high byte, in the bank of SPBRG; none on the older USART.
void WriteBaudHigh(TLoaderText& t, const TLoaderValues& v)
{
    if (!v.WideBaud.Wide())
        return;
    t.Op("MOVLW BLBaudrateH");
    t.Op("MOVWF " + v.WideBaud.High);
}

// BRG16 set or cleared; none on the older USART.
void WriteBaudControl(TLoaderText& t, const TLoaderValues& v)
{
    if (!v.WideBaud.Wide())
        return;
    t.Op("MOVLW BLBaudCon");
    t.Op("MOVWF " + v.WideBaud.Control);
}

void WriteInit(TLoaderText& t, const TDialect& d, const TLoaderValues& v)
{
    t.EntryLabel("BLInit");
    t.Op(d.Call + " BLPrepare");
    if (d.Pic18) {
        t.Op("CLRF FSR0H");
        t.Op("CLRF FSR1H");
        t.Op("CLRF FSR2H");
        t.Line("; setup UART");
        WriteBaudControl(t, v);
        t.Op("BCF " + v.TxDir);
        t.Line("; set speed");
        t.Op("MOVLW BLBaudrate");
        OpIfRegister(t, "MOVWF", "SPBRG");
        OpIfRegister(t, "MOVWF", "SPBRG1");
        WriteBaudHigh(t, v);
        t.Line("; enable send");
        t.Op("MOVLW BLTXSTA");
        OpIfRegister(t, "MOVWF", "TXSTA");
        OpIfRegister(t, "MOVWF", "TXSTA1");
        t.Line("; enable receive");
        t.Op("MOVLW BLRCSTA");
        OpIfRegister(t, "MOVWF", "RCSTA");
        OpIfRegister(t, "MOVWF", "RCSTA1");
        t.Line("; init some variable");
        t.If("#ifdef BLLED", true);
        t.Op("BSF BLLED ; LED on");
        t.Op("BCF BLLEDDir");
        t.EndIf();
        t.Op("CLRF BLFlags");
        // The top byte of BLCurBlock is set to 0xFF, which marks no block as loaded.
        t.Op("CLRF BLCurAddr+2");
        t.Op("MOVLW 0xFF  ; set to invalid");
        t.Op("MOVWF BLCurBlock+2");
        return;
    }
    if (d.Enhanced) {
        t.Op("CLRF FSR0H");
        t.Op("CLRF FSR1H");
        t.Op("CLRF BLFlags");
        t.Op("CLRF BLCurAddr+2");
        t.Op("MOVLW 0xFF  ; set to invalid");
        t.Op("MOVWF BLCurBlock+1");
        t.If("#ifdef BLLED", true);
        t.Op("BANKSEL PORTA");
        t.Op("BSF BLLED");
        t.Op("BANKSEL TRISA");
        t.Op("BCF BLLEDDir    ; output");
        t.EndIf();
        t.Op("BANKSEL TRISA");
        t.Op("BCF " + v.TxDir);
        t.Op("BANKSEL SPBRG");
        t.Op("MOVLW BLBaudrate");
        t.Op("MOVWF SPBRG");
        WriteBaudHigh(t, v);
        t.Op("MOVLW BLTXSTA");
        t.Op("MOVWF TXSTA");
        WriteBaudControl(t, v);
        t.Op("MOVLW BLRCSTA");
        t.Op("MOVWF RCSTA");
        return;
    }
    t.If("#ifdef BLLED", true);
    t.Op("BSF BLLED");
    t.EndIf();
    t.Op("BSF STATUS,RP0  ; Bank 1");
    t.If("#ifdef BLLED", true);
    t.Op("BCF BLLED       ; output");
    t.EndIf();
    t.Op("MOVLW BLBaudrate");
    t.Op("MOVWF SPBRG");
    WriteBaudHigh(t, v);
    t.Op("MOVLW BLTXSTA");
    t.Op("MOVWF TXSTA");
    // The control register's bank is bits 7 and 8 of its address. From bank 1 (RP0 set), RP0 is
    // cleared for an even bank and RP1 set for bank 2 or 3. For example, address 0x187 gives bank
    // 3: RP0 stays set and RP1 is set.
    if (v.WideBaud.Wide()) {
        // From bank 1 to the control register's bank (3 on the 16F88x, 1 on the 16F690).
        int address = 0;
        int banks = 0;
        FindRegister(v.WideBaud.Control, address, banks);
        const int bank = (address >> 7) & 3;
        if (!(bank & 1))
            t.Op("BCF STATUS,RP0");
        if (bank & 2)
            t.Op("BSF STATUS,RP1  ; Bank " + std::to_string(bank));
    }
    WriteBaudControl(t, v);
    // Clearing STATUS returns to bank 0 from whichever bank the control register needed.
    t.Op("CLRF STATUS     ; Bank 0, IRP = 0");
    t.Op("MOVLW BLRCSTA");
    t.Op("MOVWF RCSTA");
    t.Op("CLRF BLFlags");
    t.Op("MOVLW 0xFF  ; set to invalid");
    t.Op("MOVWF BLCurBlock+1");
}

// The LED blinks with every line; the bits of the type decide the rest.
void WriteLineDispatch(TLoaderText& t, const TDialect& d)
{
    t.Op(d.Call + " BLReadRS232");
    // The enhanced UART routines leave the UART's bank selected; the line's
    // data in BLDataBuf and the LED are in bank 0, with or without the LED.
    if (d.Enhanced)
        t.Op("BANKSEL PORTA");
    t.If("#ifdef BLLED", true);
    t.Op("BTFSC BLLED");
    t.Op("GOTO BLLEDOff");
    t.Op("BSF BLLED");
    t.Op("GOTO BLCheckLineTyp");
    t.Label("BLLEDOff");
    t.Op("BCF BLLED");
    t.EndIf();
    t.Label("BLCheckLineTyp");
    // Record type 1 has bit 0 set and goes to BLExit. Type 0 has neither bit and is treated as
    // data. Type 4 has bit 2 set and is an extended address.
    t.Op("BTFSC BLLineTyp,0");
    t.Op(d.Jump + " BLExit");
    t.Op("BTFSS BLLineTyp,2");
    t.Op(d.Jump + " BLMain_Data");
    t.Line("; extended linear address");
    // PIC18 first writes the pending block, then takes the new upper address byte. The enhanced
    // core only stores it, and the mid-range core just acknowledges.
    if (d.Pic18) {
        t.Op("RCALL BLWriteCurBlock");
        t.Op("MOVFF BLDataBuf+1,BLCurAddr+2");
    } else if (d.Enhanced) {
        t.Op("MOVF BLDataBuf+1,W");
        t.Op("MOVWF BLCurAddr+2");
    }
    t.Op(d.Jump + " BLMain_SendACK");
}

// A data line is written in parts, one per erase block it touches, so no
// byte lands outside the buffer and every acknowledged byte is written.
void WriteDataLine(TLoaderText& t, const TDialect& d, const TLoaderValues& v)
{
    t.Label("BLMain_Data");
    // A line with no data is acknowledged and nothing is written.
    t.Op("MOVF BLLineLen,F");
    t.Op("BTFSC STATUS,Z");
    t.Op(d.Jump + " BLMain_SendACK");
    t.Op(d.Call + " BLSetFlags");
    t.If("#ifdef UseEEPROM", v.Eeprom);
    t.Op("BTFSS IsEEPROM");
    t.Op(d.Jump + " BLMain_Flash");
    t.Op(d.Call + " BLWriteEEPROM");
    t.Op(d.Jump + " BLMain_SendACK");
    t.Label("BLMain_Flash");
    t.EndIf();
    LoadPointer(t, "BLSource", "BLDataBuf");
    t.Label("BLMain_Part");
    t.Line("; at or above the loader: acknowledged, not written");
    t.Op("BTFSS IsAddrOk");
    t.Op(d.Jump + " BLMain_SendACK");
    // On a block change the old block is written and the new block start is taken from the
    // address. BLReadCurBlock then runs before any byte is copied into BLFlashBuf.
    t.Op("BTFSS IsBlockChange");
    t.Op(d.Jump + " BLMain_CopyBuffer");
    t.Op(d.Call + " BLWriteCurBlock");
    t.Op("MOVF BLCurAddr,W");
    t.Op("ANDLW FlashMask");
    t.Op("MOVWF BLCurBlock");
    t.Op("MOVF BLCurAddr+1,W");
    t.Op("MOVWF BLCurBlock+1");
    if (d.Pic18) {
        t.Op("MOVF BLCurAddr+2,W");
        t.Op("MOVWF BLCurBlock+2");
    }
    t.Op(d.Call + " BLReadCurBlock");
    t.Label("BLMain_CopyBuffer");
    t.Line("; the part of the line that fits into the block");
    // The room left in the block is the erase size (doubled on the 14-bit cores) minus BLOffset.
    // For PIC18 with e = 64, an offset of 56 and a 16-byte line, 8 bytes go into this block and 8
    // go into the next.
    t.Op("MOVF BLLineLen,W");
    t.Op("MOVWF BLCount");
    t.Op("MOVF BLOffset,W");
    t.Op(d.Pic18 ? "SUBLW " + d.Erase : "SUBLW " + d.Erase + "*2");
    t.Op(d.Call + " BLLimitCount");
    t.Op("MOVWF BLCount");
    // BLSaveUserVector runs before the copy and BLPatchBootVector runs after it, so a part
    // touching the reset vector is changed in the buffer before the block is written.
    t.Op("BTFSC IsBootVector");
    t.Op(d.Call + " BLSaveUserVector");
    t.Op("MOVLW BLFlashBuf");
    t.Op("ADDWF BLOffset,W");
    t.Op("MOVWF BLDest");
    t.Op("MOVF BLCount,W");
    t.Op(d.Call + " BLCopyRAM");
    t.Op("BTFSC IsBootVector");
    t.Op(d.Call + " BLPatchBootVector");
    t.Op("MOVF BLCount,W");
    t.Op("SUBWF BLLineLen,F");
    t.Op("BTFSC STATUS,Z");
    t.Op(d.Jump + " BLMain_SendACK");
    t.Line("; the rest of the line starts the next block");
    // The next part starts at the block start plus one erase size. MOVF leaves C as the ADDWF set
    // it, so on the 14-bit cores the carry still reaches the high byte.
    t.Op("MOVLW " + d.Erase);
    t.Op("ADDWF BLCurBlock,W");
    t.Op("MOVWF BLCurAddr");
    if (d.Pic18) {
        t.Op("MOVLW 0");
        t.Op("ADDWFC BLCurBlock+1,W");
        t.Op("MOVWF BLCurAddr+1");
        t.Op("MOVLW 0");
        t.Op("ADDWFC BLCurBlock+2,W");
        t.Op("MOVWF BLCurAddr+2");
    } else {
        t.Op("MOVF BLCurBlock+1,W");
        t.Op("BTFSC STATUS,C");
        t.Op("ADDLW 1");
        t.Op("MOVWF BLCurAddr+1");
    }
    t.Op("CLRF BLOffset");
    t.Op(d.Call + " BLSetFlags");
    t.Op(d.Jump + " BLMain_Part");
}

void WriteMainLoop(TLoaderText& t, const TDialect& d, const TLoaderValues& v)
{
    const std::string loop = Named(d, "BLMainLoop", "BLMain");
    t.Label(loop);
    WriteLineDispatch(t, d);
    WriteDataLine(t, d, v);
    t.Label("BLMain_SendACK");
    t.Op("MOVLW ACK");
    t.Op(d.Call + " BLSendByte");
    t.Op(d.Jump + " " + loop);
}

// The end record: the last block, the moved reset vector, ACK, and then the
// user program. The mid-range core has no RESET: it switches the UART off
// and runs on to BLUserStartCode with page 0 selected, as after a reset.
void WriteExit(TLoaderText& t, const TDialect& d, const TLoaderValues& v)
{
    t.Label("BLExit");
    t.Op(d.Call + " BLWriteCurBlock");
    t.Op(d.Call + " " + Named(d, "BLPatchUserStart", "BLWriteUserStart"));
    t.Op("MOVLW ACK");
    t.Op(d.Call + " BLSendByte");
    if (d.Pic18 || d.Enhanced) {
        t.Op("RESET");
        return;
    }
    t.Op("BSF STATUS,RP0  ; Bank 1");
    t.Op("CLRF TXSTA      ; off");
    t.If("#ifdef BLLED", true);
    t.Op("BSF BLLED       ; input");
    t.EndIf();
    t.Op("BCF STATUS,RP0  ; Bank 0");
    t.Op("CLRF RCSTA      ; off");
    t.Op("CLRF PCLATH     ; Page 0");
    // Up to the block boundary: words that run on (an erased word would too,
    // but only in a device programmed as a whole).
    const int32_t end = v.Address + t.Units();
    for (int32_t pc = end; pc < RoundUp(end, v.EraseSize); ++pc)
        t.Op("NOP");
}

void WriteStartCodes(TLoaderText& t, const TDialect& d)
{
    // Moves to the next erase-block boundary. With e = 32 on the mid-range core, $ = 0x1F7A gives
    // 0x1F99 & 0xFFE0 = 0x1F80.
    if (d.Pic18)
        t.Line("    ORG ($+OffsetMask) & (0xFFFF00+FlashMask)");
    else if (d.Enhanced)
        t.Line("    ORG (($+FlashWords-1) & (0xFF00+FlashMask))");
    else
        t.Line("    ORG ($+FlashEraseSize-1) & (0xFF00+FlashMask)");
    // Writes two copies: BLUserStartCode jumps to BLStart and BLBootStartCode jumps to BLCheck.
    // Each copy is four words, matching StartCodeWords: NOP, MOVLW, MOVWF and GOTO, or on PIC18
    // MOVLW, MOVWF and a two-word GOTO. The enhanced core masks the page byte to 7 bits.
    for (const char* target : {"BLStart", "BLCheck"}) {
        t.Label(std::string(target) == "BLStart" ? "BLUserStartCode" : "BLBootStartCode");
        if (d.Pic18) {
            t.Op(std::string("MOVLW UPPER ") + target);
            t.Op("MOVWF PCLATU");
        } else {
            t.Op("NOP");
            t.Op(std::string("MOVLW HIGH ") + target + (d.Enhanced ? " & 0x7F" : ""));
            t.Op("MOVWF PCLATH");
        }
        t.Op(std::string("GOTO ") + target);
    }
}

// The loader's code from BLStart to the exit, without the start codes.
void BuildCode(TLoaderText& t, const TOBoot& block, const TLoaderValues& v)
{
    // The order matters: BLStart's jump is the first word at BootLoaderAddr, BLCheck must come
    // right before BLInit so it can fall through, and WriteExit must be last so its padding counts
    // every unit written before it.
    const TDialect d = DialectOfDevice();
    WriteDefinitions(t, d, block, v);
    t.Line("    ORG BootLoaderAddr");
    t.EntryLabel("BLStart");
    t.Op(d.Jump + " BLInit");
    WriteSerialRoutines(t, d);
    WriteReadLine(t, d);
    WriteRamRoutines(t, d);
    WriteFlashRoutines(t, d, v);
    WriteSetFlags(t, d, v);
    WriteVectorRoutines(t, d);
    WritePrepare(t, d);
    WriteCheck(t, d, block);
    WriteInit(t, d, v);
    WriteMainLoop(t, d, v);
    WriteExit(t, d, v);
}

// Eight units on the 14-bit cores; 16 bytes on PIC18, where each word takes two bytes.
int32_t StartCodeUnits() { return Core16Bit ? 2 * StartCodeWords : StartCodeWords; }

// Every address in the range must be inside the map, belong to some range and not be special. A
// count of 0 passes.
bool RamPresent(uint32_t first, uint32_t count)
{
    for (uint32_t a = first; a < first + count; ++a)
        if (a >= RamMapSize || RamMap[a].Range < 0 || RamMap[a].Special)
            return false;
    return true;
}

// The loader's buffers and variables stand at fixed addresses (see the
// definitions): small devices lack some of that RAM. The enhanced core has
// its common RAM at 0x70 in every device.
bool LoaderRamPresent()
{
    // PIC18 needs the variables at 0x00 to 0x0E, the buffers at 0x20 to 0x37, and e bytes of flash
    // buffer from 0x80. The 14-bit cores need 2e bytes from 0xA0, and the mid-range core also
    // needs its variables at 0x71 to 0x7F.
    const uint32_t e = LoaderBlock();
    if (Core16Bit)
        return RamPresent(0x00, 0x0F) && RamPresent(0x20, 0x18) && RamPresent(0x80, e);
    const bool buffers = RamPresent(0x20, 0x18) && RamPresent(0xA0, 2 * e);
    return buffers && (Core14BitEnh || RamPresent(0x71, 0x0F));
}

std::string Hex6(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(value));
    return text;
}

} // namespace

// Returns 0 while the flash facts are unknown. On Core14Bit the block is at least 4, so an erase
// block of 1 gives 4.
uint16_t LoaderBlock()
{
    if (!PicDevice.FlashFactsKnown)
        return 0;
    const uint16_t e = PicDevice.FlashEraseBlock;
    return Core14Bit ? std::max<uint16_t>(e, 4) : e;
}

// Returns the first check that fails, or 0 when the device can take the loader.
int BootLoaderRefusal()
{
    if (!(Core14Bit || Core14BitEnh || Core16Bit) || PicDevice.Uart[0].TxPin.empty())
        return NoLoaderMessage;
    if (!PicDevice.FlashFactsKnown)
        return FlashSizesUnknownMessage;
    if (!PicDevice.CanSelfWrite)
        return NoSelfWriteMessage;
    const uint16_t e = LoaderBlock();
    const uint16_t w = PicDevice.FlashWriteBlock;
    // The loader writes whole write blocks inside its block, and its block
    // fits its RAM buffer.
    const bool sizes = PowerOfTwo(e) && PowerOfTwo(w) && e % w == 0 &&
                       (Core16Bit ? e >= 8 && e <= MaxEraseBytes18 : e <= MaxEraseWords14);
    if (!sizes || !DialectOfDevice().RegistersPresent() || !LoaderRamPresent() ||
        PicDevice.ProgramSize <= 2 * BootLoaderArea())
        return NoLoaderMessage;
    return 0;
}

bool BootLoaderAvailable() { return BootLoaderRefusal() == 0; }

// With e = 32 on a 14-bit core this gives 416 + 32 = 448 words; with e = 64 on PIC18 it gives 832
// + 64 = 896 bytes. An unknown block gives 0.
uint32_t BootLoaderArea()
{
    const int32_t e = LoaderBlock();
    if (e <= 0)
        return 0;
    const int32_t room = Core16Bit ? CodeRoom18 : CodeRoom14;
    return static_cast<uint32_t>(RoundUp(room, e) + RoundUp(StartCodeUnits(), e));
}

// Measures the code without its start codes, placed at address 0.
uint32_t MeasureLoaderCode(const TOBoot& block)
{
    TLoaderText text(Core16Bit);
    BuildCode(text, block, ValuesOf(block, 0));
    return static_cast<uint32_t>(text.Units());
}

// Builds the code with its start codes, so every label the loader declares can be checked against
// the program's names.
std::vector<std::string> LoaderSymbols(const TOBoot& block)
{
    TLoaderText text(Core16Bit);
    BuildCode(text, block, ValuesOf(block, 0));
    WriteStartCodes(text, DialectOfDevice());
    return text.DeclaredNames();
}

// Places the loader at ProgramSize minus BootLoaderSize, then restores ProgramCounter and writes
// an ORG back to it, so the program's later output continues where it stopped.
void WriteBootLoader(const TOBoot& block)
{
    const int32_t saved = ProgramCounter;
    const int32_t address = static_cast<int32_t>(PicDevice.ProgramSize) - static_cast<int32_t>(BootLoaderSize);
    TLoaderText text(Core16Bit);
    BuildCode(text, block, ValuesOf(block, address));
    WriteStartCodes(text, DialectOfDevice());
    text.Write(address);
    ProgramCounter = saved;
    GenLine(AsmIndent + "ORG 0x" + Hex6(saved));
    GenEmptyLine();
}
