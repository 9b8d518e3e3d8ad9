// Wires drawn through the sheet window of the running main window onto a
// net a block names. From an open input the net keeps the block's name, the
// new wire takes it at once, and no message comes up. A wire joining nets
// of two kinds, or two nets whose names blocks fix, is refused with a
// message and changes nothing.

#include "MainFormFixture.h"

#include "SheetTestSupport.h"
#include "WireGestures.h"

#include "app/sheet/SheetWindows.h"
#include "app/sheet/WireJoin.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OKnoten.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/RandomPlan.h"

#include <string>
#include <vector>

namespace {

TOAnschluss* FirstBytePin(const TOBauteil& block, uint8_t type) { return FirstPin(block, type, false); }

// A data block and two multiplexers with open byte inputs.
class TNetNameWireTest : public TMainFormTest {
protected:
    TNetNameWireTest()
    {
        OpenSheetWindow(0);
        data = PlaceOnFirstPage(otData, 20, 100);
        output = FirstBytePin(*data, otOutput);
        first = FirstBytePin(*PlaceOnFirstPage(otMux, 400, 60), otInput);
        second = FirstBytePin(*PlaceOnFirstPage(otMux, 400, 300), otInput);
        form->ProjectRefresh();
    }

    TWorkWin& Sheet() { return *WorkWindows[0]; }
    void DrawWire(const TOBauteil& from, const TOBauteil& to)
    {
        DrawWireOnSheet(Sheet(), DrawnGrabPoint(Sheet(), from), DrawnGrabPoint(Sheet(), to));
    }
    // Every node and pin the element's net reaches carries the name.
    static void ExpectNetNamed(const TOBauteil& element, const std::string& name)
    {
        VisitNet(element, [&name](const TOBauteil& e) {
            EXPECT_EQ(e.Name, name) << "#" << e.Number << '\n' << DescribePlan();
        });
    }
    // The wire from the start onto the corner of the data block's wire to
    // the first input is refused with the message; the plan stays as it was.
    void ExpectRefusedOntoTheBlocksNet(const TOAnschluss& start, int message)
    {
        DrawWire(*output, *first);
        TOKnoten* corner = AsNode(first->Connected);
        ASSERT_NE(corner, nullptr);
        const std::vector<uint8_t> before = SaveComparable();
        DrawWire(start, *corner);
        EXPECT_EQ(start.Connected, nullptr);
        EXPECT_EQ(SaveComparable(), before) << DescribePlan();
        EXPECT_TRUE(sink->Shows(message));
    }
    void ExpectSettled()
    {
        ExpectNetNamed(*second, data->Name);
        const std::vector<uint8_t> drawn = SaveComparable();
        form->ProjectRefresh();
        EXPECT_EQ(SaveComparable(), drawn) << "a second tidy step renamed\n" << DescribePlan();
        EXPECT_TRUE(sink->Messages.empty()) << sink->Messages.front().Text;
    }

    TOBauteil* data = nullptr;
    TOAnschluss* output = nullptr;
    TOAnschluss* first = nullptr;
    TOAnschluss* second = nullptr;
};

TEST_F(TNetNameWireTest, AWireFromAnOpenInputOntoTheBlocksOutputTakesTheBlocksName)
{
    ASSERT_TRUE(output && first && second);
    DrawWire(*second, *output);
    ASSERT_NE(second->Connected, nullptr);
    ExpectSettled();
}

TEST_F(TNetNameWireTest, AWireFromAnOpenInputOntoACornerOfTheBlocksNetTakesTheBlocksName)
{
    ASSERT_TRUE(output && first && second);
    DrawWire(*output, *first);
    TOKnoten* corner = AsNode(first->Connected);
    ASSERT_NE(corner, nullptr);
    DrawWire(*second, *corner);
    ASSERT_NE(second->Connected, nullptr);
    ExpectSettled();
}

TEST_F(TNetNameWireTest, ABitOutputWiredOntoAByteNetIsRefusedWithMessage1)
{
    ASSERT_TRUE(output && first);
    const TOAnschluss* clock = FirstPin(*PlaceOnFirstPage(otTimer, 20, 200), otOutput, true);
    ASSERT_NE(clock, nullptr);
    ExpectRefusedOntoTheBlocksNet(*clock, 1);
}

TEST_F(TNetNameWireTest, AWireJoiningTwoNetsNamedByBlocksIsRefusedWithHint81)
{
    ASSERT_TRUE(output && first);
    const TOAnschluss* other = FirstBytePin(*PlaceOnFirstPage(otData, 20, 200), otOutput);
    ASSERT_NE(other, nullptr);
    ExpectRefusedOntoTheBlocksNet(*other, 81);
}

} // namespace
