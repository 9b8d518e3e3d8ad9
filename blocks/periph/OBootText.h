#pragma once
// The pieces the boot loader's writer is made of: the loader text that
// counts its own instruction words, the forms the three cores write
// differently, and the routine groups (serial side, flash side, the rest
// in OBootCode). Only the loader's writer uses it.

#include "model/Timing.h"
#include "model/UartBaud.h"

#include <cstdint>
#include <string>
#include <vector>

class TOBoot;

namespace bootcode {

// The loader text with its own program counter: the loader's lines do not
// go through the emitter, so it counts their words itself, following the
// #ifdef blocks whose outcome it knows.
class TLoaderText {
public:
    explicit TLoaderText(bool pic18) : pic18_(pic18) {}

    // An instruction line (four blanks before it).
    void Op(const std::string& text)
    {
        Add(TLine{"    " + text, false});
        if (Active())
            units_ += Units(text);
    }
    // A loader label: a bare line without colon.
    void Label(const std::string& name) { Add(TLine{name, false}); }
    // A label the rest of the program jumps to, recorded by the emitter.
    void EntryLabel(const std::string& name) { Add(TLine{name, true}); }
    // Definitions, comments and directives: no code.
    void Line(const std::string& text) { Add(TLine{text, false}); }
    // Code written by the emitter elsewhere (its text and its size).
    void Emitted(const std::string& text, int32_t units)
    {
        TLine line{text, false};
        line.Raw = true;
        Add(line);
        units_ += units;
    }

    void If(const std::string& directive, bool assembled)
    {
        Line(directive);
        active_.push_back(assembled);
    }
    void Else()
    {
        Line("#else");
        active_.back() = !active_.back();
    }
    void EndIf()
    {
        Line("#endif");
        active_.pop_back();
    }

    int32_t Units() const { return units_; }

    // Appends the text to the source; entry labels are recorded at their
    // place in the loader that starts at address.
    void Write(int32_t address) const;

    // The names the text declares, upper case: its labels, its EQU
    // constants and its #define names.
    std::vector<std::string> DeclaredNames() const;

private:
    struct TLine {
        std::string Text;
        bool Entry;
        bool Raw = false;
        int32_t Offset = 0;
    };

    bool Active() const
    {
        for (bool on : active_)
            if (!on)
                return false;
        return true;
    }

    void Add(TLine line)
    {
        line.Offset = units_;
        lines_.push_back(std::move(line));
    }

    int32_t Units(const std::string& text) const
    {
        if (!pic18_)
            return 1;
        const std::string mnemonic = text.substr(0, text.find(' '));
        const bool twoWords = mnemonic == "GOTO" || mnemonic == "CALL" || mnemonic == "MOVFF" || mnemonic == "LFSR";
        return twoWords ? 4 : 2;
    }

    bool pic18_;
    int32_t units_ = 0;
    std::vector<bool> active_;
    std::vector<TLine> lines_;
};

// The core's forms of the few things the variants write differently.
struct TDialect {
    bool Pic18;
    bool Enhanced;
    std::string Call;   // CALL / RCALL
    std::string Jump;   // GOTO / BRA
    std::string Erase;  // name of the erase-size constant
    // The self-write registers by the device's own names: EECON1, EECON2,
    // EEADR(L), EEADRH, EEDATA/EEDATL, EEDATH, or PMCON1, PMADRL ... on
    // enhanced devices without data EEPROM.
    std::string Control;
    std::string Unlock;
    std::string AddrLow;
    std::string AddrHigh;
    std::string DataLow;
    std::string DataHigh;
    // Every register the variant's flash access writes is one of the device's.
    bool RegistersPresent() const;
};

TDialect DialectOfDevice();

// The name the PIC18 variant gives a routine or label, where it differs.
std::string Named(const TDialect& d, const std::string& midRange, const std::string& pic18);

struct TLoaderValues {
    int32_t Address = 0;
    uint16_t EraseSize = 0; // the loader's block: words, PIC18 bytes
    uint16_t WriteSize = 0; // PIC18 bytes; on the enhanced core the write latches in words
    bool EraseFirst = false; // mid-range: the block is erased before it is written
    std::string Entry;
    std::string Led;
    std::string LedDir;
    std::string TxDir;
    TBaudSetting Baud;
    TBaudRegisters WideBaud; // none on the older USART
    bool Eeprom = false; // the EEPROM writer: wanted and the device has a data EEPROM
};

// Mid-range bank changes of the flash routines: 0 bank 0, 1 bank 0 to 2,
// 2 bank 2 to 3, 3 bank 3 to 2.
void Bank(TLoaderText& t, int bank);
// MOVLW value, MOVWF pointer.
void LoadPointer(TLoaderText& t, const std::string& pointer, const std::string& value);

// BLGetChar, BLCharToNibble, BLGetHexByte, BLSendByte.
void WriteSerialRoutines(TLoaderText& t, const TDialect& d);
// BLReadRS232: one HEX line.
void WriteReadLine(TLoaderText& t, const TDialect& d);
// BLLimitCount and BLCopyRAM.
void WriteRamRoutines(TLoaderText& t, const TDialect& d);
// BLWriteSecure, BLReadCurBlock, BLWriteCurBlock and BLWriteEEPROM.
void WriteFlashRoutines(TLoaderText& t, const TDialect& d, const TLoaderValues& v);
// BLSaveUserVector, BLPatchBootVector and BLPatchUserStart.
void WriteVectorRoutines(TLoaderText& t, const TDialect& d);

} // namespace bootcode
