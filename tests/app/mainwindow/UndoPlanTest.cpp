// Undo as a user reaches it: an edit on the sheet window, then Ctrl+Z gives
// back the plan as it was, references by name and wires included.

#include "MainFormFixture.h"

#include "SheetTestSupport.h"

#include "app/mainwindow/Palette.h"
#include "app/sheet/SheetWindows.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OData.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/periph/OBusData.h"
#include "blocks/periph/OLCDText.h"
#include "model/DeviceFile.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/RandomPlan.h"
#include "support/ScopedDeviceFile.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace {

using TUndoPlanTest = TMainFormTest;

// An LCD text on its module, and an I2C data block on its base whose DIN1 a
// data block drives.
struct TPeripheralPlan {
    TOBauteil* Module;
    TOLCDText* Text;
    TOBauteil* Base;
    TOBusData* Data;
};

// Creation order matters: the undo test reads the LCD text and the bus data back as ObjList
// entries 1 and 3.
TPeripheralPlan BuildPeripheralPlan()
{
    TPeripheralPlan plan{};
    plan.Module = CreateObjectByType(otLCDBase, 100, 100);
    plan.Text = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 400, 100));
    plan.Base = CreateObjectByType(otIIBase, 100, 400);
    plan.Data = static_cast<TOBusData*>(CreateObjectByType(otIIData, 600, 400));
    auto* source = static_cast<TOData*>(CreateObjectByType(otData, 200, 600));
    RefreshLikeTheEditor();
    // The names are copied only after the refresh above, so the references match the names as they
    // stand once it has run.
    plan.Text->DisplayName = plan.Module->Name;
    plan.Data->Interface = plan.Base->Name;
    plan.Data->Device = "EE";
    plan.Data->Function = "WRITE";
    // DataIn[0] is wired only after Layout, which runs once the device and function are set.
    plan.Data->Layout();
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 400, 620));
    // The node joins the data block's output to DIN1. This is the wire whose survival across undo
    // is checked at the end.
    NodeConnect(node, source->Output);
    NodeConnect(node, plan.Data->DataIn[0]);
    RefreshLikeTheEditor();
    return plan;
}

TEST_F(TUndoPlanTest, CtrlZAfterPlacingAGateKeepsThePeripheralLinksAndWires)
{
    // The device file defines EE on I2C, with a WRITE function that uses DIN1. The inner scope
    // closes the file before the plan is built from it.
    TScopedDeviceFile deviceFile("");
    {
        TDeviceFile file;
        ASSERT_TRUE(file.Open(deviceFile.Path()));
        file.Write("EE_I2C", "CC", "1010");
        file.Write("EE_I2C", "WRITE", "START,WRITE(CC,BADR,WR),WRITE(DIN1),STOP");
        file.WriteDevices(bkI2C, {"EE"});
    }
    OpenSheetWindow(0);
    const TPeripheralPlan plan = BuildPeripheralPlan();
    form->ProjectRefresh();
    const std::string moduleName = plan.Module->Name;
    const std::string baseName = plan.Base->Name;
    // The snapshot is taken after ProjectRefresh, and after undo the saved plan must match it byte
    // for byte.
    const std::vector<uint8_t> before = SaveComparable();
    const size_t count = ObjList.size();

    TWorkWin& sheet = *WorkWindows[0];
    form->Palette()->ButtonForType(otGatter)->click();
    ClickSheet(sheet, {1000, 1000});
    // Ends the placement mode the palette button set, once the gate is placed.
    InsertType = 0;
    ASSERT_EQ(ObjList.size(), count + 1);
    ASSERT_TRUE(form->Action("AcRueckgaengig")->isEnabled());

    form->activateWindow();
    // The form is activated first so the key press reaches the window that handles Ctrl+Z.
    // processEvents lets the undo run before the checks.
    QTest::keyClick(&sheet, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();

    ASSERT_EQ(ObjList.size(), count);
    EXPECT_EQ(SaveComparable(), before);
    const auto* text = dynamic_cast<const TOLCDText*>(ObjList.at(1));
    const auto* data = dynamic_cast<const TOBusData*>(ObjList.at(3));
    ASSERT_TRUE(text && data);
    EXPECT_EQ(text->DisplayName, moduleName);
    EXPECT_EQ(data->Interface, baseName);
    EXPECT_NE(data->DataIn[0]->Connected, nullptr) << "DIN1 keeps its wire";
}

} // namespace
