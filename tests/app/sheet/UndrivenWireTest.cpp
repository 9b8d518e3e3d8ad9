// Inputs on a wire that no output drives, drawn through the sheet window of
// the running main window: two gate inputs joined, or an input with a wire
// end left open on the sheet. The tidy step names the wire, but the build's
// check reports each such input as unconnected (message 18 with the block
// and the wire's name) and writes no source; no variable error, no
// assembler run.

#include "MainFormFixture.h"

#include "SheetTestSupport.h"
#include "WireGestures.h"

#include "app/sheet/SheetWindows.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"


#include <filesystem>
#include <string>

namespace {

// Two one-input gates whose outputs drive port pins.
class TUndrivenWireTest : public TMainFormTest {
protected:
    TUndrivenWireTest()
    {
        ProjectSettings.DeviceName = "PIC16F887";
        LoadProjectDevice();
        ProjectFileName = folder.File("wire.pic");
        OpenSheetWindow(0);
        for (int k = 0; k < 2; ++k) {
            auto* gate = static_cast<TOGatter*>(PlaceOnFirstPage(otGatter, 300, 100 + 150 * k));
            gate->InputCount = 1;
            gate->Layout();
            gate->Output->SetSignalName("RD." + std::to_string(k));
            gates[k] = gate;
        }
        form->ProjectRefresh();
    }

    TWorkWin& Sheet() { return *WorkWindows[0]; }
    QPoint Grab(const TOBauteil& element) { return DrawnGrabPoint(Sheet(), element); }
    void DrawWire(QPoint from, QPoint to) { DrawWireOnSheet(Sheet(), from, to); }
    // Builds through the Build action: the input is reported as unconnected
    // with the wire's name, nothing else is, and no source is written.
    void ExpectReportedAndNoSource(const std::vector<TOGatter*>& reported)
    {
        sink->Messages.clear();
        form->AcBuildExecute();
        ASSERT_EQ(sink->Messages.size(), reported.size()) << sink->Messages.front().Text;
        for (size_t i = 0; i < reported.size(); ++i) {
            const std::string net = reported[i]->Inputs[0]->Name;
            EXPECT_TRUE(net.starts_with("S")) << net;
            EXPECT_EQ(sink->Messages[i].Heading, "Error 18");
            EXPECT_EQ(sink->Messages[i].Text, reported[i]->Name + ": " + net + " input must connected!");
        }
        EXPECT_FALSE(std::filesystem::exists(folder.File("wire.asm")));
        EXPECT_FALSE(std::filesystem::exists(folder.File("wire.hex")));
    }

    TOGatter* gates[2] = {};
};

TEST_F(TUndrivenWireTest, TwoInputsJoinedByAWireAreReportedAsUnconnected)
{
    DrawWire(Grab(*gates[0]->Inputs[0]), Grab(*gates[1]->Inputs[0]));
    ASSERT_NE(gates[0]->Inputs[0]->Connected, nullptr);
    ASSERT_EQ(gates[0]->Inputs[0]->Name, gates[1]->Inputs[0]->Name);
    ExpectReportedAndNoSource({gates[0], gates[1]});
}

// The same wire, driven by a gate's output drawn onto it, builds.
TEST_F(TUndrivenWireTest, TheSameWireDrivenByAnOutputBuilds)
{
    auto* driver = static_cast<TOGatter*>(PlaceOnFirstPage(otGatter, 60, 100));
    driver->InputCount = 1;
    driver->Layout();
    driver->Inputs[0]->SetSignalName("RB.0");
    form->ProjectRefresh();
    DrawWire(Grab(*gates[0]->Inputs[0]), Grab(*driver->Output));
    TOKnoten* corner = AsNode(gates[0]->Inputs[0]->Connected);
    ASSERT_NE(corner, nullptr) << DescribePage(0);
    DrawWire(Grab(*gates[1]->Inputs[0]), Grab(*corner));
    ASSERT_EQ(driver->Output->Name, gates[1]->Inputs[0]->Name);
    sink->Messages.clear();
    form->AcBuildExecute();
    for (const auto& m : sink->Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    EXPECT_TRUE(std::filesystem::exists(folder.File("wire.hex")));
}

TEST_F(TUndrivenWireTest, AnInputWithAnOpenWireEndIsReportedAsUnconnected)
{
    gates[1]->Inputs[0]->SetSignalName("RB.1");
    const QPoint input = Grab(*gates[0]->Inputs[0]);
    DrawWire(input, input - QPoint(120, 0));
    ASSERT_NE(gates[0]->Inputs[0]->Connected, nullptr) << DescribePage(0);
    ExpectReportedAndNoSource({gates[0]});
}

} // namespace
