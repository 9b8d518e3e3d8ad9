// The PIC18 core run agrees with gpsim: random programs of byte, bit, skip,
// compare, branch, literal and multiply instructions on access-bank and
// banked RAM, MOVFF, LFSR with INDF/POSTINC/POSTDEC/PREINC/PLUSW, table
// reads, computed jumps, calls (CALL, RCALL, CALL FAST), and a port read
// after a random analog select, end with the same RAM, the same flags, the
// same cycle count and the same known port pins in both, on PIC18 devices
// gpsim models. The run then stands in for gpsim on the PIC18 devices gpsim
// lacks. A failure names the device and the program's number, and prints it.

#include "CoreRunPair.h"
#include "SourceProject.h"

#include "model/PicDevice.h"
#include "model/Utils.h"
#include "support/KnownBits.h"
#include "support/PicCoreRun.h"
#include "support/PicSim.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <sstream>

namespace {

constexpr int ProgramsPerDevice = 30;
constexpr int BodyOperations = 70;
// gpsim sets OV on some additions where the chip does not (0x05 + 0xFE): OV
// is left out of the comparison, and no program branches on it.
constexpr uint8_t FlagsButOverflow = 0x17;

struct TPic18Row {
    const char* Device;
    const char* Port;    // the port the program writes and reads
    uint8_t PinMask;     // its pins that are I/O under the default configuration
    const char* Analog;  // analog-select registers given a random value before the read
    uint8_t AnalogMask;  // the bits of them the program may set
    uint8_t AnalogPins;  // the port's pins those registers can make analog
};

// Every way a PIC18 header selects analog pins: ADCON1's PCFG field in both
// tables, PCFG bits of one channel each, ANSEL/ANSELH by channel and
// ANSELx by pin.
const TPic18Row pic18Rows[] = {
    {"PIC18F452", "PORTA", 0x2F, "ADCON1", 0x0F, 0x2F},
    {"PIC18F4520", "PORTA", 0x2F, "ADCON1", 0x0F, 0x2F},
    {"PIC18F2455", "PORTB", 0x1F, "ADCON1", 0x0F, 0x1F},
    {"PIC18F1220", "PORTB", 0xDF, "ADCON1", 0x7F, 0x13},
    {"PIC18F14K22", "PORTC", 0xFF, "ANSEL ANSELH", 0xFF, 0xCF},
    {"PIC18F26K22", "PORTB", 0xDF, "ANSELB", 0x3F, 0x1F},
    {"PIC18F4620", "PORTD", 0xFF, "", 0, 0},
    {"PIC18F6520", "PORTF", 0x7F, "ADCON1", 0x0F, 0x7F},
};

// A random program for the loaded PIC18 device, as gpasm source.
class TRandomPic18Program {
public:
    TRandomPic18Program(std::mt19937& rng, const TPic18Row& row) : rng_(rng), row_(row)
    {
        // Three bytes of the access bank, three each in banks 1 and 2, or in
        // bank 0 outside the access bank where the device has less RAM.
        for (uint32_t a : {0x10u, 0x11u, 0x12u})
            cells_.push_back(a);
        for (uint32_t bank : {1u, 2u}) {
            const uint32_t base = RamMap[bank * 0x100 + 0x30].BankMask == -1 ? 0x90 + 0x10 * bank : bank * 0x100 + 0x30;
            for (uint32_t k = 0; k < 3; ++k)
                cells_.push_back(base + k);
        }
    }

    std::string Source()
    {
        text_ << "\tLIST P=" << PicDevice.Name.substr(3) << "\n\tINCLUDE \"" << PicDevice.IncludeFile << "\"\n";
        text_ << "\tORG 0\n\tGOTO RUN_START\n\tORG 0x40\n";
        text_ << "RUN_TABLE\n\tADDWF PCL,F\n";
        for (int k = 0; k < 4; ++k)
            text_ << "\tRETLW " << Hex(Byte()) << "\n";
        text_ << "RUN_SUB\n";
        for (int k = 0; k < 3; ++k)
            LiteralOp();
        text_ << (Chance(2) ? "\tRETLW " + Hex(Byte()) + "\n" : "\tRETURN\n");
        text_ << "RUN_FAST\n\tMOVLW " << Hex(Byte()) << "\n\tMOVLB 2\n\tRETURN FAST\n";
        text_ << "RUN_DATA\n\tDB " << Hex(Byte()) << ", " << Hex(Byte()) << ", " << Hex(Byte()) << ", "
              << Hex(Byte()) << "\n";
        text_ << "RUN_START\n\tCLRF STATUS,A\n\tMOVLB 0\n";
        for (uint32_t cell : cells_) {
            text_ << "\tMOVLW " << Hex(Byte()) << "\n";
            Select(cell);
            text_ << "\tMOVWF " << Operand(cell) << "\n";
        }
        text_ << "\tMOVLW " << Hex(Byte()) << "\n";
        for (int k = 0; k < BodyOperations; ++k)
            Operation();
        End();
        text_ << "\tEND\n";
        return text_.str();
    }

    const std::vector<TPinLevel>& Pins() const { return pins_; }
    const std::vector<uint32_t>& Cells() const { return cells_; }
    uint32_t FlagCell() const { return cells_[1]; }
    uint32_t PortCell() const { return cells_[2]; }
    uint64_t TableReads() const { return tableReads_; }

private:
    static std::string Hex(uint32_t value) { return HexLiteral(value); }
    bool Chance(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_) == 0; }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    uint32_t Byte() { return static_cast<uint32_t>(Pick(256)); }
    uint32_t AnyCell() { return cells_[static_cast<size_t>(Pick(static_cast<int>(cells_.size())))]; }

    static bool InAccessBank(uint32_t cell) { return cell < 0x60; }
    static std::string AccessBit(uint32_t cell) { return InAccessBank(cell) ? ",A" : ",BANKED"; }

    // The cell with its access bit: the access bank, or BSR's bank.
    static std::string Operand(uint32_t cell) { return Hex(cell & 0xFF) + AccessBit(cell); }

    // Makes a banked cell reachable (bank_ is BSR, known after RUN_START).
    void Select(uint32_t cell)
    {
        if (!InAccessBank(cell) && cell >> 8 != bank_) {
            bank_ = cell >> 8;
            text_ << "\tMOVLB " << bank_ << "\n";
        }
    }

    void LiteralOp()
    {
        static const char* const ops[] = {"MOVLW", "IORLW", "ANDLW", "XORLW", "SUBLW", "MULLW", "ADDLW"};
        text_ << "\t" << ops[Pick(7)] << " " << Hex(Byte()) << "\n";
    }

    // One instruction that neither changes BSR nor jumps: what may follow a
    // skip or a branch (its cell's bank is selected before the skip).
    void SimpleOp(uint32_t cell)
    {
        static const char* const toW[] = {"ADDWF",  "ADDWFC", "SUBWF", "SUBWFB", "SUBFWB", "ANDWF",
                                          "IORWF",  "XORWF",  "MOVF",  "COMF",   "INCF",   "DECF",
                                          "RRCF",   "RLCF",   "RRNCF", "RLNCF",  "SWAPF"};
        static const char* const alone[] = {"MOVWF", "CLRF", "SETF", "NEGF", "MULWF"};
        switch (Pick(6)) {
        case 0: LiteralOp(); return;
        case 1: text_ << "\t" << alone[Pick(5)] << " " << Operand(cell) << "\n"; return;
        case 2: text_ << "\t" << (Chance(2) ? "BSF" : Chance(2) ? "BCF" : "BTG") << " " << Hex(cell & 0xFF) << ","
                      << Pick(8) << AccessBit(cell) << "\n";
            return;
        default: {
            text_ << "\t" << toW[Pick(17)] << " " << Hex(cell & 0xFF) << (Chance(2) ? ",F" : ",W") << AccessBit(cell)
                  << "\n";
        }
        }
    }

    void Operation()
    {
        const uint32_t cell = AnyCell();
        Select(cell);
        switch (Pick(14)) {
        case 0: { // a skip on a bit, a compare or a count
            static const char* const skips[] = {"CPFSEQ", "CPFSGT", "CPFSLT", "TSTFSZ"};
            static const char* const counts[] = {"INCFSZ", "DECFSZ", "INFSNZ", "DCFSNZ"};
            switch (Pick(3)) {
            case 0: text_ << "\t" << (Chance(2) ? "BTFSS " : "BTFSC ") << Hex(cell & 0xFF) << "," << Pick(8)
                          << AccessBit(cell) << "\n"; break;
            case 1: text_ << "\t" << skips[Pick(4)] << " " << Operand(cell) << "\n"; break;
            default:
                text_ << "\t" << counts[Pick(4)] << " " << Hex(cell & 0xFF) << (Chance(2) ? ",F" : ",W")
                      << AccessBit(cell) << "\n";
            }
            if (Chance(4)) // a two-word instruction skipped
                text_ << "\tMOVFF " << Hex(AnyCell()) << "," << Hex(AnyCell()) << "\n";
            else
                SimpleOp(cell);
            return;
        }
        case 1: { // a branch on a flag over one instruction
            static const char* const branches[] = {"BZ", "BNZ", "BC", "BNC", "BN", "BNN"};
            const std::string label = "RUN_B" + std::to_string(++labels_);
            text_ << "\t" << branches[Pick(6)] << " " << label << "\n";
            SimpleOp(cell);
            text_ << label << "\n";
            return;
        }
        case 2: text_ << "\tMOVFF " << Hex(AnyCell()) << "," << Hex(AnyCell()) << "\n"; return;
        case 3: Indirect(); return;
        case 4: text_ << (Chance(2) ? "\tCALL RUN_SUB\n" : "\tRCALL RUN_SUB\n"); return;
        case 5: text_ << "\tMOVLW " << 2 * Pick(4) << "\n\tCALL RUN_TABLE\n"; return;
        case 6: // W, STATUS and BSR come back as they were
            text_ << "\tCALL RUN_FAST,FAST\n";
            return;
        case 7: TableRead(); return;
        default: SimpleOp(cell);
        }
    }

    void Indirect()
    {
        const int n = Pick(3);
        const uint32_t cell = AnyCell();
        const std::string k = std::to_string(n);
        static const char* const modes[] = {"INDF", "POSTINC", "POSTDEC", "PREINC", "PLUSW"};
        const int mode = Pick(5);
        text_ << "\tLFSR " << n << "," << Hex(mode == 3 ? cell - 1 : cell) << "\n";
        if (mode == 4) // an offset that lands on another cell of the same bank
            text_ << "\tMOVLW " << Hex(static_cast<uint8_t>(Pick(3) - static_cast<int>(cell % 0x10))) << "\n";
        // gpsim's read-modify-write through PREINC reads at the pointer
        // before the increment (ADDWF PREINC2,F adds 0x12F's byte into 0x130):
        // PREINC is only read or only written here.
        static const char* const ops[] = {"MOVF %,W", "RLNCF %,W", "CLRF %", "MOVWF %",
                                          "INCF %,F", "ADDWF %,F", "COMF %,F", "SWAPF %,F"};
        std::string op = ops[Pick(mode == 3 ? 4 : 8)];
        op.replace(op.find('%'), 1, modes[mode] + k);
        text_ << "\t" << op << "\n";
        // The pointer after the access, into a cell.
        text_ << "\tMOVFF FSR" << k << "L," << Hex(cells_[0]) << "\n";
    }

    void TableRead()
    {
        static const char* const reads[] = {"TBLRD*", "TBLRD*+", "TBLRD*-", "TBLRD+*"};
        ++tableReads_;
        text_ << "\tMOVLW UPPER RUN_DATA\n\tMOVWF TBLPTRU,A\n\tMOVLW HIGH RUN_DATA\n\tMOVWF TBLPTRH,A\n"
              << "\tMOVLW LOW RUN_DATA + " << Pick(2) + 1 << "\n\tMOVWF TBLPTRL,A\n\t" << reads[Pick(4)]
              << "\n\tMOVF TABLAT,W,A\n\tMOVFF TBLPTRL," << Hex(cells_[1]) << "\n";
    }

    // W and the flags into cells, then the port: outputs and given inputs
    // after a random analog select.
    void End()
    {
        text_ << "\tMOVWF " << Operand(cells_[0]) << "\n\tMOVFF STATUS," << Hex(cells_[1]) << "\n";
        std::istringstream analog(row_.Analog);
        text_ << "\tMOVLB 0xF\n"; // ANSELx lie outside the access bank on some devices
        for (std::string reg; analog >> reg;)
            text_ << "\tMOVLW " << Hex(Byte() & row_.AnalogMask) << "\n\tMOVWF " << reg << ",BANKED\n";
        const std::string letter = std::string(row_.Port).substr(4);
        const auto outputs = static_cast<uint8_t>(Byte() & row_.PinMask);
        for (int bit = 0; bit < 8; ++bit)
            if ((row_.PinMask >> bit) & 1 && !((outputs >> bit) & 1))
                pins_.push_back({LowerCase(row_.Port) + std::to_string(bit), Chance(2)});
        text_ << "\tMOVLW " << Hex(Byte()) << "\n\tMOVWF LAT" << letter << "\n\tMOVLW " << Hex(static_cast<uint8_t>(~outputs))
              << "\n\tMOVWF TRIS" << letter << "\n\tNOP\n\tMOVF " << row_.Port << ",W\n\tANDLW " << Hex(row_.PinMask)
              << "\n\tMOVWF " << Operand(cells_[2]) << "\nRUN_END\n\tBRA RUN_END\n";
    }

    std::mt19937& rng_;
    const TPic18Row& row_;
    std::ostringstream text_;
    std::vector<uint32_t> cells_;
    std::vector<TPinLevel> pins_;
    uint32_t bank_ = 0;
    int labels_ = 0;
    uint64_t tableReads_ = 0;
};

class Pic18CoreRun : public ::testing::TestWithParam<TPic18Row> {};

TEST_P(Pic18CoreRun, EndsWithTheRamFlagsCyclesAndPinsGpsimEndsWith)
{
    const TPic18Row& row = GetParam();
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded()) << row.Device;
    std::mt19937 rng(std::hash<std::string>{}(row.Device));
    int digitalPins = 0; // pins that could be analog, read as digital and compared
    int analogPins = 0;  // and those left unknown as analog
    for (int n = 0; n < ProgramsPerDevice; ++n) {
        TRandomPic18Program program(rng, row);
        const std::string source = program.Source();
        const TRunPair pair = RunInGpsimAndCore(source, program.Pins(), program.Cells(), row.Port);
        ASSERT_EQ(pair.Failure, "") << row.Device << " program " << n << "\n" << source;
        const TCoreRun& run = pair.Core;
        const TSimResult& gpsim = pair.Gpsim;
        // gpsim gives a table read one cycle; the chip takes two. Each runs once.
        EXPECT_EQ(run.Cycles, gpsim.Cycles + program.TableReads()) << row.Device << " program " << n << "\n" << source;
        for (uint32_t address : program.Cells()) {
            if (address == program.PortCell()) // its analog pins are not known; the port is compared below
                continue;
            const auto known = run.Ram.find(address);
            ASSERT_NE(known, run.Ram.end()) << row.Device << " program " << n << " byte " << HexLiteral(address);
            const uint8_t mask = address == program.FlagCell() ? FlagsButOverflow : 0xFF;
            EXPECT_EQ(HexLiteral(known->second & mask), HexLiteral(gpsim.Ram.at(address) & mask))
                << row.Device << " program " << n << " byte " << HexLiteral(address) << "\n" << source;
        }
        const std::string port = LowerCase(row.Port);
        const uint8_t known = run.KnownPortBits.at(port) & row.PinMask;
        EXPECT_EQ(HexLiteral(run.Ports.at(port) & known), HexLiteral(gpsim.Ports.at(port) & known))
            << row.Device << " program " << n << "\n" << source;
        if (::testing::Test::HasFailure())
            return;
        digitalPins += std::popcount(static_cast<uint8_t>(known & row.AnalogPins));
        analogPins += std::popcount(static_cast<uint8_t>(~known & row.AnalogPins));
    }
    if (row.AnalogPins) { // both decisions were taken, and the digital ones agree with gpsim
        EXPECT_GT(digitalPins, 0);
        EXPECT_GT(analogPins, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Device, Pic18CoreRun, ::testing::ValuesIn(pic18Rows),
                         [](const auto& info) { return std::string(info.param.Device); });

} // namespace
