// The 12-bit and 14-bit core run agrees with gpsim: random programs of byte,
// bit, skip, literal, indirect, bank, page, call and computed-jump
// instructions, with port writes and reads of given input levels, end with
// the same RAM and the same port pins in both, on devices gpsim models.
// The run then stands in for gpsim on the devices gpsim lacks. The fault
// cases, where the run must stop rather than guess, cover the PIC18 core too.

#include "CoreRunPair.h"
#include "SourceProject.h"

#include "model/PicDevice.h"
#include "model/Utils.h"
#include "support/PicCoreRun.h"
#include "support/PicSim.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

// Forty programs per device, each checked on at least three cells, give the floor of 120 compared
// bytes in the final expectation.
constexpr int ProgramsPerDevice = 40;
// Calls to Operation in a program's body; one call can emit several instructions or, for a far
// jump, code on another page.
constexpr int BodyOperations = 70;

struct TCoreRow {
    const char* Device;
    const char* Port;      // the port register the program writes and reads
    uint8_t PinMask;       // its pins that are plain digital I/O after reset
    bool StartsAtZero = false; // gpsim's p16c54 starts at 0, not at the reset vector
};

const TCoreRow coreRows[] = {
    {"PIC12F508", "GPIO", 0x37},  {"PIC12F509", "GPIO", 0x37},  {"PIC12F510", "GPIO", 0x30},
    {"PIC16F505", "PORTC", 0x1F}, {"PIC16C54", "PORTB", 0xFF, true}, {"PIC16F84", "PORTB", 0xFF},
    {"PIC16F628A", "PORTB", 0xFF}, {"PIC16F877A", "PORTD", 0xFF}, {"PIC16F887", "PORTD", 0xFF},
    {"PIC16C72", "PORTB", 0xFF},  {"PIC16F1823", "PORTC", 0x3F}, {"PIC16F1788", "PORTB", 0xFF},
};

std::string Hex(uint32_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// A RAM byte the program touches; bit b of Banks is set when the byte is reached directly while
// bank b is selected.
struct TCell {
    uint32_t Address;
    uint32_t Banks; // banks it is reached from
};

// A random program for the loaded device, written as gpasm source.
class TRandomProgram {
public:
    // Takes up to three free RAM bytes from each of the first banks, bank 0 first, so End's use of
    // cells_[0..2] as bank-0 bytes rests on this order; on the 12-bit core bank 1 is scanned from
    // 32 to 63.
    TRandomProgram(std::mt19937& rng, const TCoreRow& row) : rng_(rng), row_(row)
    {
        twelve_ = Core12Bit;
        enhanced_ = Core14BitEnh;
        bankSize_ = twelve_ ? 32 : 128;
        // At most four banks, because SelectBank drives only two bank bits on the cores without
        // MOVLB.
        banks_ = std::min<uint32_t>(PicDevice.RamBanks, 4);
        for (uint32_t bank = 0; bank < banks_; ++bank) {
            int taken = 0;
            for (uint32_t a = bank * bankSize_; a < (bank + 1) * bankSize_ && taken < 3; ++a)
                if (RamMap[a].Range >= 1 && RamMap[a].Free) {
                    cells_.push_back({a, Banks(RamMap[a].BankMask)});
                    ++taken;
                }
        }
    }

    // Builds the whole text in one call: text_ only grows and End fills the pins, so Source is
    // called once per program and Pins is read after it.
    std::string Source()
    {
        text_ << "\tLIST P=" << PicDevice.Name.substr(3) << "\n\tINCLUDE \"" << PicDevice.IncludeFile << "\"\n";
        text_ << "\tERRORLEVEL -302\n\tORG 0\n\tGOTO RUN_START\n";
        // The table sits at address 1, so PCL plus a W from 0 to 3 lands on one of the RETLW
        // entries at 2 to 5.
        text_ << "RUN_TABLE\n\tADDWF PCL,F\n";
        for (int k = 0; k < 4; ++k)
            text_ << "\tRETLW " << Hex(Byte()) << "\n";
        text_ << "RUN_SUB\n";
        for (int k = 0; k < 3; ++k)
            LiteralOp();
        // The 12-bit core has only RETLW, so RETURN is drawn just on the other cores.
        text_ << (twelve_ || Chance(2) ? "\tRETLW " + Hex(Byte()) + "\n" : "\tRETURN\n");
        text_ << "RUN_START\n\tCLRF STATUS\n"; // known flags
        if (twelve_) {
            text_ << "\tMOVLW 0xC0\n\tOPTION\n\tCLRF FSR\n"; // timer 0 off its pin; bank 0
        }
        // Every cell gets a random start value, so both runs begin from the same known RAM;
        // SelectBankOf emits bank bits only when the current bank cannot reach the cell.
        for (const TCell& cell : cells_) {
            SelectBankOf(cell);
            text_ << "\tMOVLW " << Hex(Byte()) << "\n\tMOVWF " << Operand(cell) << "\n";
        }
        // W starts known too, so no operation reads an undefined working register.
        text_ << "\tMOVLW " << Hex(Byte()) << "\n";
        for (int k = 0; k < BodyOperations; ++k)
            Operation();
        End();
        // The far-page code goes after the RUN_END loop, since its first piece starts with the ORG
        // of the next page.
        text_ << far_.str();
        // On a 12-bit part without a calibration word the last word, where execution begins after
        // reset, is free, and a GOTO RUN_START there sends the reset into the program.
        if (twelve_ && !PicDevice.HasOscCal)
            text_ << "\tORG " << Hex(PicDevice.ProgramSize - 1) << "\n\tGOTO RUN_START\n";
        text_ << "\tEND\n";
        return text_.str();
    }

    const std::vector<TPinLevel>& Pins() const { return pins_; }
    // Addresses in allocation order, so cells_[0], [1] and [2] end up holding W, the flags and the
    // port.
    std::vector<uint32_t> Cells() const
    {
        std::vector<uint32_t> addresses;
        for (const TCell& cell : cells_)
            addresses.push_back(cell.Address);
        return addresses;
    }

private:
    // The banks a RAM-map value reaches: a mask, or on the enhanced core a
    // bank number (64: every bank).
    uint32_t Banks(int32_t value) const
    {
        // Off the enhanced core the value is already a mask; on it, bank 2 gives 0b100 and 64
        // gives all bits.
        if (!enhanced_)
            return static_cast<uint32_t>(value);
        return value == 64 ? 0xFFFFFFFFu : 1u << value;
    }

    // Chance(n) is true one time in n and Pick(n) draws 0 to n-1; both draw from the shared
    // engine, so changing the order or number of draws changes every later program of the device.
    bool Chance(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_) == 0; }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    uint32_t Byte() { return static_cast<uint32_t>(Pick(256)); }

    // Direct addressing carries only the offset in the bank: on the 12-bit core 0x30 becomes 0x10,
    // used with bank 1 selected.
    std::string Operand(const TCell& cell) const { return Hex(cell.Address % bankSize_); }

    const TCell& Reachable()
    {
        std::vector<const TCell*> here;
        for (const TCell& cell : cells_)
            if ((cell.Banks >> bank_) & 1)
                here.push_back(&cell);
        if (here.empty())
            return cells_.front(); // the caller selected its bank: every device has bank-0 RAM
        return *here[static_cast<size_t>(Pick(static_cast<int>(here.size())))];
    }

    bool AnyReachable() const
    {
        for (const TCell& cell : cells_)
            if ((cell.Banks >> bank_) & 1)
                return true;
        return false;
    }

    // Emits the bank select and records it in bank_, which Reachable and SelectBankOf read: MOVLB
    // on the enhanced core, otherwise one set or cleared bit per bank bit, two for four banks, one
    // for two, none for one, with FSR bits 5 and 6 on the 12-bit core.
    void SelectBank(uint32_t bank)
    {
        if (enhanced_) {
            text_ << "\tMOVLB " << bank << "\n";
            bank_ = bank;
            return;
        }
        const char* bits[] = {twelve_ ? "FSR,5" : "STATUS,RP0", twelve_ ? "FSR,6" : "STATUS,RP1"};
        for (uint32_t bit = 0; (1u << bit) < banks_; ++bit)
            text_ << ((bank >> bit) & 1 ? "\tBSF " : "\tBCF ") << bits[bit] << "\n";
        bank_ = bank;
    }

    void SelectBankOf(const TCell& cell)
    {
        // Switches only when the current bank cannot reach the cell, to the bank the address lies
        // in (Address / bankSize_).
        if (!((cell.Banks >> bank_) & 1))
            SelectBank(cell.Address / bankSize_);
    }

    void LiteralOp()
    {
        static const char* const twelveOps[] = {"MOVLW", "IORLW", "ANDLW", "XORLW"};
        static const char* const fourteenOps[] = {"MOVLW", "IORLW", "ANDLW", "XORLW", "ADDLW", "SUBLW"};
        // ADDLW and SUBLW are drawn only on 14-bit cores; the 12-bit list holds the first four.
        text_ << "\t" << (twelve_ ? twelveOps[Pick(4)] : fourteenOps[Pick(6)]) << " " << Hex(Byte()) << "\n";
    }

    // One word, no bank change: what may follow a skip.
    void SimpleOp()
    {
        // Falls back to a literal when no cell is reachable in the current bank, and takes one a
        // quarter of the time anyway.
        if (!AnyReachable() || Chance(4)) {
            LiteralOp();
            return;
        }
        static const char* const byteOps[] = {"ADDWF", "SUBWF", "ANDWF", "IORWF", "XORWF", "MOVF",
                                              "COMF",  "INCF",  "DECF",  "RRF",   "RLF",   "SWAPF"};
        const TCell& cell = Reachable();
        // Cases 0 to 3 each come one time in six; the other two in six pick one of the twelve byte
        // operations, to F or to W.
        switch (Pick(6)) {
        case 0: text_ << "\tMOVWF " << Operand(cell) << "\n"; break;
        case 1: text_ << "\tCLRF " << Operand(cell) << "\n"; break;
        case 2: text_ << (Chance(2) ? "\tBSF " : "\tBCF ") << Operand(cell) << "," << Pick(8) << "\n"; break;
        case 3: text_ << "\tCLRW\n"; break;
        default: text_ << "\t" << byteOps[Pick(12)] << " " << Operand(cell) << (Chance(2) ? ",F" : ",W") << "\n";
        }
    }

    void Operation()
    {
        // Cases 0 to 6 come once each in thirteen, and the six remaining values all fall to
        // SimpleOp.
        switch (Pick(13)) {
        case 0:
            if (AnyReachable()) {
                const TCell& cell = Reachable();
                static const char* const skips[] = {"BTFSS", "BTFSC"};
                if (Chance(2))
                    text_ << "\t" << skips[Pick(2)] << " " << Operand(cell) << "," << Pick(8) << "\n";
                else
                    text_ << (Chance(2) ? "\tINCFSZ " : "\tDECFSZ ") << Operand(cell) << (Chance(2) ? ",F" : ",W") << "\n";
            } else {
                // With no cell in reach, the skip tests the zero flag instead.
                text_ << "\tBTFSS STATUS,Z\n";
            }
            // What follows a skip is a single word that keeps the bank, so bank_ stays right
            // whether or not it is skipped.
            SimpleOp();
            return;
        case 1: SelectBank(static_cast<uint32_t>(Pick(static_cast<int>(banks_)))); return;
        case 6: // a flag decides: carry, digit carry or zero
            text_ << (Chance(2) ? "\tBTFSS STATUS," : "\tBTFSC STATUS,") << Pick(3) << "\n";
            SimpleOp();
            return;
        case 2: Indirect(); return;
        case 3: text_ << "\tCALL RUN_SUB\n"; return;
        // A W from 0 to 3 keeps the computed jump inside the four table entries.
        case 4: text_ << "\tMOVLW " << Pick(4) << "\n\tCALL RUN_TABLE\n"; return;
        case 5: FarJump(); return;
        default: SimpleOp();
        }
    }

    void Indirect()
    {
        // Any cell is a target, not just the reachable ones, since the file select register gives
        // the address without the bank bits.
        const TCell& cell = cells_[static_cast<size_t>(Pick(static_cast<int>(cells_.size())))];
        if (enhanced_) {
            // The enhanced core takes the full address in FSR0H:FSR0L; some of its operations are
            // the post-increment and post-decrement forms that move FSR0 after use.
            text_ << "\tMOVLW " << Hex(cell.Address & 0xFF) << "\n\tMOVWF FSR0L\n\tMOVLW " << Hex(cell.Address >> 8)
                  << "\n\tMOVWF FSR0H\n";
            static const char* const ops[] = {"INCF INDF0,F", "MOVF INDF0,W", "ADDWF INDF0,F", "MOVIW 0[FSR0]",
                                              "MOVWI 0[FSR0]", "MOVIW FSR0++", "MOVWI FSR0--", "LSLF INDF0,F",
                                              "ASRF INDF0,W", "ADDWFC INDF0,F", "SUBWFB INDF0,W"};
            text_ << "\t" << ops[Pick(11)] << "\n";
            return;
        }
        text_ << "\tMOVLW " << Hex(cell.Address & 0xFF) << "\n\tMOVWF FSR\n";
        // On parts with more than two banks IRP chooses banks 2 and 3, that is addresses from
        // 0x100.
        if (!twelve_ && PicDevice.RamBanks > 2)
            text_ << (cell.Address >= 0x100 ? "\tBSF STATUS,IRP\n" : "\tBCF STATUS,IRP\n");
        // On the 12-bit core FSR's bits 5 and 6 are the bank bits, so loading FSR moves the bank:
        // 0x50 gives (0x50 >> 5) & 3 = 2 with four banks.
        if (twelve_)
            bank_ = (cell.Address >> 5) & (banks_ - 1);
        static const char* const ops[] = {"INCF INDF,F", "DECF INDF,W", "MOVF INDF,W", "ADDWF INDF,F", "COMF INDF,F",
                                          "CLRF INDF", "MOVWF INDF", "SWAPF INDF,F"};
        text_ << "\t" << ops[Pick(8)] << "\n";
    }

    // A jump to code on the next page and back.
    void FarJump()
    {
        // A one-page device gets no far jump.
        if (PicDevice.RomPages < 2)
            return;
        const std::string n = std::to_string(++farJumps_);
        // STATUS,PA0 selects the page at 0x200 on the 12-bit core, and PCLATH bit 3 selects the
        // page at 0x800 on the others.
        const char* bit = twelve_ ? "STATUS,PA0" : "PCLATH,3";
        text_ << "\tBSF " << bit << "\n\tGOTO RUN_FAR" << n << "\n";
        std::ostringstream inline_;
        // The far piece is written into the emptied text_ stream and then moved to far_; only the
        // first piece carries the ORG, and later ones follow it on the same page.
        std::swap(inline_, text_);
        if (farJumps_ == 1)
            text_ << "\tORG " << Hex(twelve_ ? 0x200 : 0x800) << "\n";
        text_ << "RUN_FAR" << n << "\n";
        for (int k = 0; k < 3; ++k)
            SimpleOp();
        // The page bit is cleared before the GOTO back, so RUN_BACK is reached on page 0.
        text_ << "\tBCF " << bit << "\n\tGOTO RUN_BACK" << n << "\n";
        far_ << text_.str();
        // Restores the main text, which continues at RUN_BACK after the jump.
        std::swap(inline_, text_);
        text_ << "RUN_BACK" << n << "\n";
    }

    // W, the flags and the port into bank-0 cells.
    void End()
    {
        SelectBank(0);
        const TCell& wCell = cells_[0];
        const TCell& flagCell = cells_[1];
        const TCell& portCell = cells_[2];
        // W goes to cells_[0], and the low three STATUS bits (carry, digit carry and zero) go to
        // cells_[1].
        text_ << "\tMOVWF " << Operand(wCell) << "\n\tMOVF STATUS,W\n\tANDLW 0x07\n\tMOVWF " << Operand(flagCell) << "\n";
        // A random subset of the digital pins becomes outputs, and every other pin in PinMask is
        // an input held at a random level: with mask 0x37 and outputs 0x05, pins 1, 4 and 5 are
        // inputs.
        const auto outputs = static_cast<uint8_t>(Byte() & row_.PinMask);
        for (int bit = 0; bit < 8; ++bit)
            if ((row_.PinMask >> bit) & 1 && !((outputs >> bit) & 1))
                pins_.push_back({LowerCase(row_.Port) + std::to_string(bit), Chance(2)});
        std::string port = row_.Port;
        // TRIS bits are 1 for inputs, so the value is the complement: outputs 0x05 give 0xfa.
        text_ << "\tMOVLW " << Hex(static_cast<uint8_t>(~outputs)) << "\n";
        if (twelve_) {
            int address = 0, mask = 0;
            FindRegister(port, address, mask);
            // The 12-bit TRIS instruction takes the port's register address, looked up by name.
            text_ << "\tTRIS " << address << "\n";
        } else {
            // GPIO's direction register is TRISIO; PORTD gives TRISD.
            const std::string tris = port == "GPIO" ? "TRISIO" : "TRIS" + port.substr(4);
            text_ << (enhanced_ ? "\tMOVLB 1\n" : "\tBSF STATUS,RP0\n") << "\tMOVWF " << tris << "\n";
            int address = 0, mask = 0;
            // On the enhanced core an ANSEL register for the port, where the device has one, is
            // cleared in its own bank (address / 128) so the pins read as digital.
            if (enhanced_ && FindRegister("ANSEL" + port.substr(4), address, mask))
                text_ << "\tMOVLB " << address / 128 << "\n\tCLRF ANSEL" << port.substr(4) << "\n";
            text_ << (enhanced_ ? "\tMOVLB 0\n" : "\tBCF STATUS,RP0\n");
        }
        // Writes a random value to the port and reads it back after a NOP; the read is masked to
        // the digital pins before it is stored.
        text_ << "\tMOVLW " << Hex(Byte()) << "\n\tMOVWF " << port << "\n\tNOP\n\tMOVF " << port << ",W\n";
        text_ << "\tANDLW " << Hex(row_.PinMask) << "\n\tMOVWF " << Operand(portCell) << "\n";
        // The stop address for both runs; the loop keeps the program counter there.
        text_ << "RUN_END\n\tGOTO RUN_END\n";
    }

    // The test's engine, held by reference: each program continues the device's sequence.
    std::mt19937& rng_;
    const TCoreRow& row_;
    std::ostringstream text_;
    std::ostringstream far_;
    std::vector<TCell> cells_;
    std::vector<TPinLevel> pins_;
    bool twelve_ = false;
    bool enhanced_ = false;
    uint32_t bankSize_ = 128;
    uint32_t banks_ = 1;
    uint32_t bank_ = 0;
    // Numbers the RUN_FAR and RUN_BACK labels; the first far jump also emits the page ORG.
    int farJumps_ = 0;
};

class CoreRun : public ::testing::TestWithParam<TCoreRow> {};

TEST_P(CoreRun, EndsWithTheRamAndPinsGpsimEndsWith)
{
    const TCoreRow& row = GetParam();
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded()) << row.Device;
    // Seeded from the device name, so each device's programs repeat across runs of the same build.
    std::mt19937 rng(std::hash<std::string>{}(row.Device));
    int compared = 0;
    for (int n = 0; n < ProgramsPerDevice; ++n) {
        TRandomProgram program(rng, row);
        const std::string source = program.Source();
        const TRunPair pair = RunInGpsimAndCore(source, program.Pins(), program.Cells(), row.Port,
                                                row.StartsAtZero ? std::optional<uint32_t>(0) : std::nullopt);
        ASSERT_EQ(pair.Failure, "") << source;
        const TCoreRun& run = pair.Core;
        const TSimResult& gpsim = pair.Gpsim;
        // Both runs must take the same number of cycles to reach RUN_END.
        EXPECT_EQ(run.Cycles, gpsim.Cycles) << row.Device << " program " << n;
        for (uint32_t address : program.Cells()) {
            const auto known = run.Ram.find(address);
            // Bytes the core run leaves out of Ram are not compared.
            if (known == run.Ram.end())
                continue;
            ++compared;
            EXPECT_EQ(Hex(known->second), Hex(gpsim.Ram.at(address)))
                << row.Device << " program " << n << " byte " << Hex(address) << "\n" << source;
        }
        const std::string port = LowerCase(row.Port);
        // Only pins in the mask whose level the core run knows are compared.
        const uint8_t known = run.KnownPortBits.at(port) & row.PinMask;
        EXPECT_EQ(Hex(run.Ports.at(port) & known), Hex(gpsim.Ports.at(port) & known)) << row.Device << " program " << n;
    }
    EXPECT_GE(compared, ProgramsPerDevice * 3); // W, flags and port at least
}

INSTANTIATE_TEST_SUITE_P(Device, CoreRun, ::testing::ValuesIn(coreRows),
                         [](const auto& info) { return std::string(info.param.Device); });

} // namespace

namespace {

// One fault case: a short body run on the core run alone, without gpsim.
struct TFaultCase {
    const char* Device;
    std::string Body;  // from address 0; falls into RUN_END
    const char* Fault; // part of the fault, empty when the run reaches RUN_END
};

// Calls nested depth deep, each returning.
std::string NestedCalls(int depth)
{
    // CALL takes the first stack level and each RCALL one more, so depth d uses d levels: 31
    // levels return on the PIC18F452 and 32 overflow, as the cases below expect.
    std::string body = "\tCALL S1\n\tBRA RUN_END\n";
    for (int k = 1; k < depth; ++k)
        body += "S" + std::to_string(k) + "\tRCALL S" + std::to_string(k + 1) + "\n\tRETURN\n";
    return body + "S" + std::to_string(depth) + "\tRETURN\n";
}

// A read of RA0 as an output driving 0: known only where the pin is digital.
const std::string ReadRa0 = "\tCLRF LATA,A\n\tCLRF TRISA,A\n\tBTFSC PORTA,0,A\n\tNOP\n";

// What the run does not model, or cannot know, ends it with a fault.
const TFaultCase faultCases[] = {
    {"PIC12F509", "\tCALL S1\n\tGOTO RUN_END\nS1\tCALL S2\n\tRETLW 0\nS2\tRETLW 0\n", ""},
    {"PIC12F509", "\tCALL S1\n\tGOTO RUN_END\nS1\tCALL S2\n\tRETLW 0\nS2\tCALL S3\n\tRETLW 0\nS3\tRETLW 0\n",
     "stack overflow"},
    {"PIC16F887", "\tCALL S1\n\tGOTO RUN_END\nS1\tCALL S2\nS2\tCALL S3\nS3\tCALL S4\nS4\tCALL S5\nS5\tCALL S6\n"
                  "S6\tCALL S7\nS7\tCALL S8\nS8\tCALL S9\nS9\tRETURN\n",
     "stack overflow"},
    {"PIC16F1823", "\tCALL S1\n\tGOTO RUN_END\nS1\tCALL S2\nS2\tCALL S3\nS3\tCALL S4\nS4\tCALL S5\nS5\tCALL S6\n"
                   "S6\tCALL S7\nS7\tCALL S8\nS8\tCALL S9\nS9\tRETURN\n",
     ""},
    {"PIC12F509", "\tBTFSS 0x10,0\n", "unknown bank bits"},
    {"PIC12F509", "\tCLRF FSR\n\tBTFSS 0x10,0\n\tNOP\n", "not known"},
    {"PIC12F509", "\tCLRF FSR\n\tMOVF 0x10,W\n\tMOVWF PCL\n", "unknown address"},
    {"PIC16F887", "\tSLEEP\n", "not one the core run knows"},
    {"PIC16F887", "\tBSF INTCON,GIE\n", "interrupts"},
    {"PIC16F887", "\tBSF STATUS,RP0\n\tBSF STATUS,RP1\n\tCLRF 0x70\n\tCLRF 0x0F\n", "0x18f, which the device lacks"},
    {"PIC12F509", "\tMOVLW 0x3F\n\tMOVWF FSR\n\tCLRF INDF\n\tBTFSC 0x3F,0\n\tNOP\n", ""},
    // The PIC18 core.
    {"PIC18F452", NestedCalls(31), ""},
    {"PIC18F452", NestedCalls(32), "stack overflow"},
    {"PIC18F452", "\tMOVFF 0x20,BSR\n\tMOVF 0x10,W,BANKED\n", "unknown BSR"},
    {"PIC18F452", "\tMOVF INDF0,W\n", "unknown FSR0"},
    {"PIC18F452", "\tLFSR 0,0x10\n\tMOVFF 0x11,WREG\n\tMOVF PLUSW0,W\n", "unknown W"},
    {"PIC18F452", "\tBTFSC 0x10,0,A\n\tNOP\n", "not known"},
    {"PIC18F452", "\tMOVF 0x10,W,A\n\tMOVWF PCL,A\n", "unknown address"},
    {"PIC18F452", "\tBSF INTCON,GIE,A\n", "interrupts"},
    {"PIC18F452", "\tSLEEP\n", "not one the core run models"},
    {"PIC18F452", "\tTBLWT*\n", "not one the core run models"},
    {"PIC18F452", "\tMOVF TOSL,W,A\n", "return stack's registers"},
    {"PIC18F452", "\tBSF ADCON0,GO,A\n", "A/D conversion"},
    // Analog selects: ADCON1's PCFG table (0110 all digital, 0000 all analog).
    {"PIC18F452", "\tMOVLW 0x06\n\tMOVWF ADCON1,A\n" + ReadRa0, ""},
    {"PIC18F452", "\tCLRF ADCON1,A\n" + ReadRa0, "tests bit 0 of PORTA"},
    {"PIC18F4520", ReadRa0, "tests bit 0 of PORTA"},
    {"PIC18F4520", "\tMOVLW 0x0F\n\tMOVWF ADCON1,A\n" + ReadRa0, ""},
    {"PIC18F26K22", "\tMOVLB 0xF\n\tCLRF ANSELA,BANKED\n" + ReadRa0, ""},
    {"PIC18F26K22", ReadRa0, "tests bit 0 of PORTA"},
    // ANCON0 behind ADSHR: written with ADSHR clear, the write lands on ADCON1.
    {"PIC18F87J11", "\tSETF ANCON0,A\n" + ReadRa0, "tests bit 0 of PORTA"},
    {"PIC18F87J11", "\tBSF WDTCON,ADSHR,A\n\tSETF ANCON0,A\n\tBCF WDTCON,ADSHR,A\n" + ReadRa0, ""},
    {"PIC18F87J11", "\tMOVFF 0x10,WDTCON\n\tSETF ANCON0,A\n", "unknown ADSHR"},
};

class CoreRunFault : public ::testing::TestWithParam<TFaultCase> {};

// Each body is assembled from address 0 with RUN_END appended and run from 0 on the core run
// alone; a named fault must appear in the run's fault text and stop it short, otherwise the run
// must reach RUN_END with no fault.
TEST_P(CoreRunFault, EndsTheRunWhereItCannotKnow)
{
    const TFaultCase& c = GetParam();
    TSourceProject project(c.Device);
    ASSERT_TRUE(project.Loaded());
    TPicSim sim;
    const std::string source = std::string("\tLIST P=") + (c.Device + 3) + "\n\tINCLUDE \"" + PicDevice.IncludeFile +
                               "\"\n\tERRORLEVEL -302\n\tORG 0\n" + c.Body + "RUN_END\n\tGOTO RUN_END\n\tEND\n";
    const TAssembly assembly = sim.Assemble(source);
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;
    TCoreRunRequest request;
    request.Start = 0;
    request.StopAddress = static_cast<uint32_t>(assembly.Symbols.at("RUN_END"));
    const TCoreRun run = RunCore(assembly, request);
    // Fault is a C string; an empty one marks a case that must run through.
    if (*c.Fault) {
        EXPECT_NE(run.Fault.find(c.Fault), std::string::npos) << run.Fault;
        EXPECT_FALSE(run.ReachedStop);
    } else {
        EXPECT_TRUE(run.Fault.empty() && run.ReachedStop) << run.Fault;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreRunFault, ::testing::ValuesIn(faultCases));

} // namespace
