/*
 * Tests RAM allocation for a plan of elements on a chosen device. AllocateRam collects each
 * element's temporary bytes and flag bits, then places bank save bytes, flags, temporaries and
 * variables into free bytes. Names land in RamMap and signal records in SignalList. TNeedsBlock
 * lets a test give the collect and declare steps as functions, and the fixture resets the plan,
 * signals and requirements around each test. Devices come from hand-made records or from the
 * generated device file through TScopedPicDat. Reported errors are checked by the number at the
 * end of their heading.
 */
#include "model/RamAlloc.h"
#include "model/WSaveBank.h"

#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Requirements.h"
#include "support/RecordingSink.h"
#include "support/TestDevices.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace {

// An element whose needs and declarations a test writes down.
class TNeedsBlock : public TOBauteil {
public:
    // Either function may be empty, and its override then does nothing, so a block can only
    // collect or only declare.
    TNeedsBlock(std::function<void(uint16_t&)> collect, std::function<void()> declare)
        : TOBauteil(nullptr, 0, 0), collect_(std::move(collect)), declare_(std::move(declare))
    {
    }
    void CollectRequirements(uint16_t& tempBytes) override
    {
        if (collect_)
            collect_(tempBytes);
    }
    void AllocateVars() override
    {
        if (declare_)
            declare_();
    }

private:
    std::function<void(uint16_t&)> collect_;
    std::function<void()> declare_;
};

void AddBlock(std::function<void(uint16_t&)> collect, std::function<void()> declare = {})
{
    // ObjList takes the block through a unique_ptr.
    ObjList.Append(std::make_unique<TNeedsBlock>(std::move(collect), std::move(declare)));
}

void AddDeclarations(std::function<void()> declare) { AddBlock({}, std::move(declare)); }

// FindRegister fills an address and a bank mask; only the address is used, and -1 means the name
// is not in the map.
int AddressOf(const std::string& name)
{
    int address = -1;
    int bankMask = 0;
    return FindRegister(name, address, bankMask) ? address : -1;
}

// Reads the number after the heading's last space, so "Error 22" gives 22.
int MessageNumber(const TRecordedMessage& message)
{
    return std::stoi(message.Heading.substr(message.Heading.rfind(' ') + 1));
}

// Linear search by exact name, nullptr when no record has it.
const TSignalRec* Signal(const std::string& name)
{
    for (const TSignalRec& rec : SignalList)
        if (rec.Name == name)
            return &rec;
    return nullptr;
}

class RamAllocation : public ::testing::Test {
protected:
    void SetUp() override { ResetPlan(); }
    // BootManagerActive is reset here because EveryAllocationStartsAfresh sets it and expects
    // AllocateRam to leave it.
    void TearDown() override
    {
        ResetPlan();
        BootManagerActive = false;
    }
    void UseDevice(const TTestDevice& device)
    {
        // The old scope is reset before the new one is made, so it ends before the next device's
        // scope begins instead of after.
        picDat_.reset();
        picDat_ = std::make_unique<TScopedPicDat>(std::vector{device});
    }
    void UseGeneratedDevice(const std::string& name)
    {
        picDat_.reset();
        picDat_ = std::make_unique<TScopedPicDat>(GeneratedPicDatPath(), name);
    }
    // The message numbers reported so far, in order.
    std::vector<int> Messages() const
    {
        std::vector<int> numbers;
        for (const TRecordedMessage& m : sink_.Messages)
            numbers.push_back(MessageNumber(m));
        return numbers;
    }
    const TRecordingSink& Sink() const { return sink_; }

private:
    static void ResetPlan()
    {
        ObjList.Clear();
        SignalList.clear();
        ClearRequirements();
        CurrentObjName.clear();
    }

    TRecordingSink sink_;
    std::unique_ptr<TScopedPicDat> picDat_;
};

// One device of each core family with the same plan: nine flag bits, three
// temporary bytes and variables of 1 to 4 bytes.
struct TFamilyCase {
    const char* Family;
    TTestDevice (*MakeDevice)();
    std::map<std::string, int> Addresses; // name -> address; -1: not allocated
    // Bytes counted as taken after allocation, system bytes included.
    uint32_t UsedBytes;
};

// The same plan and the same addresses from the hand-made device record and
// from the device of the PIC.DAT the build generates.
enum TDeviceSource { dsHandMade, dsGenerated };

// Every family case runs with both device sources, eight instances in all.
class FamilyAllocation : public RamAllocation,
                         public ::testing::WithParamInterface<std::tuple<TDeviceSource, TFamilyCase>> {};

TEST_P(FamilyAllocation, PlacesSystemRegistersFlagsTemporariesAndVariablesFirstFit)
{
    // A generated device is looked up by the hand-made record's name.
    const auto& [source, c] = GetParam();
    if (source == dsHandMade)
        UseDevice(c.MakeDevice());
    else
        UseGeneratedDevice(c.MakeDevice().Device.Name);
    std::vector<std::string> flagBits;
    // The collect step asks for three temporaries and nine flag bits; the declare step asks for V1
    // to V4 of 1 to 4 bytes.
    AddBlock(
        [&](uint16_t& tempBytes) {
            tempBytes = 3;
            for (int i = 0; i < 9; ++i)
                flagBits.push_back(AllocateFlagBit());
        },
        [] {
            for (int bytes = 1; bytes <= 4; ++bytes)
                AllocateVariable("V" + std::to_string(bytes), bytes);
        });

    AllocateRam();

    // Eight flag bits fill bits 0 to 7 of _FD1, and the ninth starts _FD2 at bit 0.
    EXPECT_EQ(flagBits, (std::vector<std::string>{"_FD1,0", "_FD1,1", "_FD1,2", "_FD1,3", "_FD1,4", "_FD1,5",
                            "_FD1,6", "_FD1,7", "_FD2,0"}));
    for (const auto& [name, address] : c.Addresses)
        EXPECT_EQ(AddressOf(name), address) << c.Family << " " << name;
    EXPECT_EQ(UsedRamBytes, c.UsedBytes) << c.Family;
    EXPECT_TRUE(Messages().empty()) << c.Family;
    EXPECT_EQ(PicDevice.Name, c.MakeDevice().Device.Name);
}

// On the 12F509 the taken bytes are 7 to 14 and 16 to 24, 8 + 9 = 17. On the 16F887, 32 to 48 plus
// SYS_WSAV at 112 give 18. On the other two devices the bytes run on from their first byte for 15.
INSTANTIATE_TEST_SUITE_P(OneDevicePerCore, FamilyAllocation,
    ::testing::Combine(::testing::Values(dsHandMade, dsGenerated), ::testing::Values(
        // No interrupts: W save and timer-0 polling byte; V2 does not fit the
        // last common byte and moves on to bank 0.
        TFamilyCase{"12F509", Baseline12F509,
            {{"SYS_WSAV", 7}, {"SYS_OLDTMR0", 8}, {"_FD1", 9}, {"_FD2", 10}, {"SYS_TMP1", 11}, {"SYS_TMP3", 13},
                {"V1", 14}, {"V2", 16}, {"V2_1", 17}, {"V3", 18}, {"V3_2", 20}, {"V4", 21}, {"V4_3", 24},
                {"SYS_SSAV", -1}, {"SYS_TMP0", -1}},
            17},
        // Interrupts on a mid-range core: W in common RAM, STATUS and PCLATH saves in bank 0.
        TFamilyCase{"16F887", MidRange16F887,
            {{"SYS_WSAV", 112}, {"SYS_SSAV", 32}, {"SYS_PSAV", 33}, {"_FD1", 34}, {"_FD2", 35}, {"SYS_TMP1", 36},
                {"SYS_TMP3", 38}, {"V1", 39}, {"V2", 40}, {"V3", 42}, {"V4", 45}, {"V4_3", 48},
                {"SYS_OLDTMR0", -1}},
            18},
        // The enhanced core saves its context itself.
        TFamilyCase{"16F1825", Enhanced16F1825,
            {{"_FD1", 32}, {"_FD2", 33}, {"SYS_TMP1", 34}, {"V1", 37}, {"V2", 38}, {"V3", 40}, {"V4", 43},
                {"SYS_WSAV", -1}, {"SYS_SSAV", -1}},
            15},
        TFamilyCase{"18F4520", Pic18F4520,
            {{"_FD1", 0}, {"_FD2", 1}, {"SYS_TMP1", 2}, {"V1", 5}, {"V2", 6}, {"V3", 8}, {"V4", 11},
                {"SYS_WSAV", -1}, {"SYS_PSAV", -1}},
            15})),
    [](const auto& info) {
        // Test names join source and family, as HandMadePIC12F509.
        return std::string(std::get<0>(info.param) == dsHandMade ? "HandMade" : "Generated") + "PIC"
            + std::get<1>(info.param).Family;
    });

// Each variable takes the first run that holds it whole. B's 8 bytes end bank 0's general RAM at
// 111, C finds common RAM at 113 before bank 1, and D_19 at 179 shows D stays contiguous from 160.
TEST_F(RamAllocation, VariablesFillBankByBankAndTakeCommonRamBeforeTheNextBank)
{
    UseDevice(MidRange16F887());
    AddDeclarations([] {
        AllocateVariable("A", 70); // 34..103 after W, STATUS and PCLATH saves
        AllocateVariable("B", 8);  // the rest of bank 0
        AllocateVariable("C", 4);  // common RAM after SYS_WSAV
        AllocateVariable("D", 20); // bank 1
    });
    AllocateRam();
    EXPECT_EQ(AddressOf("A"), 34);
    EXPECT_EQ(AddressOf("A_69"), 103);
    EXPECT_EQ(AddressOf("B"), 104);
    EXPECT_EQ(AddressOf("C"), 113);
    EXPECT_EQ(AddressOf("D"), 160);
    EXPECT_EQ(AddressOf("D_19"), 179);
}

// General-purpose RAM of two runs of 16 bytes, one per bank.
TTestDevice TwoBanksOfSixteenBytes()
{
    TTestDevice device = Enhanced16F1825();
    // The runs are 32 to 47 and 160 to 175, and the enhanced core places no save bytes, so
    // variables start at a run's first byte.
    device.Ranges = {{"32", "47", 1}, {"160", "175", 2}};
    return device;
}

// BIG needs 20 bytes and no run has more than 16, so it is refused with message 22 naming it and
// takes nothing. FITS then fills 32 to 47, leaving bank 1's 16 bytes as the largest free block.
TEST_F(RamAllocation, AVariableLargerThanEveryRunOfOneBankIsRefused)
{
    UseDevice(TwoBanksOfSixteenBytes());
    AddDeclarations([] {
        AllocateVariable("BIG", 20);
        AllocateVariable("FITS", 16);
    });
    AllocateRam();
    EXPECT_EQ(Messages(), std::vector<int>{22});
    EXPECT_NE(Sink().Messages.front().Text.find("BIG"), std::string::npos);
    EXPECT_EQ(AddressOf("BIG"), -1);
    EXPECT_EQ(AddressOf("FITS"), 32);
    EXPECT_EQ(LargestFreeRamBlock(), 16);
}

// Declarations run in order. BIG is refused and FITS fills the first run; LARGER's 17 is refused
// and ALSO fills the run at 160; HUGE and then ONE find nothing free. The four refusals come in
// that order.
TEST_F(RamAllocation, AfterARefusalSmallerVariablesStillTakeWhatIsLeft)
{
    UseDevice(TwoBanksOfSixteenBytes());
    AddDeclarations([] {
        AllocateVariable("BIG", 20);
        AllocateVariable("FITS", 16);
        AllocateVariable("LARGER", 17);
        AllocateVariable("ALSO", 16);
        AllocateVariable("HUGE", 30);
        AllocateVariable("ONE", 1);
    });
    AllocateRam();
    EXPECT_EQ(Messages(), (std::vector<int>{22, 22, 22, 22}));
    std::vector<std::string> refused;
    for (const auto& message : Sink().Messages)
        for (const char* name : {"BIG", "LARGER", "HUGE", "ONE"})
            if (message.Text.find(name) != std::string::npos)
                refused.push_back(name);
    EXPECT_EQ(refused, (std::vector<std::string>{"BIG", "LARGER", "HUGE", "ONE"}));
    EXPECT_EQ(AddressOf("FITS"), 32);
    EXPECT_EQ(AddressOf("ALSO"), 160);
    EXPECT_EQ(AddressOf("ONE"), -1);
}

TEST_F(RamAllocation, TheExcludedUserRangeIsNeitherAllocatedNorFree)
{
    UseDevice(MidRange16F887());
    ProjectSettings.UserRamStart = 0x20;
    ProjectSettings.UserRamEnd = 0x2F;
    AddDeclarations([] { AllocateVariable("X", 1); });
    AllocateRam();
    EXPECT_EQ(AddressOf("SYS_SSAV"), 0x30);
    EXPECT_EQ(AddressOf("SYS_PSAV"), 0x31);
    // User RAM 0x20 to 0x2F is held out, so the saves move to 0x30 and 0x31 and X to 0x32. With
    // SYS_WSAV in common RAM that makes 4 taken bytes plus the 16 reserved, 20.
    EXPECT_EQ(AddressOf("X"), 0x32);
    // The reserved bytes count as taken, like every byte that is not free.
    EXPECT_EQ(UsedRamBytes, 16u + 4u);
}

// With a delay routine needed, the temporaries are numbered from SYS_TMP0. Blocks asking 2 and 1
// end with TMP0 to TMP2 at 0 to 2 and no TMP3, while the family cases without a delay start at
// SYS_TMP1.
TEST_F(RamAllocation, DelayRoutinesNumberTheTemporariesFromZero)
{
    UseDevice(Pic18F4520());
    AddBlock([](uint16_t& tempBytes) {
        tempBytes = 2;
        NeedDelay = true;
    });
    AddBlock([](uint16_t& tempBytes) { tempBytes = 1; });
    AllocateRam();
    EXPECT_EQ(AddressOf("SYS_TMP0"), 0);
    EXPECT_EQ(AddressOf("SYS_TMP1"), 1);
    EXPECT_EQ(AddressOf("SYS_TMP2"), 2);
    EXPECT_EQ(AddressOf("SYS_TMP3"), -1);
}

TEST_F(RamAllocation, IndirectAddressSavingTakesOneByteOnMidRangeAndTwoOnPic18)
{
    // SYS_FSAV is one byte at 34 after the mid-range saves at 32 and 33, and two bytes from 0 on
    // the PIC18. ObjList is cleared so the next device runs only its own block.
    for (auto makeDevice : {MidRange16F887, Pic18F4520}) {
        const TTestDevice device = makeDevice();
        UseDevice(device);
        AddBlock([](uint16_t&) { NeedFsrSave = true; });
        AllocateRam();
        const bool pic18 = device.Device.CoreFamily == cfPic18;
        EXPECT_EQ(AddressOf("SYS_FSAV"), pic18 ? 0 : 34) << device.Device.Name;
        EXPECT_EQ(AddressOf("SYS_FSAV_1"), pic18 ? 1 : -1) << device.Device.Name;
        ObjList.Clear();
    }
}

TEST_F(RamAllocation, APic18WithSeveralRomPagesGetsThePageSaveItsInterruptRoutineUses)
{
    TTestDevice device = Pic18F4520();
    device.Device.RomPages = 2;
    UseDevice(device);
    // No element is needed: two ROM pages alone make AllocateRam place SYS_PSAV, at the PIC18's
    // first byte, 0.
    AllocateRam();
    EXPECT_EQ(AddressOf("SYS_PSAV"), 0);
}

TEST_F(RamAllocation, EveryAllocationStartsAfresh)
{
    UseDevice(MidRange16F887());
    BootManagerActive = true;
    AddBlock(
        [](uint16_t&) {
            NeedInterrupt = true;
            AllocateFlagBit();
        },
        [] { DeclareSignal("RB.1", 1, false, otOutput); });
    // The first allocation sets the interrupt need, one flag bit and a signal. The second runs
    // after NeedTabJmp and AdcUsed[5] are set by hand and clears both. It collects the block
    // again, so NeedInterrupt is back, gives one flag byte at 34 and one signal record, and leaves
    // BootManagerActive as set.
    AllocateRam();
    NeedTabJmp = true;
    AdcUsed[5] = true;
    AllocateRam();
    EXPECT_EQ(AddressOf("_FD1"), 34);
    EXPECT_EQ(AddressOf("_FD2"), -1);
    EXPECT_EQ(SignalList.size(), 1u);
    EXPECT_TRUE(NeedInterrupt);
    EXPECT_FALSE(NeedTabJmp);
    EXPECT_FALSE(AdcUsed[5]);
    EXPECT_TRUE(BootManagerActive);
}

// The interrupt entry of a mid-range core stores W before it selects a bank.
TEST_F(RamAllocation, WSaveOfAMidRangeInterruptUsesTheDevicesOwnWSaveByte)
{
    TTestDevice device = MidRange16F887();
    device.Device.WSaveAddress = "127";
    UseDevice(device);
    // With the device's W-save address 127, SYS_WSAV is an alias on that byte beside the device's
    // own _WSAV name, and SYS_SSAV stays at 32.
    AllocateRam();
    EXPECT_EQ(AddressOf("SYS_WSAV"), 127);
    EXPECT_EQ(RamMap[127].Names, "_WSAV;SYS_WSAV");
    EXPECT_EQ(AddressOf("SYS_SSAV"), 32);
}

TEST_F(RamAllocation, ADevicesWSaveByteOfOneBankKeepsItsOffsetFreeInTheOthers)
{
    TTestDevice device = MidRange16F887();
    device.Device.RamBanks = 2;
    device.Device.HighestRamAddress = 0xFF;
    device.Device.WSaveAddress = "127";
    device.Ranges = {{"32", "127", 1}, {"160", "255", 2}};
    UseDevice(device);
    // Banks are 128 bytes apart here, so save byte 127 is mirrored by SYS_WSAV_BANK1 at 127 + 128
    // = 255, where W can be stored whichever bank is selected.
    AllocateRam();
    EXPECT_EQ(AddressOf("SYS_WSAV"), 127);
    EXPECT_EQ(AddressOf("SYS_WSAV_BANK1"), 255);
}

TEST_F(RamAllocation, WSaveWithoutCommonRamIsReservedAtTheSameOffsetInEveryBank)
{
    TTestDevice device = MidRange16F887();
    device.Device.RamBanks = 2;
    device.Device.HighestRamAddress = 0xFF;
    device.Ranges = {{"32", "127", 1}, {"160", "255", 2}};
    UseDevice(device);
    // With no device W-save address, bank 0's first free offset, 32, is taken together with its
    // mirror 160, and SYS_SSAV moves on to 33.
    AllocateRam();
    EXPECT_EQ(AddressOf("SYS_WSAV"), 32);
    EXPECT_EQ(AddressOf("SYS_WSAV_BANK1"), 160);
    EXPECT_EQ(AddressOf("SYS_SSAV"), 33);
}

// RAM the user keeps at the device's W-save offset (here 0xBF of 0x3F) is no
// place for W: another offset of every bank takes it; without one (RAM in
// bank 0 only, as on a 16C620) W is saved in bank 0 alone.
TEST_F(RamAllocation, WSaveLeavesTheUsersRamAndFallsBackToBank0Alone)
{
    struct TRow {
        const char* Case;
        std::vector<TRamRangeRecord> Ranges;
        uint16_t UserFirst, UserLast;
        int WSave;
        int Bank1;
        bool Bank0Only;
    };
    const TRow rows[] = {
        {"device byte", {{"32", "127", 1}, {"160", "191", 2}}, 0, 0, 63, 191, false},
        {"user keeps its mirror", {{"32", "127", 1}, {"160", "191", 2}}, 0xB0, 0xBF, 32, 160, false},
        {"user keeps bank 1", {{"32", "127", 1}, {"160", "191", 2}}, 0xA0, 0xBF, 32, -1, true},
        {"no RAM in bank 1", {{"32", "111", 1}}, 0, 0, 32, -1, true},
    };
    // The device byte 63 is mirrored at 63 + 128 = 191. User RAM 0xB0 to 0xBF covers 191, so W
    // moves to 32 and 160. User RAM 0xA0 to 0xBF covers all of bank 1's 160 to 191, leaving no
    // mirror and W in bank 0 only.
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Case);
        TTestDevice device = MidRange16F887();
        device.Device.RamBanks = 2;
        device.Device.RomPages = 1;
        device.Device.HighestRamAddress = 0xFF;
        device.Device.WSaveAddress = row.Ranges.size() > 1 ? "63" : "";
        device.Ranges = row.Ranges;
        UseDevice(device);
        ProjectSettings.UserRamStart = row.UserFirst;
        ProjectSettings.UserRamEnd = row.UserLast;
        AllocateRam();
        EXPECT_EQ(AddressOf("SYS_WSAV"), row.WSave);
        EXPECT_EQ(AddressOf("SYS_WSAV_BANK1"), row.Bank1);
        EXPECT_EQ(WSaveBank0Only, row.Bank0Only);
    }
}

TEST_F(RamAllocation, WSaveOfASingleBankDeviceIsAnOrdinaryByte)
{
    TTestDevice device = MidRange16F887();
    device.Device.RamBanks = 1;
    device.Device.RomPages = 1;
    device.Ranges = {{"12", "79", 1}};
    UseDevice(device);
    // With one bank, W gets an ordinary first-fit byte at the run's start, 12, and STATUS follows
    // at 13. With the single ROM page set here, no SYS_PSAV is placed.
    AllocateRam();
    EXPECT_EQ(AddressOf("SYS_WSAV"), 12);
    EXPECT_EQ(AddressOf("SYS_SSAV"), 13);
    EXPECT_EQ(AddressOf("SYS_PSAV"), -1);
}

TEST_F(RamAllocation, PlaceVariableAddsAnAliasAndRefusesBytesOutsideTheMap)
{
    UseDevice(MidRange16F887());
    AllocateRam();
    // PlaceVariable puts names on given bytes that may already carry names, joined with ';', so
    // LOW lands on 3 and LOW_1 on 4. Placing LOW again adds no second alias. Bytes past the map's
    // end or at -1 are refused with message 22 each.
    PlaceVariable("LOW", 2, 3);
    EXPECT_EQ(RamMap[3].Names, "STATUS;LOW");
    EXPECT_EQ(RamMap[4].Names, "FSR;LOW_1");
    PlaceVariable("LOW", 1, 3);
    EXPECT_EQ(RamMap[3].Names, "STATUS;LOW");
    PlaceVariable("EDGE", 2, static_cast<int>(RamMapSize) - 1);
    PlaceVariable("NEG", 1, -1);
    EXPECT_EQ(Messages(), (std::vector<int>{22, 22}));
}

TEST_F(RamAllocation, AllocatingANameTwiceOrAnExistingRegisterTakesNoBytes)
{
    UseDevice(Pic18F4520());
    AllocateRam();
    // X stays one byte at 0. Declaring it again with 4, naming an existing register, or asking for
    // no bytes takes nothing, so byte 1 is still free.
    AllocateVariable("X", 1);
    AllocateVariable("X", 4);
    AllocateVariable("PORTB", 1);
    AllocateVariable("NONE", 0);
    EXPECT_EQ(AddressOf("X"), 0);
    EXPECT_EQ(AddressOf("X_1"), -1);
    EXPECT_EQ(AddressOf("NONE"), -1);
    EXPECT_TRUE(RamMap[1].Free);
}

TEST_F(RamAllocation, RegisterNamesWithByteSuffixes)
{
    UseDevice(Pic18F4520());
    AllocateRam();
    // Three bytes give W24, W24_1 and W24_2. The checks numbered 1 and 2 accept the name and the
    // one numbered 3 does not; an empty name is no register.
    AllocateVariable("W24", 3);
    EXPECT_TRUE(IsRegisterName("W24"));
    EXPECT_TRUE(IsRegisterName1("W24"));
    EXPECT_TRUE(IsRegisterName2("W24"));
    EXPECT_FALSE(IsRegisterName3("W24"));
    EXPECT_FALSE(IsRegisterName(""));
    EXPECT_FALSE(IsRegisterName1(""));
}

// Output pins RB.0 and RB.7: one port record, both bits outputs, the
// inverted one starting high.
TEST_F(RamAllocation, OutputBitsOfAPortShareOneRecord)
{
    UseDevice(MidRange16F887());
    AddDeclarations([] {
        DeclareSignal("RB.0", 1, false, otOutput);
        DeclareSignal("RB.7", 1, true, otOutput);
    });
    AllocateRam();
    ASSERT_EQ(SignalList.size(), 1u);
    const TSignalRec& rb = SignalList.front();
    EXPECT_EQ(rb.Name, "RB");
    EXPECT_TRUE(rb.Port);
    // Direction and initial strings are written bit 7 first. The '0's at both ends mark bits 7 and
    // 0 as outputs, and the inverted RB.7 starts with a 1.
    EXPECT_EQ(rb.Direction, "01111110");
    EXPECT_EQ(rb.Initial, "10000000");
    // The port itself takes no RAM byte.
    EXPECT_EQ(AddressOf("RB"), -1);
}

TEST_F(RamAllocation, PortsStartFromTheDevicesDefaultDirections)
{
    UseDevice(MidRange16F887());
    AddDeclarations([] {
        DeclareSignal("RA.1", 1, false, otOutput);
        DeclareSignal("RE.0", 1, false, 1);
        DeclareSignal("RC.2", 1, false, 1);
    });
    AllocateRam();
    // Each port record starts from the device's default direction. Only RA's bit 1 becomes an
    // output, RE's four high bits are already 0, and RC keeps all 1s.
    EXPECT_EQ(Signal("RA")->Direction, "11111101");
    EXPECT_EQ(Signal("RE")->Direction, "00001111");
    EXPECT_EQ(Signal("RC")->Direction, "11111111");
}

TEST_F(RamAllocation, GpioIsTheFirstPort)
{
    UseDevice(Baseline12F509());
    AddDeclarations([] { DeclareSignal("GP.2", 1, false, otOutput); });
    AllocateRam();
    ASSERT_NE(Signal("GP"), nullptr);
    EXPECT_TRUE(Signal("GP")->Port);
    // GP counts as a port on the baseline device. GP.2 clears bit 2, and bits 7 and 6 are 0 in its
    // starting direction.
    EXPECT_EQ(Signal("GP")->Direction, "00111011");
}

TEST_F(RamAllocation, AMultiByteOutputTakesOneBankAndOneRecordPerByte)
{
    UseDevice(MidRange16F887());
    AddDeclarations([] {
        AllocateVariable("FILL", 77); // leaves one byte in bank 0
        DeclareSignal("CNT", 2, false, otOutput);
        DeclareSignal("CNT", 2, false, otOutput);
    });
    AllocateRam();
    // FILL's 77 bytes cover 34 to 110, leaving only 111 free in bank 0. CNT's two bytes stay
    // together, so they go to common RAM at 113 and 114, behind SYS_WSAV. The second declaration
    // adds no record; the two records are one per byte.
    EXPECT_EQ(AddressOf("CNT"), 113);
    EXPECT_EQ(AddressOf("CNT_1"), 114);
    ASSERT_EQ(SignalList.size(), 2u);
    EXPECT_EQ(Signal("CNT")->Direction, "00000000");
    EXPECT_FALSE(Signal("CNT_1")->Port);
    EXPECT_EQ(Signal("CNT_1")->Direction, "00000000");
}

TEST_F(RamAllocation, AByteOutputOnAPortMakesOnlyThePortItselfAPort)
{
    UseDevice(MidRange16F887());
    AddDeclarations([] { DeclareSignal("RD", 2, false, otOutput); });
    AllocateRam();
    // Only the first byte, RD, is the port; RD_1 is an ordinary byte record.
    EXPECT_TRUE(Signal("RD")->Port);
    EXPECT_FALSE(Signal("RD_1")->Port);
}

TEST_F(RamAllocation, ABitOfAVariableAllocatesTheVariableOnce)
{
    UseDevice(Pic18F4520());
    AddDeclarations([] {
        DeclareSignal("FLAGS.3", 1, true, otOutput);
        DeclareSignal("FLAGS.4", 1, false, 1);
    });
    AllocateRam();
    // FLAGS is one byte at 0, shared by both bits. The inverted output bit 3 reads 0 in direction
    // and 1 in initial, while bit 4 stays 1 in direction.
    EXPECT_EQ(AddressOf("FLAGS"), 0);
    EXPECT_EQ(AddressOf("FLAGS_1"), -1);
    EXPECT_EQ(Signal("FLAGS")->Direction, "11110111");
    EXPECT_EQ(Signal("FLAGS")->Initial, "00001000");
}

TEST_F(RamAllocation, UnconnectedNamesDeclareNothing)
{
    UseDevice(Pic18F4520());
    AddDeclarations([] {
        DeclareSignal("", 1, false, otOutput);
        DeclareSignal(".", 1, false, otOutput);
    });
    AllocateRam();
    // An empty name and a lone dot declare no signal, take no RAM and report nothing.
    EXPECT_TRUE(SignalList.empty());
    EXPECT_EQ(UsedRamBytes, 0u);
    EXPECT_TRUE(Messages().empty());
}

// The bit is one digit 0..7; anything else is refused before it can index
// past the eight direction characters.
TEST_F(RamAllocation, BitNamesOutsideZeroToSevenAreRefused)
{
    UseDevice(Pic18F4520());
    AllocateRam();
    const std::vector<std::string> names = {"RB.8", "RB.9", "FLAGS.12", "FLAGS.x", "FLAGS.", ".3", "A.B.1"};
    for (const std::string& name : names) {
        ErrorCount = 0;
        DeclareSignal(name, 1, true, otOutput);
    }
    // Each of the seven names is refused with message 53 and leaves neither a record nor a FLAGS
    // byte.
    EXPECT_EQ(Messages(), std::vector<int>(names.size(), 53));
    EXPECT_TRUE(SignalList.empty());
    EXPECT_EQ(AddressOf("FLAGS"), -1);
}

TEST_F(RamAllocation, AdcChannelsAreMarkedWithTheirWidth)
{
    UseDevice(MidRange16F887());
    AddDeclarations([] {
        DeclareSignal("ADC3", 2, false, otOutput);
        DeclareSignal("ADC0", 1, false, otOutput);
        DeclareSignal("ADC31", 1, false, otOutput);
    });
    AllocateRam();
    // ADC0 to ADC31 are channels, and each sets its AdcUsed entry and AdcAny. A two-byte
    // declaration also sets AdcWide and allocates ADC3_1.
    EXPECT_TRUE(AdcAny);
    EXPECT_TRUE(AdcUsed[0] && AdcUsed[3] && AdcUsed[31]);
    EXPECT_FALSE(AdcUsed[1]);
    EXPECT_TRUE(AdcWide[3]);
    EXPECT_FALSE(AdcWide[0]);
    EXPECT_NE(AddressOf("ADC3_1"), -1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RamAllocation, OtherNamesBeginningWithAdcAreRefused)
{
    UseDevice(MidRange16F887());
    const std::vector<std::string> names = {"ADC32", "ADCX", "ADC", "ADC03", "ADC-1"};
    for (const std::string& name : names) {
        ErrorCount = 0;
        ObjList.Clear();
        AddDeclarations([&] { DeclareSignal(name, 1, false, otOutput); });
        AllocateRam();
        EXPECT_EQ(CurrentObjName, name);
        EXPECT_EQ(AddressOf(name), -1) << name;
        EXPECT_TRUE(SignalList.empty()) << name;
    }
    // A number past 31, letters, no number, a leading zero and a sign are each refused with
    // message 98. CurrentObjName holds the refused name, and nothing is allocated or recorded.
    EXPECT_EQ(Messages(), std::vector<int>(names.size(), 98));
    EXPECT_FALSE(AdcAny);
}

TEST(PortRegisterName, SplitsAtTheFirstDotOrCommaAndNamesPortRegisters)
{
    struct TRow {
        bool Gpio;
        const char* Name;
        const char* Register;
        const char* Bit;
        const char* Operand;
    };
    const TRow rows[] = {
        {false, "RB.3", "PORTB", "3", "PORTB,3"},
        {false, "RB", "PORTB", "", "PORTB"},
        {false, "STATUS,C", "STATUS", "C", "STATUS,C"},
        {false, "A.B,C", "A", "B,C", "A,B,C"},
        {false, "GP.1", "GP", "1", "GP,1"},
        {false, "Rb.1", "Rb", "1", "Rb,1"},
        {false, "RBX.1", "RBX", "1", "RBX,1"},
        {false, "FLAGS.", "FLAGS", "", "FLAGS,"},
        {true, "GP.1", "GPIO", "1", "GPIO,1"},
        {true, "RB.1", "RB", "1", "RB,1"},
        {false, "", "", "", ""},
    };
    // The name splits at its first '.' or ','. R followed by one uppercase letter becomes PORTx.
    // GP becomes GPIO only when GpioPorts is set, and R names then stay as written. A separator
    // always puts a comma in the operand, even before an empty bit.
    for (const TRow& row : rows) {
        PicDevice.GpioPorts = row.Gpio;
        const TPortRegister split = PortRegisterName(row.Name);
        EXPECT_EQ(split.Register, row.Register) << row.Name;
        EXPECT_EQ(split.Bit, row.Bit) << row.Name;
        EXPECT_EQ(split.Operand, row.Operand) << row.Name;
    }
    // PicDevice is set back to a default-built record.
    PicDevice = TPicDevice{};
}

TEST(IsAutoSignalName, EmptyBitAndNumberedNamesAreAutomatic)
{
    // Empty names, names with a bit, and S or _ followed only by digits are automatic. A bare S or
    // _, letters after the digits, a lowercase s or another letter make a name that is not.
    for (const char* name : {"", "RB.1", ".", "S1", "S123", "_7"})
        EXPECT_TRUE(IsAutoSignalName(name)) << name;
    for (const char* name : {"S", "_", "S1_SPEED", "SPEED", "CNT", "s1", "X1"})
        EXPECT_FALSE(IsAutoSignalName(name)) << name;
}

TEST_F(RamAllocation, TheVariableListLeavesOutPortsAndAutomaticNames)
{
    UseDevice(MidRange16F887());
    AddDeclarations([] {
        DeclareSignal("RB.0", 1, false, otOutput);
        DeclareSignal("S12", 1, false, otOutput);
        DeclareSignal("COUNT", 2, false, otOutput);
        DeclareSignal("FLAGS.1", 1, false, otOutput);
    });
    AllocateRam();
    std::vector<std::string> names = {"stale"};
    // The list is replaced, not appended to. The port RB and the automatic S12 are left out, both
    // bytes of COUNT appear, and FLAGS.1 lists its variable FLAGS.
    FillVariableList(names);
    EXPECT_EQ(names, (std::vector<std::string>{"COUNT", "COUNT_1", "FLAGS"}));
}

TEST_F(RamAllocation, FindSignalGivesTheDataWordThatStaysInPlace)
{
    UseDevice(Pic18F4520());
    AddDeclarations([] { DeclareSignal("COUNT", 1, false, otOutput); });
    AllocateRam();
    // The pointer is to the record's data word. It stays the same across 100 more declarations,
    // and names are matched case sensitively.
    uint32_t* data = FindSignal("COUNT");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(*data, 0u);
    *data = 42;
    for (int i = 0; i < 100; ++i)
        DeclareSignal("V" + std::to_string(i), 1, false, otOutput);
    EXPECT_EQ(FindSignal("COUNT"), data);
    EXPECT_EQ(*data, 42u);
    EXPECT_EQ(FindSignal("count"), nullptr);
}

} // namespace

namespace {

// Holds every RAM map byte's names and each signal's name, port flag, direction and initial; two
// snapshots are compared as a whole.
struct TAllocationSnapshot {
    std::vector<std::string> Names; // per RAM map byte
    std::vector<std::tuple<std::string, bool, std::string, std::string>> Signals;
    bool operator==(const TAllocationSnapshot&) const = default;
};

TAllocationSnapshot Snapshot()
{
    TAllocationSnapshot s;
    for (const TRamMapEntry& entry : RamMap)
        s.Names.push_back(entry.Names);
    for (const TSignalRec& rec : SignalList)
        s.Signals.emplace_back(rec.Name, rec.Port, rec.Direction, rec.Initial);
    return s;
}

// Names declared again, aliases, registers of the device, bits of ports and
// of variables, multi-byte signals.
void DeclareMixedNames()
{
    AllocateVariable("X", 1);
    AllocateVariable("X", 4);
    PlaceVariable("LOW", 2, 3);
    AllocateVariable("LOW", 1);
    AllocateVariable("LOW_1", 1);
    AllocateVariable("STATUS", 1);
    DeclareSignal("RB.1", 1, false, otOutput);
    DeclareSignal("RB.2", 1, true, otInput);
    DeclareSignal("CNT", 2, false, otOutput);
    DeclareSignal("CNT.3", 1, true, otOutput);
    DeclareSignal("CNT_1", 1, false, otInput);
    DeclareSignal("X.7", 1, true, otOutput);
    // Forty bit declarations over S0 to S24 repeat the first fifteen names with other bits, and
    // every third one is inverted.
    for (int i = 0; i < 40; ++i)
        DeclareSignal("S" + std::to_string(i % 25) + "." + std::to_string(i % 8), 1, i % 3 == 0, otOutput);
}

} // namespace

// The allocation of a plan looks names up in indexes of the RAM map and the
// signal list; the same declarations made one by one, each walking the map
// and the list, give the same bytes and records.
TEST_F(RamAllocation, IndexedLookUpsOfAPlanFindWhatWalksFind)
{
    UseDevice(MidRange16F887());
    AddDeclarations(DeclareMixedNames);
    AllocateRam();
    const TAllocationSnapshot indexed = Snapshot();

    // The second allocation has no elements, so DeclareMixedNames runs afterwards on its own. LOW
    // keeping byte 3 and S24 getting a byte show both runs made the same declarations.
    ObjList.Clear();
    AllocateRam();
    DeclareMixedNames();
    EXPECT_TRUE(Snapshot() == indexed);
    EXPECT_EQ(AddressOf("LOW"), 3);
    EXPECT_NE(AddressOf("S24"), -1);
}
