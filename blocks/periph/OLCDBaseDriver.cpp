// The display driver that an LCD module writes into the subroutines: 4-bit
// initialisation, instruction and character output with the output delay,
// cursor positioning, and hexadecimal, decimal and ROM string output.

#include "blocks/periph/OLCDBase.h"

#include "blocks/periph/OLCDText.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"

#include <algorithm>
#include <array>

namespace {

const std::string Zero = "STATUS,ZERO";
const std::string Carry = "STATUS,CARRY";

std::string Tmp(int n) { return "SYS_TMP" + std::to_string(n); }

// The first decade the decimal output converts, by value width.
constexpr const char* FirstDecades[] = {"100", "10000", "10000000", "1000000000"};

class TLCDDriverWriter {
public:
    explicit TLCDDriverWriter(const TOLCDBase& module)
        : m_(module), e_(PortRegisterName(module.EPin).Operand), rs_(PortRegisterName(module.RSPin).Operand),
          port_(PortRegisterName(module.Port).Register)
    {
    }

    void Write()
    {
        GenComment("");
        GenComment("Subroutines for " + m_.Name);
        GenComment("");
        GenEmptyLine();
        GenSetBank(-1);
        if (Core12Bit)
            WriteDecimalEntries();
        WriteInit();
        WriteClear();
        WriteCharacterOutput();
        WriteInstructionOutput();
        WriteNibbleOutput();
        WriteGotoXY();
        WriteHex();
        WriteString();
        WriteDecimal();
    }

private:
    void WriteDecimalEntries()
    {
        for (int bytes = 1; bytes <= 4; ++bytes) {
            Label(DecimalEntry(bytes));
            Goto(FirstDecades[bytes - 1]);
        }
    }

    // Every label of the driver is entered by calls and jumps from code
    // whose bank is not known here.
    void Label(const std::string& suffix)
    {
        GenLabel(Own(suffix));
        GenSetBank(-1);
    }
    std::string Own(const std::string& suffix) const { return m_.Name + "_" + suffix; }
    void Goto(const std::string& suffix) { GenGoto(Own(suffix)); }
    void Call(const std::string& suffix) { GenCall(Own(suffix)); }
    void Section(const std::string& title)
    {
        GenComment("");
        GenComment(title);
        GenComment("");
    }

    void PulseE()
    {
        GenBsf(e_);
        GenDelay(1);
        GenBcf(e_);
    }

    // 256 output delays; SYS_TMP1 is 0 on entry unless it is cleared first.
    void WaitLong(const std::string& suffix, bool clearFirst = false)
    {
        GenComment("wait long");
        if (clearFirst)
            GenClrf(Tmp(1), 0);
        Label(suffix);
        Call("OUT4");
        GenDecfsz(Tmp(1), 0, 1);
        Goto(suffix);
    }

    void WriteInit()
    {
        Label("INIT");
        WritePowerOnWait();

        GenComment("Maybe the worst case. The display is already in 4-Bit mode and waits for the second nibble !!");
        GenComment("So we have to reset it back to the 8-Bit mode - three times");
        GenEmptyLine();
        GenComment("IR-Register");
        GenBcf(rs_);
        GenNop();
        GenMovfW(port_, 0);
        GenAndlw(m_.HighNibble ? 15 : 240, 0);
        GenIorlw(m_.HighNibble ? 48 : 3, 0);
        GenMovwf(port_, 0);
        GenNop();
        GenEmptyLine();

        constexpr std::array<const char*, 3> counts = {"1st", "2nd", "3rd"};
        for (size_t i = 0; i < counts.size(); ++i) {
            GenComment(counts[i]);
            PulseE();
            WaitLong("INIT" + std::to_string(i + 2));
        }
        GenComment("function set 4-bit, this is the last 8-Bit command");
        GenBcf(port_ + (m_.HighNibble ? ",4" : ",0"));
        GenNop();
        PulseE();
        WaitLong("INIT5");

        if (m_.Controller == lcKS0073) {
            Instruction("Function Set 4-Bit, RE-ON = 00100100", 36);
            Instruction("extended Function Set, 4-Lines = 00001001", 9);
            Instruction("Function Set 4-Bit, RE-OFF = 00100000", 32);
        } else {
            Instruction("function set 4-bit,2-lines = 00101000", 40);
        }
        Instruction("display on, cursor off, blink off = 00001100", 12);
        Instruction("entrymode set = 00000110\"", 6);
    }

    // The controller takes its first command 40 ms after the supply reaches
    // 2.7 V at the earliest: runs of 256 output delays, as many as that takes
    // at this clock.
    void WritePowerOnWait()
    {
        GenComment("wait for the display's power-on reset");
        GenClrf(Tmp(1), 0);
        GenMovlw(static_cast<uint32_t>(TOLCDBase::PowerOnWaitRuns(ProjectSettings.OscFrequency, m_.DelayFactor)), 0);
        GenMovwf(Tmp(2), 0);
        Label("INIT1");
        Call("OUT4");
        GenDecfsz(Tmp(1), 0, 1);
        Goto("INIT1");
        GenDecfsz(Tmp(2), 0, 1);
        Goto("INIT1");
    }

    void Instruction(const std::string& comment, uint32_t code)
    {
        GenComment(comment);
        GenMovlw(code, 0);
        Call("OUT");
    }

    void WriteClear()
    {
        GenComment("entrypoint display clear = 00000001");
        Label("CLR");
        GenMovlw(1, 0);
        Call("WRITE_IR");
        WaitLong("INIT6", true);
        Goto("OUT4");
    }

    // A character goes out only while the line has room for it (SYS_TMP12
    // counts the columns left), so a print stops at the line's end as the
    // screen does. A one-line HD44780 display is addressed as two half lines:
    // the character at the middle of the line goes to address 64.
    void WriteCharacterOutput()
    {
        const bool halfLines = HalfLines();
        Section(halfLines ? "LCD Write DDRAM or CGRAM for 1 Line-Displays" : "LCD Write DDRAM or CGRAM");
        Label("WRITE_DDRAM");
        if (halfLines) {
            GenComment("save char");
            GenMovwf(Tmp(13), 0);
        }
        GenComment("no room left on the line");
        GenMovf(Tmp(12), 0, 1);
        GenBtfsc(Zero);
        GenReturn();
        if (halfLines) {
            GenComment("check for middle of the line");
            GenMovlw(static_cast<uint32_t>(m_.Characters - m_.Characters / 2), 0);
            GenSubwf(Tmp(12), 0, 0);
            GenBtfss(Zero);
            Goto("OUTZ1");
            GenComment("switch to second line");
            GenMovlw(64, 0);
            Call("SET_DDRAM");
            Label("OUTZ1");
            GenComment("get saved char");
            GenMovfW(Tmp(13), 0);
        }
        GenDecf(Tmp(12), 0, 1);
        GenBsf(rs_);
        Goto("OUT");
        GenEmptyLine();
    }

    bool HalfLines() const { return m_.Controller == lcHD44780 && m_.Lines == 1; }

    void WriteInstructionOutput()
    {
        Section("LCD Set CGRAM");
        Label("SET_CGRAM");
        GenIorlw(64, 0);
        Goto("WRITE_IR");
        Section("LCD Set DDRAM");
        Label("SET_DDRAM");
        GenIorlw(128, 0);
        Section("LCD Write IR");
        Label("WRITE_IR");
        GenComment("IR-Register");
        GenBcf(rs_);
    }

    // Bits 7..4 first; the port's other bits keep their levels.
    void WriteNibbleOutput()
    {
        GenComment("");
        GenComment("LCD Out Bit-7...4 first");
        GenComment("W-Register contains the byte to be written");
        GenComment("");
        GenEmptyLine();
        Label("OUT");
        GenMovwf(Tmp(1), 0);
        Label("OUT1");
        GenClrf(Tmp(3), 0);
        Label("OUT2");
        if (m_.HighNibble)
            GenMovfW(Tmp(1), 0);
        else
            GenSwapf(Tmp(1), 0);
        Label("OUT3");
        GenAndlw(m_.HighNibble ? 240 : 15, 0);
        GenMovwf(Tmp(2), 0);
        GenMovfW(port_, 0);
        GenAndlw(m_.HighNibble ? 15 : 240, 0);
        GenIorwf(Tmp(2), 0);
        GenMovwf(port_, 0);
        GenNop();
        GenEmptyLine();
        PulseE();
        GenEmptyLine();
        GenBtfsc(Tmp(3) + ",0");
        Goto("OUT4");
        GenBsf(Tmp(3) + ",0");
        if (m_.HighNibble)
            GenSwapf(Tmp(1), 0);
        else
            GenMovfW(Tmp(1), 0);
        Goto("OUT3");

        GenEmptyLine();
        Label("OUT4");
        // DECFSZ from 0 runs 256 passes.
        GenMovlw(static_cast<uint32_t>(TOLCDBase::OutputDelayPasses(ProjectSettings.OscFrequency, m_.DelayFactor)) & 0xFF, 0);
        GenMovwf(Tmp(3), 0);
        Label("OUT5");
        GenDecfsz(Tmp(3), 0, 1);
        Goto("OUT5");
        if (ProjectSettings.Watchdog)
            GenClrwdt();
        GenReturn();
        GenEmptyLine();
    }

    // SYS_TMP12 := the columns left from X on, 0 when (X, Y) lies off the
    // display. Display address of (X, Y): HD44780 X + 64 * Y.0 + characters
    // * Y.1 (one line: X, from the middle on X - middle + 64), KS0073 X + 32 *
    // Y.0 + 64 * Y.1.
    void WriteGotoXY()
    {
        GenComment("");
        GenComment("GOTOXY - Set Cursor Position");
        GenComment("SYS_TMP1  = X");
        GenComment("SYS_TMP2  = Y");
        GenComment("SYS_TMP12 = columns left on the line");
        GenComment("");
        Label("GOTOXY");
        GenMovlw(m_.Characters, 0);
        GenMovwf(Tmp(12), 0);
        GenMovfW(Tmp(1), 0);
        GenSubwf(Tmp(12), 0, 1);
        GenComment("X beyond the line");
        GenBtfss(Carry);
        GenClrf(Tmp(12), 0);
        GenMovlw(m_.Lines, 0);
        GenSubwf(Tmp(2), 0, 0);
        GenComment("Y below the last line");
        GenBtfsc(Carry);
        GenClrf(Tmp(12), 0);
        if (HalfLines()) {
            const auto half = static_cast<uint32_t>(m_.Characters / 2);
            GenComment("second half line");
            GenMovlw(half, 0);
            GenSubwf(Tmp(1), 0, 0);
            GenMovlw(64 - half, 0);
            GenBtfsc(Carry);
            GenAddwf(Tmp(1), 0, 1);
        } else if (m_.Lines > 1) {
            const bool ks0073 = m_.Controller == lcKS0073;
            GenComment("Ypos bit-0");
            GenMovlw(ks0073 ? 32 : 64, 0);
            GenBtfsc(Tmp(2) + ",0");
            GenAddwf(Tmp(1), 0, 1);
            if (m_.Lines > 2) {
                GenMovlw(ks0073 ? 64 : m_.Characters, 0);
                GenComment("Ypos bit-1");
                GenBtfsc(Tmp(2) + ",1");
                GenAddwf(Tmp(1), 0, 1);
            }
        }
        GenMovfW(Tmp(1), 0);
        Goto("SET_DDRAM");
        GenEmptyLine();
    }

    void WriteHex()
    {
        GenComment("");
        GenEmptyLine();
        Label("CONVERTHEX");
        GenComment("only lower nibble");
        GenAndlw(15, 0);
        GenMovwf(Tmp(1), 0);
        GenComment("add asc'0', if greater or equal 10 add asc'7'");
        GenMovlw(10, 0);
        GenSubwf(Tmp(1), 0, 0);
        GenMovlw(55, 0);
        GenBtfss(Carry);
        GenMovlw(48, 0);
        GenAddwf(Tmp(1), 0, 1);
        GenMovfW(Tmp(1), 0);
        Goto("WRITE_DDRAM");
    }

    // The string is a run of RETLW characters ending in 0 at the program
    // address SYS_TMP6:SYS_TMP5 (SYS_TMP7:SYS_TMP6:SYS_TMP5 on PIC18).
    void WriteString()
    {
        Section("Write String");
        GenEmptyLine();
        Label("WRITESTR");
        Call("GETROMCHAR");
        GenComment("last is zero");
        GenAndlw(255, 0);
        GenBtfsc(Zero);
        GenReturn();
        GenEmptyLine();
        Call("WRITE_DDRAM");
        GenComment("next char");
        if (Core16Bit)
            GenIncf(Tmp(5), 0, 1);
        GenIncfsz(Tmp(5), 0, 1);
        Goto("WRITESTR");
        GenComment("next page");
        GenIncf(Tmp(6), 0, 1);
        if (Core16Bit) {
            GenBtfsc(Zero);
            GenIncf(Tmp(7), 0, 1);
        }
        Goto("WRITESTR");
        GenComment("direct jump into the table");
        Label("GETROMCHAR");
        GenJumpIntoTable(Tmp(5), Tmp(6), Tmp(7));
    }

    // The 12-bit core has no ADDLW, and its three-word stand-in cannot stand
    // behind a skip: a digit 0..9 (a blank 0) takes the same value by IORLW.
    static void AddToDigit(uint32_t value)
    {
        if (Core12Bit)
            GenIorlw(value, 0);
        else
            GenAddlw(value, 0);
    }

    void WriteDecimal()
    {
        GenComment("");
        GenEmptyLine();
        Label("WRITE_DEZ");
        GenComment("test zero");
        GenAndlw(255, 0);
        GenBtfss(Zero);
        GenBcf(Tmp(9) + ",0");
        GenBtfss(Tmp(9) + ",0");
        AddToDigit(48);
        GenBtfsc(Tmp(9) + ",0");
        AddToDigit(32);
        Goto("WRITE_DDRAM");

        GenComment("");
        GenEmptyLine();
        Label("CONVERTDEZ");
        GenMovf(Tmp(10), 0, 1);
        GenBtfss(Zero);
        GenDecf(Tmp(10), 0, 1);
        GenClrf(Tmp(11), 0);
        Label("CONVERTDEZ2");
        GenIncf(Tmp(11), 0, 1);
        Subtract32();
        GenBtfsc(Carry);
        Goto("CONVERTDEZ2");
        AddBack32();
        GenDecf(Tmp(11), 0, 0);
        // A digit that is not printed still ends the leading zeros: a fixed
        // length shows the last digits of the number, not blanks for its zeros.
        GenBtfss(Zero);
        GenBcf(Tmp(9) + ",0");
        // The digit: the count is not needed any more, so it holds the copy.
        GenReturnW(Tmp(11));

        GenComment("");
        GenLabel(Own("1000000000"));
        GenSetBank(-1);
        for (uint32_t decade = 1000000000; decade >= 10; decade /= 10) {
            GenEmptyLine();
            for (uint8_t k = 0; k < 4; ++k) {
                GenMovlw(decade, k);
                GenMovwf(Tmp(k + 1), 0);
            }
            GenEmptyLine();
            GenCallForW(Own("CONVERTDEZ"), Tmp(11));
            GenMovf(Tmp(10), 0, 1);
            GenBtfss(Zero);
            Goto(std::to_string(decade / 10));
            Call("WRITE_DEZ");
            Label(std::to_string(decade / 10));
        }
        GenBcf(Tmp(9) + ",0");
        GenMovfW(Tmp(5), 0);
        Goto("WRITE_DEZ");
    }

    // SYS_TMP8..5 -= SYS_TMP4..1; carry clear on a borrow out of the top byte.
    void Subtract32()
    {
        GenMovfW(Tmp(1), 0);
        GenSubwf(Tmp(5), 0, 1);
        for (int k = 1; k < 4; ++k) {
            GenMovfW(Tmp(k + 1), 0);
            GenBtfss(Carry);
            GenIncfsz(Tmp(k + 1), 0, 0);
            GenSubwf(Tmp(k + 5), 0, 1);
        }
    }

    void AddBack32()
    {
        GenMovfW(Tmp(1), 0);
        GenAddwf(Tmp(5), 0, 1);
        for (int k = 1; k < 4; ++k) {
            GenMovfW(Tmp(k + 1), 0);
            GenBtfsc(Carry);
            GenIncfsz(Tmp(k + 1), 0, 0);
            GenAddwf(Tmp(k + 5), 0, 1);
        }
    }

    const TOLCDBase& m_;
    std::string e_, rs_, port_;
};

} // namespace

void TOLCDBase::GenSubroutines()
{
    TOBauteil::GenSubroutines();
    for (const auto& element : ObjList)
        if (auto* text = dynamic_cast<TOLCDText*>(element.get()); text && text->DisplayName == Name) {
            text->Lines = Lines;
            text->Characters = Characters;
        }
    TLCDDriverWriter(*this).Write();
}

std::string DecimalEntry(int bytes)
{
    const std::string decade = FirstDecades[std::clamp(bytes, 1, 4) - 1];
    return Core12Bit ? "DEC" + decade : decade;
}
