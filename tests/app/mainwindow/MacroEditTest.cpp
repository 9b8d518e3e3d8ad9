// A macro is edited the way a user does it: a right click opens its inside
// on the macro sheet, the palette places macro pins there, and closing the
// sheet leaves the macro with the new outer pins.

#include "MainFormFixture.h"

#include "SheetTestSupport.h"

#include "app/mainwindow/Palette.h"
#include "app/sheet/SheetWindows.h"
#include "app/sheet/UndoRing.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/DAnschl.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OVRZaehl.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/RandomPlan.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QToolButton>

namespace {

using TMacroEditTest = TMainFormTest;

// Looks up the sheet window that WorkWindows holds for a page; the EXPECT_NE records a missing
// window with the page number in the failure text.
TWorkWin& Sheet(int page)
{
    TWorkWin* window = WorkWindows[static_cast<size_t>(page)];
    EXPECT_NE(window, nullptr) << "page " << page;
    return *window;
}

// Counts the objects in ObjList whose Typ equals the given type; each comparison adds 0 or 1. With
// one macro input and one macro output in the list, asking for otMacroEingang gives 1.
int CountOfType(int type)
{
    int count = 0;
    for (const auto& element : ObjList)
        count += element->Typ == type;
    return count;
}

// Follows one macro edit from the project level into the macro sheet and back, checking the
// globals, the undo action and the palette at each stage.
TEST_F(TMacroEditTest, ARightClickOpensTheInsideWhereMacroPinsArePlacedAndClosingLeavesIt)
{
    OpenSheetWindow(0);
    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 100, 100));
    form->ProjectRefresh();
    // The snapshot and the second refresh make the project's undo action enabled first, so its
    // disabled state inside the macro shows that entering the macro changed it.
    UndoSnapshot();
    form->ProjectRefresh();
    ASSERT_TRUE(form->Action("AcRueckgaengig")->isEnabled());

    // The right click lands 30 to the right of and 10 below the point where the macro was created,
    // which is where the test expects the macro to be hit.
    ClickSheet(Sheet(0), {130, 110}, Qt::RightButton);
    ASSERT_TRUE(SheetWindowExists(MacroPage));
    EXPECT_EQ(Sheet(MacroPage).FrameWidget()->windowTitle(), "Macro");
    EXPECT_TRUE(InMacro);
    EXPECT_EQ(CurrentMacro, macro);
    EXPECT_EQ(CurrentPage, MacroPage);
    EXPECT_FALSE(form->Action("AcRueckgaengig")->isEnabled()) << "the project's undo does not reach into the macro";

    // Inside the macro the palette offers macro pins but not another macro.
    EXPECT_TRUE(form->Palette()->ButtonForType(otMacroEingang)->isEnabled());
    EXPECT_FALSE(form->Palette()->ButtonForType(otMacro)->isEnabled());
    // A palette click only sets InsertType; the object is created by the next left click on the
    // sheet, at that point.
    form->Palette()->ButtonForType(otMacroEingang)->click();
    EXPECT_EQ(InsertType, otMacroEingang);
    ClickSheet(Sheet(MacroPage), {100, 100});
    form->Palette()->ButtonForType(otMacroAusgang)->click();
    ClickSheet(Sheet(MacroPage), {300, 100});
    // While the macro is open, ObjList holds the inside objects, so these counts see the two new
    // pins.
    EXPECT_EQ(CountOfType(otMacroEingang), 1);
    EXPECT_EQ(CountOfType(otMacroAusgang), 1);

    // Event processing lets the sheet's close handling run before the checks. Afterwards ObjList
    // holds the macro alone again, and its pin counts come from the pins placed inside.
    CloseSheetWindow(MacroPage);
    QApplication::processEvents();
    EXPECT_FALSE(SheetWindowExists(MacroPage));
    EXPECT_FALSE(InMacro);
    EXPECT_EQ(CurrentMacro, nullptr);
    ASSERT_EQ(ObjList.size(), 1u);
    EXPECT_EQ(ObjList.Head(), macro);
    EXPECT_EQ(macro->InputCount, 1);
    EXPECT_EQ(macro->OutputCount, 1);
    EXPECT_TRUE(macro->InPins[0]->Visible);
    EXPECT_TRUE(macro->OutPins[0]->Visible);
    EXPECT_TRUE(form->Action("AcRueckgaengig")->isEnabled()) << "the project's own ring goes on";
    // Back at the project level, the macro input button is disabled again.
    EXPECT_FALSE(form->Palette()->ButtonForType(otMacroEingang)->isEnabled());
}

// Up/down counters wired to a macro's inputs, one of 8 bits, one of a single
// bit (which refuses the counter's byte name and keeps the inside's). The
// main window's refresh and its Copy leave the plan as it was, and a
// refresh does not show the refusal again.
TEST_F(TMacroEditTest, CountersAtMacroInputsOfEitherKindStayAsTheyAreThroughRefreshAndCopy)
{
    OpenSheetWindow(0);
    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 800, 100));
    {
        // Objects created while the scope lives go inside the macro; the scope ends at the closing
        // brace, so the counters and nodes below are created at the project level.
        TMacroScope scope(*macro);
        auto* bitInput = static_cast<TOAnschluss*>(CreateObjectByType(otMacroEingang, 100, 100));
        auto* byteInput = static_cast<TOAnschluss*>(CreateObjectByType(otMacroEingang, 100, 300));
        // Accepting the dialog with the pk8 button checked makes byteInput the 8-bit input, while
        // bitInput keeps its default kind.
        TDlgAnschluss dialog(*byteInput);
        dialog.RadioGroup1->button(pk8)->click();
        dialog.accept();
        // Each input gets a node tied to a new macro output, so the inside passes both inputs
        // straight through.
        for (TOAnschluss* input : {bitInput, byteInput}) {
            auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, input->Y + 5));
            NodeConnect(node, input);
            NodeConnect(node, CreateObjectByType(otMacroAusgang, 500, input->Y + 5));
        }
    }
    TOVRZaehl* counters[2];
    // Counter k sits at y = 100 + 300k and its node at y = 115 + 300k; for example, k = 1 gives
    // 400 and 415. The node joins the counter's Count pin to macro input k and takes the Count
    // pin's name as its signal name.
    for (int k = 0; k < 2; ++k) {
        auto* counter = counters[k] = static_cast<TOVRZaehl*>(CreateObjectByType(otVRZaehl, 100, 100 + 300 * k));
        auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 600, 115 + 300 * k));
        NodeConnect(node, counter->Count);
        NodeConnect(node, macro->InPins[k]);
        node->SetSignalName(counter->Count->Name);
    }
    // The first refresh may rename pins or report the refusal, so only after it are the messages
    // cleared and the saved bytes taken as the baseline.
    form->ProjectRefresh();
    sink->Messages.clear();
    const std::vector<uint8_t> before = SaveComparable();

    form->ProjectRefresh();
    EXPECT_EQ(SaveComparable(), before) << "a second refresh";
    EXPECT_TRUE(sink->Messages.empty()) << sink->Messages.size() << " messages, the first: "
                                        << (sink->Messages.empty() ? "" : sink->Messages[0].Text);
    // Every object is marked selected and page 0 is made current, so Copy works on the whole plan.
    for (const auto& element : ObjList)
        element->Value = 1;
    CurrentPage = 0;
    form->Action("AcCopy")->trigger();
    EXPECT_EQ(SaveComparable(), before) << "a copy";
    // After Copy, macro input 1 still carries counter 1's name, and counter 0's Count pin is
    // connected to something named like counter 0.
    EXPECT_EQ(macro->InPins[1]->Name, counters[1]->Name);
    EXPECT_EQ(counters[0]->Count->Connected->Name, counters[0]->Name);
}

} // namespace
