// Wires ended on a junction through the sheet window of the running main
// window, as a user draws them: the plan saved afterwards opens again, and
// Ctrl+Z steps back through the wires, with no message.

#include "MainFormFixture.h"

#include "SheetTestSupport.h"

#include "app/sheet/SheetWindows.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OKnoten.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "support/RandomPlan.h"

#include <QApplication>
#include <QTest>

#include <vector>

namespace {

class TJunctionWireTest : public TMainFormTest {
protected:
    TJunctionWireTest()
    {
        OpenSheetWindow(0);
        driver = AddGate(0, 20, 100);
        for (int i = 0; i < 4; ++i)
            inputs.push_back(FirstInput(*AddGate(0, 250, 160 + 60 * i)));
        form->ProjectRefresh();
    }

    static TOBauteil* FirstInput(const TOBauteil& block)
    {
        for (TOBauteil* child = block.FirstChild; child; child = child->NextSibling)
            if (child->Typ == otInput)
                return child;
        return nullptr;
    }
    static QPoint Middle(const TOBauteil& pin)
    {
        int x = 0, y = 0;
        pin.AbsolutePos(x, y);
        return {x + 10, y + 5};
    }
    TWorkWin& Sheet() { return *WorkWindows[0]; }
    void DrawWire(QPoint from, QPoint to)
    {
        SendSheetMouse(Sheet(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        SendSheetMouse(Sheet(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        SendSheetMouse(Sheet(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // The corner the first wire made before the first input: the junction.
    TOKnoten* Junction() const { return AsNode(static_cast<TOAnschluss*>(inputs[0])->Connected); }
    // The first wire to the first input, then one from the second and the
    // third input to the junction, which then joins four wires; the plan
    // before each wire.
    std::vector<std::vector<uint8_t>> DrawFourWiresOnTheJunction()
    {
        std::vector<std::vector<uint8_t>> before{SaveComparable()};
        DrawWire(Middle(*OutputPin()), Middle(*inputs[0]));
        for (int i = 1; i < 3; ++i) {
            before.push_back(SaveComparable());
            DrawWire(Middle(*inputs[i]), {Junction()->X + 5, Junction()->Y + 5});
        }
        return before;
    }
    TOBauteil* OutputPin() const
    {
        for (TOBauteil* child = driver->FirstChild; child; child = child->NextSibling)
            if (child->Typ == otOutput)
                return child;
        return nullptr;
    }

    TOBauteil* driver = nullptr;
    std::vector<TOBauteil*> inputs;
};

TEST_F(TJunctionWireTest, FourWiresOnAJunctionSaveOpenAndUndoWithNoMessage)
{
    const std::vector<std::vector<uint8_t>> before = DrawFourWiresOnTheJunction();
    ASSERT_NE(Junction(), nullptr);
    ASSERT_EQ(Junction()->LinkCount, 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(static_cast<TOAnschluss*>(inputs[i])->Connected, nullptr) << DescribePlan();
    const std::vector<uint8_t> drawn = SaveComparable();

    ProjectFileName = folder.File("plan.pic");
    WriteProjectFile(ProjectFileName);
    ASSERT_TRUE(form->OpenProjectFile());
    EXPECT_EQ(SaveComparable(), drawn);

    for (int step = 2; step >= 0; --step) {
        QTest::keyClick(&Sheet(), Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(SaveComparable(), before[static_cast<size_t>(step)]) << "undo to before wire " << step + 1;
    }
    EXPECT_FALSE(Shown(DamagedFileMessage));
    EXPECT_TRUE(sink->Messages.empty());
}

TEST_F(TJunctionWireTest, AFifthWireOnTheFullJunctionIsRefused)
{
    DrawFourWiresOnTheJunction();
    TOBauteil* fifth = inputs[3];
    const std::vector<uint8_t> full = SaveComparable();
    DrawWire(Middle(*fifth), {Junction()->X + 5, Junction()->Y + 5});
    EXPECT_EQ(static_cast<TOAnschluss*>(fifth)->Connected, nullptr);
    EXPECT_EQ(SaveComparable(), full);
}

} // namespace
