// Wires ended on a junction through the sheet window of the running main
// window, as a user draws them: the plan saved afterwards opens again, and
// Ctrl+Z steps back through the wires, with no message.

#include "MainFormFixture.h"

#include "SheetTestSupport.h"
#include "WireGestures.h"

#include "app/sheet/SheetWindows.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OKnoten.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/ProjectFile.h"
#include "support/RandomPlan.h"

#include <QApplication>
#include <QTest>

#include <vector>

namespace {

TOAnschluss* FirstPin(const TOBauteil& block, uint8_t type)
{
    for (TOBauteil* child = block.FirstChild; child; child = child->NextSibling)
        if (child->Typ == type)
            return dynamic_cast<TOAnschluss*>(child);
    return nullptr;
}

// A gate's output and the first inputs of four gates to its right.
class TJunctionWireTest : public TMainFormTest {
protected:
    TJunctionWireTest()
    {
        OpenSheetWindow(0);
        output = FirstPin(*AddGate(0, 20, 100), otOutput);
        for (int i = 0; i < 4; ++i)
            inputs.push_back(FirstPin(*AddGate(0, 250, 160 + 60 * i), otInput));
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

TEST_F(TJunctionWireTest, FourWiresOnAJunctionSaveOpenAndUndoWithNoMessage)
{
    const std::vector<std::vector<uint8_t>> before = DrawFourWiresOnTheJunction();
    ASSERT_NE(Junction(), nullptr);
    ASSERT_EQ(Junction()->LinkCount, 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(inputs[i]->Connected, nullptr) << DescribePlan();
    const std::vector<uint8_t> drawn = SaveComparable();

    ProjectFileName = folder.File("plan.pic");
    WriteProjectFile(ProjectFileName);
    ASSERT_TRUE(form->OpenProjectFile());
    EXPECT_EQ(SaveComparable(), drawn);

    for (int wire = 2; wire >= 0; --wire) {
        QTest::keyClick(&Sheet(), Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(SaveComparable(), before[static_cast<size_t>(wire)]) << "undo to before wire " << wire + 1;
    }
    EXPECT_FALSE(Shown(DamagedFileMessage));
    EXPECT_TRUE(sink->Messages.empty());
}

TEST_F(TJunctionWireTest, AFifthWireOnTheFullJunctionIsRefused)
{
    DrawFourWiresOnTheJunction();
    const std::vector<uint8_t> full = SaveComparable();
    DrawWire(GrabPoint(*inputs[3]), GrabPoint(*Junction()));
    EXPECT_EQ(inputs[3]->Connected, nullptr);
    EXPECT_EQ(SaveComparable(), full);
}

} // namespace
