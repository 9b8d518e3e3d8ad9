// Wires drawn through the sheet window of the running main window from an
// open input onto a net a block names: the net keeps the block's name, the
// new wire takes it at once, and no message comes up.

#include "MainFormFixture.h"

#include "SheetTestSupport.h"
#include "WireGestures.h"

#include "app/sheet/SheetWindows.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OKnoten.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/RandomPlan.h"

#include <QApplication>

#include <string>
#include <vector>

namespace {

TOAnschluss* FirstBytePin(const TOBauteil& block, uint8_t type)
{
    for (TOBauteil* child = block.FirstChild; child; child = child->NextSibling)
        if (auto* pin = dynamic_cast<TOAnschluss*>(child); pin && pin->Typ == type && pin->Visible && !pin->IsBit())
            return pin;
    return nullptr;
}

// A data block and two multiplexers with open byte inputs.
class TNetNameWireTest : public TMainFormTest {
protected:
    TNetNameWireTest()
    {
        OpenSheetWindow(0);
        data = Place(otData, 20, 100);
        output = FirstBytePin(*data, otOutput);
        first = FirstBytePin(*Place(otMux, 400, 60), otInput);
        second = FirstBytePin(*Place(otMux, 400, 300), otInput);
        form->ProjectRefresh();
    }

    static TOBauteil* Place(int type, int x, int y)
    {
        TOBauteil* block = CreateObjectByType(type, x, y);
        block->Page = 0;
        block->Layout();
        return block;
    }

    TWorkWin& Sheet() { return *WorkWindows[0]; }
    // Drawing lays the blocks out: their pins move.
    QPoint Grab(const TOBauteil& element)
    {
        Sheet().repaint();
        QApplication::processEvents();
        return GrabPoint(element);
    }
    void DrawWire(const TOBauteil& from, const TOBauteil& to)
    {
        DragOnSheet(Sheet(), Grab(from), Grab(to));
        QApplication::processEvents();
    }
    // Every node and pin the element's net reaches carries the name.
    static void ExpectNetNamed(const TOBauteil& element, const std::string& name)
    {
        std::vector<const TOBauteil*> todo{&element}, seen;
        while (!todo.empty()) {
            const TOBauteil* e = todo.back();
            todo.pop_back();
            if (std::find(seen.begin(), seen.end(), e) != seen.end())
                continue;
            seen.push_back(e);
            EXPECT_EQ(e->Name, name) << "#" << e->Number << '\n' << DescribePlan();
            if (const TOKnoten* node = AsNode(e))
                todo.insert(todo.end(), node->Links.begin(), node->Links.begin() + node->LinkCount);
            else if (const auto* pin = dynamic_cast<const TOAnschluss*>(e); pin && pin->Connected)
                todo.push_back(pin->Connected);
        }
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

} // namespace
