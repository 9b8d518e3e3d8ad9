#include "blocks/periph/OBoot.h"

#include "blocks/periph/OBootCode.h"

#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/DFehler.h"
#include "model/DeviceLacks.h"
#include "model/PicDevice.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "support/ElementFixture.h"
#include "support/EmitterDevice.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

class Boot : public TElementTest {
protected:
    TOBoot* NewBoot() { return static_cast<TOBoot*>(CreateObjectByType(otBoot, 100, 100)); }

    static std::vector<std::string> Texts(const TRecordingCanvas& canvas)
    {
        std::vector<std::string> texts;
        for (const TDrawOp& op : canvas.OfKind("text"))
            texts.push_back(op.Text);
        return texts;
    }

    static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

} // namespace

TEST_F(Boot, NewBlockDrawsTheLowActiveActivationPinAndTheLedPin)
{
    TEmitterDevice device("PIC16F887", false);
    TOBoot* boot = NewBoot();
    EXPECT_EQ(boot->Name, "Boot-Loader");
    EXPECT_EQ(boot->Enter->Name, "RE.3");
    EXPECT_EQ(boot->Enter->Inverted, 1);
    TRecordingCanvas canvas;
    boot->Draw(canvas, 0, 0);
    const std::vector<std::string> texts = Texts(canvas);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Activation-PIN = /RE.3"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "LED-PIN        = RB.0"), texts.end());
    EXPECT_EQ(boot->Width, canvas.TextWidth("Activation-PIN = /RE.3") + 30);

    boot->LedUsed = false;
    boot->ActivationHigh = true;
    TRecordingCanvas again;
    boot->Draw(again, 0, 0);
    const std::vector<std::string> changed = Texts(again);
    EXPECT_NE(std::find(changed.begin(), changed.end(), "Activation-PIN = RE.3"), changed.end());
    EXPECT_NE(std::find(changed.begin(), changed.end(), "LED-PIN        = N.C."), changed.end());
}

TEST_F(Boot, RecordRoundTripKeepsTheFieldsAndRefusesCorruptOnes)
{
    TOBoot* boot = NewBoot();
    boot->LedUsed = false;
    boot->ActivationHigh = true;
    boot->ActivationPin = "RB.7";
    boot->LedPin = "RD.1";
    boot->IgnoreEeprom = 1;
    boot->BaudIndex = 6;
    TPrjWriter out;
    boot->Save(out);
    const std::vector<uint8_t> bytes = out.Bytes();
    // ..., "RB.7", "RD.1", two reserved zero bytes, ignore EEPROM, baud index.
    const std::vector<uint8_t> tail(bytes.end() - 14, bytes.end());
    EXPECT_EQ(tail, (std::vector<uint8_t>{4, 'R', 'B', '.', '7', 4, 'R', 'D', '.', '1', 0, 0, 1, 6}));

    TOBoot copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_FALSE(copy.LedUsed);
    EXPECT_TRUE(copy.ActivationHigh);
    EXPECT_EQ(copy.ActivationPin, "RB.7");
    EXPECT_EQ(copy.LedPin, "RD.1");
    EXPECT_EQ(copy.IgnoreEeprom, 1);
    EXPECT_EQ(copy.BaudIndex, 6);
    TPrjWriter again;
    copy.Save(again);
    EXPECT_EQ(again.Bytes(), bytes);

    // Reserved bytes that are not zero are read over and written as zero.
    std::vector<uint8_t> reserved = bytes;
    reserved[reserved.size() - 4] = 0x55;
    reserved[reserved.size() - 3] = 0xAA;
    TOBoot fromReserved(0, 0);
    TPrjReader reservedIn(reserved);
    fromReserved.Load(reservedIn);
    TPrjWriter zeroed;
    fromReserved.Save(zeroed);
    EXPECT_EQ(zeroed.Bytes(), bytes);

    struct TCorrupt {
        size_t FromEnd;
        uint8_t Value;
    };
    for (const TCorrupt& corrupt : {TCorrupt{1, 7}, TCorrupt{2, 2}}) {
        std::vector<uint8_t> bad = bytes;
        bad[bad.size() - corrupt.FromEnd] = corrupt.Value;
        TOBoot target(0, 0);
        TPrjReader badIn(bad);
        EXPECT_THROW(target.Load(badIn), PrjIOError);
        EXPECT_EQ(target.BaudIndex, 3);
        EXPECT_EQ(target.IgnoreEeprom, 0);
        EXPECT_EQ(target.ActivationPin, TOBoot(0, 0).ActivationPin);
    }
}

// In the running program an active ENTER level jumps into the loader.
TEST_F(Boot, EnterPinTestJumpsToTheLoaderOnlyWhenConnected)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    TOBoot* boot = NewBoot();
    struct TRow {
        std::string Signal;
        uint8_t Inverted;
        std::string Test; // the skip that guards the jump; empty: no code
    };
    for (const TRow& row : {TRow{"RE.3", 1, "BTFSC PORTE,3"}, TRow{"RB.4", 0, "BTFSS PORTB,4"}, TRow{".", 1, ""}}) {
        boot->Enter->Name = row.Signal;
        boot->Enter->Inverted = row.Inverted;
        StartEmitterPass();
        boot->GenMain();
        if (row.Test.empty()) {
            EXPECT_EQ(AsmFile, "");
            continue;
        }
        EXPECT_TRUE(Contains(AsmFile, row.Test)) << AsmFile;
        const size_t test = AsmFile.find(row.Test);
        const size_t toNoBoot = AsmFile.find("GOTO NO_BOOT");
        const size_t toLoader = AsmFile.find("GOTO BLStart");
        const size_t label = AsmFile.find("NO_BOOT:");
        EXPECT_LT(test, toNoBoot);
        EXPECT_LT(toNoBoot, toLoader);
        EXPECT_LT(toLoader, label);
        EXPECT_NE(label, std::string::npos);
    }
}

// Devices that cannot write their own flash, and the baseline core, get no
// loader: the hint names the device and the program starts as without it.
// A device that cannot take the loader refuses the block at Check, before
// any source is written, naming the block and the device and saying why:
// no loader for the core (96), flash sizes no data sheet in the table gives
// (620), or no program-memory self-write (621); nothing is reserved and
// nothing written for it.
TEST_F(Boot, DevicesWithoutSelfWriteRefuseTheBlockAtCheck)
{
    struct TRow {
        const char* Device;
        int Message;
    };
    for (const TRow row : {TRow{"PIC12F509", 96}, TRow{"PIC16F628A", 621}, TRow{"PIC16F690", 621},
                           TRow{"PIC16F946", 621}, TRow{"PIC18F46J50", 620}}) {
        const char* name = row.Device;
        TEmitterDevice device(name, false);
        ASSERT_TRUE(device.Loaded()) << name;
        TOBoot* boot = NewBoot();
        boot->Enter->Name = "RB.0";
        ClearRequirements();
        sink.Messages.clear();
        boot->Check();
        ASSERT_EQ(sink.Messages.size(), 1u) << name;
        EXPECT_EQ(sink.Messages[0].Kind, mkError);
        EXPECT_TRUE(sink.Shows(row.Message)) << sink.Messages[0].Text;
        EXPECT_TRUE(Contains(sink.Messages[0].Text, boot->Name)) << sink.Messages[0].Text;
        EXPECT_TRUE(Contains(sink.Messages[0].Text, PicDevice.Name)) << sink.Messages[0].Text;
        sink.Messages.clear();
        uint16_t temp = 0;
        boot->CollectRequirements(temp);
        EXPECT_TRUE(sink.Messages.empty()) << name;
        EXPECT_FALSE(BootLoaderUsed);
        EXPECT_EQ(BootLoaderSize, 0u);
        StartEmitterPass();
        boot->GenMain();
        boot->GenAfterMain();
        EXPECT_EQ(AsmFile, "") << name;
        ObjList.Clear();
    }
}

// The size the ROM display adds is the generated loader's own: whole erase
// blocks, and on the enhanced core and PIC18 as on the mid-range core the
// activation level decides the entry test.
TEST_F(Boot, LoaderSizeIsWholeEraseBlocksAndTheEntryTestFollowsTheLevel)
{
    for (const char* name : {"PIC16F887", "PIC16F1825", "PIC18F4520"}) {
        TEmitterDevice device(name, false);
        ASSERT_TRUE(device.Loaded()) << name;
        TOBoot* boot = NewBoot();
        boot->LedPin = boot->ActivationPin = "RC.2";
        for (bool high : {false, true}) {
            boot->ActivationHigh = high;
            ClearRequirements();
            uint16_t temp = 0;
            boot->CollectRequirements(temp);
            EXPECT_TRUE(BootLoaderUsed);
            ASSERT_GT(BootLoaderSize, 0u);
            EXPECT_EQ(BootLoaderSize % PicDevice.FlashEraseBlock, 0u) << name;
            StartEmitterPass();
            boot->GenAfterMain();
            const std::string check = AsmFile.substr(AsmFile.find("BLCheck:"));
            EXPECT_TRUE(Contains(check.substr(0, check.find("BLInit:")), high ? "BTFSS BLEntryPin" : "BTFSC BLEntryPin"))
                << name << " high " << high;
            EXPECT_TRUE(Contains(AsmFile, "ORG 0x000000")) << name;
        }
        ObjList.Clear();
    }
}

namespace {

// The pins a new block takes on a device.
struct TDefaultPins {
    std::string Activation;
    std::string Led;
};

TDefaultPins NewBlockPins()
{
    TOBoot boot(0, 0);
    EXPECT_EQ(boot.Enter->Name, boot.ActivationPin) << "ENTER starts on the activation pin";
    return {boot.ActivationPin, boot.LedPin};
}

} // namespace

// RE.3 and RB.0 where the device has them; else the pin that doubles as
// reset input for the activation and an ordinary output for the LED.
TEST_F(Boot, NewBlockKeepsTheUsualPinsWhereTheDeviceHasThemAndTakesItsOwnElsewhere)
{
    struct TRow {
        const char* Device;
        const char* Activation;
        const char* Led;
    };
    for (const TRow& row : {TRow{"PIC16F887", "RE.3", "RB.0"}, TRow{"PIC18F4520", "RE.3", "RB.0"},
                            TRow{"PIC16F1825", "RA.3", "RC.0"}, TRow{"PIC16F876A", "RA.3", "RB.0"}}) {
        TEmitterDevice device(row.Device, false);
        ASSERT_TRUE(device.Loaded()) << row.Device;
        const TDefaultPins pins = NewBlockPins();
        EXPECT_EQ(pins.Activation, row.Activation) << row.Device;
        EXPECT_EQ(pins.Led, row.Led) << row.Device;
    }
}

// A plan moved to a device without the block's pins: each missing pin is
// reported once, with the block's name once and what the pin is for.
TEST_F(Boot, EachPinTheDeviceLacksIsReportedOnceNamingTheBlock)
{
    TEmitterDevice from("PIC16F887", false);
    TOBoot* boot = NewBoot();
    TEmitterDevice to("PIC16F1825", false);
    ASSERT_TRUE(to.Loaded());
    const auto count = [](const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    struct TRow {
        std::string Enter; // the ENTER pin's signal
        std::vector<std::string> Lacks;
    };
    for (const TRow& row : {TRow{"RE.3", {"RB.0 (LED-PIN)", "RE.3 (ENTER)"}},
                            TRow{"RA.2", {"RE.3 (Activation-PIN)", "RB.0 (LED-PIN)"}}}) {
        boot->Enter->Name = row.Enter;
        sink.Messages.clear();
        CheckAllObjects();
        ASSERT_EQ(sink.Messages.size(), row.Lacks.size()) << row.Enter;
        for (size_t i = 0; i < row.Lacks.size(); ++i) {
            const std::string& text = sink.Messages[i].Text;
            EXPECT_TRUE(Contains(text, row.Lacks[i])) << text;
            EXPECT_EQ(count(text, boot->Name), 1u) << text;
            EXPECT_EQ(count(text, row.Lacks[i].substr(0, 4)), 1u) << text;
        }
    }
}

namespace {

std::vector<std::string> AllDevices()
{
    TEmitterDevice any("PIC16F887", false);
    std::vector<std::string> names;
    std::string text;
    FillDeviceList(names, text);
    return names;
}

} // namespace

// Wherever the loader is offered a new block passes Check as it comes: its
// pins are pins of the device, apart from each other and from the loader's
// UART.
TEST_F(Boot, NewBlockTakesOnlyPinsTheDeviceHasOnEveryDeviceWithTheLoader)
{
    std::set<uint16_t> cores;
    for (const std::string& name : AllDevices()) {
        TEmitterDevice device(name, false);
        ASSERT_TRUE(device.Loaded()) << name;
        if (!BootLoaderAvailable())
            continue;
        cores.insert(PicDevice.CoreFamily);
        TOBoot* boot = NewBoot();
        for (const std::string& pin : {boot->ActivationPin, boot->LedPin, boot->Enter->Name}) {
            EXPECT_FALSE(DeviceLacksPort(pin)) << name << " " << pin;
            EXPECT_NE(pin, PicDevice.Uart[0].TxPin) << name;
            EXPECT_NE(pin, PicDevice.Uart[0].RxPin) << name;
        }
        EXPECT_NE(boot->ActivationPin, boot->LedPin) << name;
        sink.Messages.clear();
        CheckAllObjects();
        for (const TRecordedMessage& m : sink.Messages)
            ADD_FAILURE() << name << ": " << m.Text;
        ObjList.Clear();
    }
    EXPECT_EQ(cores, (std::set<uint16_t>{cfMidRange, cfEnhanced, cfPic18}));
}
