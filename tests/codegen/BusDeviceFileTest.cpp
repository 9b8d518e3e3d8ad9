// An I2C data block whose device or function the device file lacks keeps its
// pins, their names and wires through open and save; Check and the block's
// text name what is missing, and once the file holds the device again the
// block builds as before.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/periph/OIIData.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/RamAlloc.h"
#include "support/GhostBusPlan.h"
#include "support/PicSim.h"
#include "support/RecordingCanvas.h"
#include "support/ScopedDeviceFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// What the main window does after a change or an open.
void Refresh()
{
    TidyProject();
    AllocateRam();
    LayoutAllObjects();
}

// The file's bytes apart from its last-change date.
std::vector<uint8_t> SavedBytes()
{
    std::vector<uint8_t> bytes = WriteProjectBytes();
    std::memset(bytes.data() + 7 + 270, 0, 8);
    return bytes;
}

std::vector<std::string> Texts(TOBauteil& block)
{
    TRecordingCanvas canvas;
    block.Draw(canvas, 0, 0);
    std::vector<std::string> texts;
    for (const TDrawOp& op : canvas.OfKind("text"))
        texts.push_back(op.Text);
    return texts;
}

bool Holds(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class BusDeviceFile : public ::testing::Test {
protected:
    BusDeviceFile()
    {
        AddGhostBusPlan();
        Refresh();
    }
    ~BusDeviceFile() override { ClearProject(); }

    TScopedDeviceFile file_{GhostDeviceFile};
    TSourceProject project_{"PIC16F887"};
    TTempDir dir_;
};

} // namespace

TEST_F(BusDeviceFile, AMissingDeviceKeepsEveryPinNameAndWireAndIsNamedUntilTheFileHoldsItAgain)
{
    const TOIIData* before = FindGhostDataBlock();
    const std::string wire = before->DataIn[1]->Name;
    ASSERT_NE(before->DataIn[1]->Connected, nullptr);

    file_.Write(GhostlessDeviceFile);
    Refresh();
    const std::vector<uint8_t> first = SavedBytes();
    ClearProject();
    ASSERT_EQ(ReadProjectBytes(first), prLoaded);
    LoadProjectDevice();
    Refresh();
    EXPECT_EQ(SavedBytes(), first) << "open and save again change nothing";

    TOIIData* data = FindGhostDataBlock();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Clock->Name, "RB.0");
    EXPECT_EQ(data->Address->Name, "16");
    EXPECT_EQ(data->DataIn[0]->Name, "90");
    EXPECT_EQ(data->DataIn[1]->Name, wire);
    EXPECT_NE(data->DataIn[1]->Connected, nullptr);
    EXPECT_EQ(data->DataOut[0]->Name, "RESULT");
    for (const TOAnschluss* pin : {data->Address, data->DataIn[0], data->DataIn[1], data->DataOut[0]})
        EXPECT_TRUE(pin->Visible) << pin->Description;

    const std::string missingDevice = data->Name + ": GHOST " + MessageText(DeviceMissingMessage);
    project_.Sink.Messages.clear();
    CompilePlanSource(dir_.File("missing.asm"));
    ASSERT_FALSE(project_.Sink.Messages.empty());
    EXPECT_EQ(project_.Sink.Messages[0].Text, missingDevice);
    EXPECT_TRUE(Holds(Texts(*data), MessageText(DeviceMissingMessage)));

    file_.Write(GhostWithoutFunctionDeviceFile);
    Refresh();
    EXPECT_EQ(SavedBytes(), first) << "a missing function loses nothing either";
    project_.Sink.Messages.clear();
    CompilePlanSource(dir_.File("missing.asm"));
    ASSERT_FALSE(project_.Sink.Messages.empty());
    EXPECT_EQ(project_.Sink.Messages[0].Text, data->Name + ": GHOST - XFER " + MessageText(FunctionMissingMessage));
    EXPECT_TRUE(Holds(Texts(*data), MessageText(FunctionMissingMessage)));

    // The device file completed: the block is whole and builds.
    file_.Write(GhostDeviceFile);
    Refresh();
    EXPECT_EQ(data->DataIn[1]->Name, wire);
    EXPECT_FALSE(Holds(Texts(*data), MessageText(DeviceMissingMessage)));
    project_.Sink.Messages.clear();
    TPicSim sim;
    TAssembly assembly;
    EXPECT_TRUE(BuildPlanProgram(project_.Sink, dir_.File("whole.asm"), sim, assembly));
}

// With the device in the file, a pin the function does not use is still
// hidden and loses its name, as the function decides the block's pins.
TEST_F(BusDeviceFile, AKnownFunctionStillDecidesThePins)
{
    file_.Write("[I2CDevices]\nCount=1\nDevice0=GHOST_I2C\n[GHOST_I2C]\nCC=1010\nXFER=START,WRITE(DIN1),STOP\n");
    Refresh();
    const TOIIData* data = FindGhostDataBlock();
    EXPECT_TRUE(data->DataIn[0]->Visible);
    EXPECT_EQ(data->DataIn[0]->Name, "90");
    for (const TOAnschluss* pin : {data->Address, data->DataIn[1], data->DataOut[0]}) {
        EXPECT_FALSE(pin->Visible) << pin->Description;
        EXPECT_EQ(pin->Name, "") << pin->Description;
    }
}
