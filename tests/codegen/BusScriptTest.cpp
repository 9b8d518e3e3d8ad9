// What the I2C and SPI blocks write into the source, line by line: the
// script words of the device functions, the messages for broken scripts,
// the bus lines of the bases on each core, and the three-wire SPI turn-around.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/periph/OIIBase.h"
#include "blocks/periph/OIIData.h"
#include "blocks/periph/OSPIBase.h"
#include "blocks/periph/OSPIData.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "support/PicSim.h"
#include "support/ScopedDeviceFile.h"
#include "support/TempDir.h"
#include "codegen/GEN.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace {

using Lines = std::vector<std::string>;

class BusSource : public ::testing::Test {
protected:
    void TearDown() override { project_.reset(); }

    void Open(const std::string& device, const std::string& i2cDevice, const std::string& spiDevice)
    {
        project_ = std::make_unique<TSourceProject>(device);
        ASSERT_TRUE(project_->Loaded()) << device;
        CurrentPage = 0;
        file_.Write("[DEV_I2C]\n" + i2cDevice + "\n[DEV_SPI]\n" + spiDevice + "\n");
    }

    // Gives the pins the script shows these names, then builds.
    Lines Build(TOBusData& block, const std::map<std::string, std::string>& pinNames)
    {
        block.Layout();
        block.Clock->Name = clock_;
        for (TOBauteil* child = block.FirstChild; child; child = child->NextSibling) {
            auto* pin = static_cast<TOAnschluss*>(child);
            if (const auto it = pinNames.find(pin->Description); it != pinNames.end()) {
                EXPECT_TRUE(pin->Visible) << pin->Description;
                pin->Name = it->second;
            }
        }
        CompilePlanSource(dir_.File("bus.asm"));
        return TSourceProject::Lines();
    }

    TOIIData* I2cBlock(uint8_t busAddress)
    {
        auto* base = static_cast<TOIIBase*>(CreateObjectByType(otIIBase, 100, 100));
        base->Name = "BUS";
        auto* block = static_cast<TOIIData*>(CreateObjectByType(otIIData, 300, 100));
        block->Name = "ID1";
        block->Interface = "BUS";
        block->Device = "DEV";
        block->Function = "F";
        block->BusAddress = busAddress;
        return block;
    }

    // The data block comes first in the plan, so nothing may rest on the
    // base having been prepared for the build before it.
    TOSPIData* SpiBlock(const std::string& sdi, const std::string& sdo)
    {
        auto* block = static_cast<TOSPIData*>(CreateObjectByType(otSPIData, 300, 100));
        auto* base = static_cast<TOSPIBase*>(CreateObjectByType(otSPIBase, 100, 100));
        base->Name = "SB";
        base->SdiPin = sdi;
        base->SdoPin = sdo;
        block->Interface = "SB";
        block->Device = "DEV";
        block->Function = "F";
        return block;
    }

    std::string clock_ = "RB.0";
    TScopedDeviceFile file_{""};
    std::unique_ptr<TSourceProject> project_;
    TTempDir dir_;
};

// The line, or the line followed by its trailing comment.
bool IsLine(const std::string& line, const std::string& wanted)
{
    return line == wanted || line.starts_with(wanted + "\t;");
}

// The lines of `wanted` appear in this order (others may stand between them).
::testing::AssertionResult InOrder(const Lines& lines, const Lines& wanted)
{
    auto at = lines.begin();
    for (const std::string& line : wanted) {
        at = std::find_if(at, lines.end(), [&](const std::string& l) { return IsLine(l, line); });
        if (at == lines.end())
            return ::testing::AssertionFailure() << "missing in order: \"" << line << "\"";
        ++at;
    }
    return ::testing::AssertionSuccess();
}

size_t Count(const Lines& lines, const std::string& line)
{
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return IsLine(l, line); });
}

struct TScriptRow {
    const char* Name;
    const char* Script;
    uint8_t BusAddress;
    std::map<std::string, std::string> Pins;
    Lines Expected;
    int Message; // 0: none
};

const TScriptRow i2cRows[] = {
    // CC 1010 shifted up, bus address 3 doubled, the read bit.
    {"ControlByteForReading", "WRITE(CC,BADR,RD),ERR", 3, {},
     {"\tMOVLW 167", "\tCALL BUS_IISEND", "\tBTFSC SYS_TMP2,0", "\tGOTO ID1_ERR"}, 0},
    {"WriteBitClearsTheReadBit", "WRITE(CC,RD,WR,BADR),ERR", 3, {}, {"\tMOVLW 166"}, 0},
    {"CommentEndsAtTheNextComma", "WRITE(;any text here,5),ERR", 0, {}, {"\tMOVLW 5"}, 0},
    {"HexadecimalAfterDollar", "WRITE($1F),ERR", 0, {}, {"\tMOVLW 31"}, 0},
    {"DecimalConstant", "write( 31 ),err", 0, {}, {"\tMOVLW 31"}, 0},
    {"AddressBytesAndData", "START,WRITE(ADR2),WRITE(ADR1),WRITE(DIN1),ERR,STOP", 0,
     {{"ADR", "CELL"}, {"DIN1", "$41"}},
     {"\tCALL BUS_IISTART", "\tMOVF CELL_1,W", "\tCALL BUS_IISEND", "\tMOVF CELL,W", "\tCALL BUS_IISEND",
      "\tMOVLW 65", "\tCALL BUS_IISEND", "ID1_ERR:", "\tCALL BUS_IISTOP"}, 0},
    {"ReadWithAndWithoutAcknowledge", "READACK(DOUT1),READNAK(DOUT2)", 0, {{"DOUT1", "ONE"}, {"DOUT2", "TWO"}},
     {"\tBCF SYS_TMP3,0", "\tCALL BUS_IIREC", "\tMOVWF ONE", "\tBSF SYS_TMP3,0", "\tCALL BUS_IIREC",
      "\tMOVWF TWO"}, 0},
    {"MissingOpeningParenthesis", "WRITE 5", 0, {}, {}, 60},
    {"MissingClosingParenthesis", "WRITE(5", 0, {}, {"\tMOVLW 5"}, 61},
    {"UnconnectedDataOutput", "READNAK(DOUT1)", 0, {}, {}, 17},
    {"UnconnectedDataInput", "WRITE(DIN1)", 0, {}, {}, 18},
    {"DataPinBeyondSixteen", "READNAK(DOUT17)", 0, {}, {}, 292},
    {"DataPinZero", "WRITE(DIN0)", 0, {}, {}, 292},
};

class I2cScript : public BusSource, public ::testing::WithParamInterface<TScriptRow> {};

TEST_P(I2cScript, TranslatesTheScriptWords)
{
    const TScriptRow& row = GetParam();
    Open("PIC16F887", std::string("CC=1010\nF=") + row.Script, "");
    TOIIData* block = I2cBlock(row.BusAddress);
    for (const auto& [pin, name] : row.Pins)
        if (!pin.starts_with("DOUT") && std::isalpha(static_cast<unsigned char>(name[0])))
            AddElement(name, 2);
    const Lines lines = Build(*block, row.Pins);
    EXPECT_TRUE(InOrder(lines, row.Expected));
    if (row.Message)
        EXPECT_TRUE(project_->Shown(row.Message)) << row.Message;
    else
        for (const auto& m : project_->Sink.Messages)
            ADD_FAILURE() << m.Text;
}

INSTANTIATE_TEST_SUITE_P(Words, I2cScript, ::testing::ValuesIn(i2cRows),
                         [](const auto& info) { return std::string(info.param.Name); });

// Open drain on the mid-range core: a line is only ever driven low; high is
// the direction bit released to the pull-up.
TEST_F(BusSource, I2cLinesGoHighOnlyByReleasingTheirDirectionBit)
{
    Open("PIC16F887", "F=START", "");
    const Lines lines = Build(*I2cBlock(0), {});
    EXPECT_EQ(Count(lines, "\tBSF PORTC,4"), 0u);
    EXPECT_EQ(Count(lines, "\tBSF PORTC,3"), 0u);
    EXPECT_TRUE(InOrder(lines, {"BUS_IISTART:", "\tBSF TRISC,4", "\tBSF TRISC,3", "\tBCF PORTC,4", "\tBCF TRISC,4",
                                "\tBCF PORTC,3", "\tBCF TRISC,3", "\tCLRF STATUS", "\tRETURN"}));
    EXPECT_TRUE(InOrder(lines, {"BUS_IISEND:", "\tBTFSC STATUS,CARRY", "\tBSF TRISC,4"}));
}

// The baseline core has no direction bit per pin: both lines are outputs
// from the start, idle high; the latch drives the clock, and the data line
// is released for the device's answers by the port's directions with its
// bit set (TRIS sets the whole port).
TEST_F(BusSource, BaselineI2cDrivesTheClockAndReleasesTheDataLineThroughTris)
{
    Open("PIC12F509", "F=START,WRITE(5),ERR,STOP", "");
    TOIIData* block = I2cBlock(0);
    auto* base = static_cast<TOIIBase*>(FindObjectByName("BUS"));
    base->SdaPin = "GP.0";
    base->SclPin = "GP.1";
    clock_ = "GP.2";
    const Lines lines = Build(*block, {});
    const auto gpio = std::find_if(SignalList.begin(), SignalList.end(), [](const TSignalRec& s) { return s.Port; });
    ASSERT_NE(gpio, SignalList.end());
    EXPECT_EQ(gpio->Direction.substr(6), "00");
    EXPECT_EQ(gpio->Initial.substr(6), "11");
    const std::string driven = "\tMOVLW B'" + gpio->Direction + "'";
    const std::string released = "\tMOVLW B'" + gpio->Direction.substr(0, 7) + "1'";
    EXPECT_TRUE(InOrder(lines, {"BUS_IISTART:", released, "\tTRIS GPIO", "\tBSF GPIO,1", "\tBCF GPIO,0", driven,
                                "\tTRIS GPIO", "\tBCF GPIO,1", "\tCLRF FSR"}));
    EXPECT_TRUE(InOrder(lines, {"BUS_IISEND:", driven, "\tTRIS GPIO", "\tBTFSC STATUS,CARRY", released, "\tTRIS GPIO"}));
    EXPECT_EQ(Count(lines, "\tBSF GPIO,0"), 0u);
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(AsmFile);
    EXPECT_TRUE(assembly.Ok) << assembly.Errors;
    EXPECT_TRUE(project_->Sink.Messages.empty()) << project_->Sink.Messages.front().Text;
}

TEST_F(BusSource, SpiModeTwoLsbFirstShiftsRight)
{
    Open("PIC16F887", "", "F=WRITE(1)");
    TOSPIData* block = SpiBlock("RC.4", "RC.5");
    auto* base = static_cast<TOSPIBase*>(FindObjectByName("SB"));
    base->Mode = 2;
    base->BitOrder = boLsbFirst;
    const Lines lines = Build(*block, {});
    EXPECT_TRUE(InOrder(lines, {"SB_SPI_READ_WRITE:", "SB_RW_MODE_2:", "\tRRF SYS_TMP1,F", "\tBCF PORTC,3",
                                "\tRRF SYS_TMP2,F", "\tBSF PORTC,3", "\tGOTO SB_RW_MODE_2"}));
    EXPECT_EQ(Count(lines, "\tRLF SYS_TMP1,F"), 0u);
}

// A three-wire bus turns its shared pin to input once for consecutive
// reads, with a pause, and back to output at the end of the script.
TEST_F(BusSource, SharedSpiPinTurnsToInputOnceAndBack)
{
    Open("PIC16F887", "", "F=READ(DOUT1),READ(DOUT2)");
    TOSPIData* block = SpiBlock("RC.4", "RC.4");
    const Lines lines = Build(*block, {{"DOUT1", "ONE"}, {"DOUT2", "TWO"}});
    EXPECT_EQ(block->SharedDirection, "TRISC,4");
    EXPECT_EQ(Count(lines, "\tBSF TRISC,4"), 1u);
    EXPECT_TRUE(InOrder(lines, {"\tBSF TRISC,4", "\tCALL SYS_DELAY", "\tCALL SB_SPI_READ_WRITE", "\tMOVWF ONE",
                                "\tCALL SB_SPI_READ_WRITE", "\tMOVWF TWO", "\tBCF TRISC,4"}));
}

// Separate data pins read by shifting out zeros; an active-high chip select
// opens with BSF and closes with BCF.
TEST_F(BusSource, SeparateSpiPinsShiftOutZeroWhileReading)
{
    Open("PIC16F887", "", "F=READ(DOUT1),START");
    TOSPIData* block = SpiBlock("RC.4", "RC.5");
    block->ChipSelectActiveHigh = 1;
    const Lines lines = Build(*block, {{"DOUT1", "ONE"}});
    EXPECT_TRUE(block->SharedDirection.empty());
    EXPECT_TRUE(InOrder(lines, {"; chip-select high", "\tBSF PORTC,1", "\tMOVLW 0", "\tCALL SB_SPI_READ_WRITE",
                                "\tMOVWF ONE", "; Restart - toggle CS", "\tBCF PORTC,1", "\tNOP", "\tBSF PORTC,1",
                                "\tNOP", "; chip-select low", "\tBCF PORTC,1"}));
    EXPECT_EQ(Count(lines, "\tBSF TRISC,4"), 0u);
}

} // namespace
