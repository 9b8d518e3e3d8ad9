// Wires ended on a junction through the sheet window of the running main
// window, as a user draws them, on plans of several devices and blocks: the
// plan saved afterwards opens again, and Ctrl+Z steps back through the
// wires, with no message.

#include "MainFormFixture.h"

#include "SheetTestSupport.h"
#include "WireGestures.h"

#include "app/sheet/SheetWindows.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OKnoten.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "support/RandomPlan.h"

#include <QApplication>
#include <QTest>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct TJunctionPlan {
    const char* Name;
    const char* Device;
    int DriverType;
    int InputType;
};

void PrintTo(const TJunctionPlan& plan, std::ostream* out) { *out << plan.Name; }

// A block's output and a bit input of each of four blocks to its right.
class TJunctionWireTest : public TMainFormTest, public ::testing::WithParamInterface<TJunctionPlan> {
protected:
    TJunctionWireTest()
    {
        ProjectSettings.DeviceName = GetParam().Device;
        LoadProjectDevice();
        OpenSheetWindow(0);
        output = FirstPin(*PlaceOnFirstPage(GetParam().DriverType, 20, 100), otOutput);
        for (int i = 0; i < 4; ++i)
            inputs.push_back(FirstPin(*PlaceOnFirstPage(GetParam().InputType, 250, 160 + 80 * i), otInput));
        form->ProjectRefresh();
    }

    TWorkWin& Sheet() { return *WorkWindows[0]; }
    void DrawWire(QPoint from, QPoint to)
    {
        DragOnSheet(Sheet(), from, to);
        QApplication::processEvents();
    }
    // The corner the first wire made before the first input.
    TOKnoten* Junction() const { return AsNode(inputs[0]->Connected); }
    // The output to the first input, so that a corner appears; then the
    // second and the third input onto that corner, which then joins four
    // wires. Result: the plan before each wire.
    std::vector<std::vector<uint8_t>> DrawFourWiresOnTheJunction()
    {
        std::vector<std::vector<uint8_t>> before{SaveComparable()};
        DrawWire(GrabPoint(*output), GrabPoint(*inputs[0]));
        for (int i = 1; i < 3; ++i) {
            before.push_back(SaveComparable());
            DrawWire(GrabPoint(*inputs[i]), GrabPoint(*Junction()));
        }
        return before;
    }

    TOAnschluss* output = nullptr;
    std::vector<TOAnschluss*> inputs;
};

TEST_P(TJunctionWireTest, FourWiresOnAJunctionSaveOpenAndUndoWithNoMessage)
{
    ASSERT_TRUE(output && inputs[3]);
    const std::vector<std::vector<uint8_t>> before = DrawFourWiresOnTheJunction();
    ASSERT_NE(Junction(), nullptr);
    ASSERT_EQ(Junction()->LinkCount, 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(inputs[i]->Connected, nullptr) << DescribePlan();
    const std::vector<uint8_t> drawn = SaveComparable();

    ProjectFileName = folder.File("plan.pic");
    WriteProjectFile(ProjectFileName);
    ASSERT_TRUE(form->OpenProjectFile());
    EXPECT_EQ(ProjectSettings.DeviceName, GetParam().Device);
    EXPECT_EQ(SaveComparable(), drawn);

    for (int wire = 2; wire >= 0; --wire) {
        QTest::keyClick(&Sheet(), Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(SaveComparable(), before[static_cast<size_t>(wire)]) << "undo to before wire " << wire + 1;
    }
    EXPECT_FALSE(Shown(DamagedFileMessage));
    EXPECT_TRUE(sink->Messages.empty());
}

TEST_P(TJunctionWireTest, AFifthWireOnTheFullJunctionIsRefused)
{
    ASSERT_TRUE(output && inputs[3]);
    DrawFourWiresOnTheJunction();
    const std::vector<uint8_t> full = SaveComparable();
    DrawWire(GrabPoint(*inputs[3]), GrabPoint(*Junction()));
    EXPECT_EQ(inputs[3]->Connected, nullptr);
    EXPECT_EQ(SaveComparable(), full);
}

const TJunctionPlan junctionPlans[] = {
    {"GatesOn16F887", "PIC16F887", otGatter, otGatter},
    {"ClockToLcdTextsOn16F505", "PIC16F505", otTimer, otLCDText},
    {"ClockToFlipFlopsOn16F887", "PIC16F887", otTimer, otRSFF},
};

INSTANTIATE_TEST_SUITE_P(Plans, TJunctionWireTest, ::testing::ValuesIn(junctionPlans),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
