/*
 * Tests the power-source block TOGND, whose Type selects ground or VCC. The block's name, size,
 * output pin and constant net name all follow from that type. The tests cover pin placement, how
 * the constant reaches wired gate inputs and keeps its net name through tidy steps, the single
 * shared signal byte, the current and old record formats, and drawing. Each source is made through
 * NewSource, which sets Type before Layout.
 */
#include "blocks/logic/OGND.h"
#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "support/OldRecordBytes.h"
#include "support/RecordingCanvas.h"
#include "support/ElementFixture.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

class Power : public TElementTest {
protected:
    // Type has to be set before Layout, because Layout derives the name, body size and output pin
    // from it. The y argument keeps several sources apart on the page.
    static TOGND* NewSource(uint8_t type, int y = 100)
    {
        auto* block = static_cast<TOGND*>(CreateObjectByType(otGND, 100, y));
        block->Type = type;
        block->Layout();
        return block;
    }
};

} // namespace

TEST_F(Power, TypeGivesNameBodyAndSignal)
{
    TOGND* gnd = NewSource(ptGnd);
    TOGND* vcc = NewSource(ptVcc, 200);
    EXPECT_EQ(gnd->Name, "GND");
    EXPECT_EQ(gnd->Output->Name, "PWR.0");
    EXPECT_EQ(gnd->Width, 20);
    EXPECT_EQ(gnd->Height, 30);
    EXPECT_EQ(vcc->Name, "VCC");
    EXPECT_EQ(vcc->Output->Name, "PWR.1");
    EXPECT_EQ(vcc->Output->Description, "+");
    EXPECT_EQ(vcc->Width, 30);
    EXPECT_EQ(vcc->Height, 20);
    // The numbering never renames a source.
    TidyProject();
    EXPECT_EQ(gnd->Name, "GND");
    EXPECT_EQ(vcc->Name, "VCC");
}

// With psRight the VCC pin moves from X 0 to X 10. After the type changes to ground, the same
// psRight flag is ignored and the pin goes back to 0.
TEST_F(Power, OrientationMovesOnlyTheVccPin)
{
    TOGND* block = NewSource(ptVcc);
    EXPECT_EQ(block->Output->X, 0);
    block->Output->Flag = psRight;
    block->Layout();
    EXPECT_EQ(block->Output->X, 10);
    // The flag stays psRight here; only the type differs from the step above.
    block->Type = ptGnd;
    block->Layout();
    EXPECT_EQ(block->Output->X, 0);
}

// The gates' inputs wired to the sources see their constant levels.
TEST_F(Power, SourcesDriveGateInputsAndRenameTheirNet)
{
    TOGND* gnd = NewSource(ptGnd);
    TOGND* vcc = NewSource(ptVcc, 200);
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 400, 100));
    gate->Function = gfOr;
    gate->Layout();
    auto* a = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 200, 110));
    auto* b = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 200, 210));
    // Node a joins the ground output to input 0 and node b joins VCC to input 1, so the tidy step
    // can carry each source's net name onto a gate input.
    NodeConnect(a, gnd->Output);
    NodeConnect(a, gate->Inputs[0]);
    NodeConnect(b, vcc->Output);
    NodeConnect(b, gate->Inputs[1]);
    TidyProject();
    EXPECT_EQ(gate->Inputs[0]->Name, "PWR.0");
    EXPECT_EQ(gate->Inputs[1]->Name, "PWR.1");

    // Resetting the sources puts their constant levels on the nets: 0 from ground, 1 from VCC.
    gnd->SimReset();
    vcc->SimReset();
    EXPECT_EQ(gate->Inputs[0]->GetValue(), 0);
    EXPECT_EQ(gate->Inputs[1]->GetValue(), 1);

    // Layout alone renames the whole net, node a included, to PWR.1 without a tidy step, and
    // SimStep then drives the new level of 1.
    gnd->Type = ptVcc;
    gnd->Layout();
    EXPECT_EQ(a->Name, "PWR.1");
    EXPECT_EQ(gate->Inputs[0]->Name, "PWR.1");
    gnd->SimStep();
    EXPECT_EQ(gate->Inputs[0]->GetValue(), 1);

    // A net renamed by hand gets the constant back at the next tidy step.
    a->SetSignalName("RB.3");
    TidyProject();
    EXPECT_EQ(gate->Inputs[0]->Name, "PWR.1");
}

// Two ground sources and one VCC give a single record named "PWR". Its initial string has only the
// second character from the right set, matching PWR.1 of VCC, while PWR.0 stays 0.
TEST_F(Power, AllSourcesShareOneByteAndVccStartsHigh)
{
    NewSource(ptGnd);
    NewSource(ptGnd, 200);
    NewSource(ptVcc, 300);
    TidyProject();
    AllocateRam();
    const TSignalRec* power = nullptr;
    int records = 0;
    for (const TSignalRec& rec : SignalList)
        if (rec.Name == "PWR") {
            power = &rec;
            ++records;
        }
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(records, 1);
    EXPECT_EQ(power->Initial, "00000010");
    // Every element created here is a source, so the cast holds for each one.
    for (const auto& element : ObjList)
        EXPECT_EQ(static_cast<TOGND*>(element.get())->Output->Inverted, 0);
}

// Covers three cases: a save and load round trip, a bad type byte, and the old record layout.
TEST_F(Power, RecordRoundTripOldRecordAndCorruptType)
{
    TOGND* block = NewSource(ptVcc);
    block->Output->Flag = psRight;
    block->Layout();
    TPrjWriter out;
    block->Save(out);
    const std::vector<uint8_t>& bytes = out.Bytes();
    // Save writes the type as its last byte, and the corrupt case below overwrites exactly that
    // byte.
    ASSERT_EQ(bytes.back(), ptVcc);
    TOGND copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    // Zero bytes remaining shows that Load reads exactly what Save wrote.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_TRUE(copy.IsVcc());
    EXPECT_EQ(copy.Name, "VCC");
    // X 10 shows the psRight flag was stored and laid out again on load.
    EXPECT_EQ(copy.Output->X, 10);
    EXPECT_EQ(copy.Output->Name, "PWR.1");

    std::vector<uint8_t> bad = bytes;
    // A type byte of 2 must make Load throw PrjIOError instead of building a block.
    bad.back() = 2;
    TOGND target(0, 0);
    TPrjReader badIn(bad);
    EXPECT_THROW(target.Load(badIn), PrjIOError);

    TPrjWriter old;
    // The old record is built field by field: base header, type byte, one output pin, and a tail
    // whose first value comes back as Page. The base name says "GND", yet the type byte alone
    // decides the loaded name "VCC".
    WriteOldBase(old, otGND, 30, "GND");
    old.WriteByte(ptVcc);
    WriteOldPin(old, otOutput, "PWR.1", psLeft, false);
    WriteOldTail(old, 2, 255);
    TOGND fromOld(0, 0);
    TPrjReader oldIn(old.Bytes());
    fromOld.LoadOld(oldIn);
    EXPECT_EQ(oldIn.Remaining(), 0u);
    EXPECT_EQ(fromOld.Name, "VCC");
    EXPECT_EQ(fromOld.Page, 2);
    EXPECT_EQ(fromOld.Output->Name, "PWR.1");
}

// A ground source draws at least four lines and no ellipse. VCC draws exactly one ellipse, whose
// left edge is 21 to the right of the block's X.
TEST_F(Power, DrawsGroundLinesOrTheVccRing)
{
    TOGND* gnd = NewSource(ptGnd);
    TRecordingCanvas canvas;
    gnd->Draw(canvas, 0, 0);
    EXPECT_GE(canvas.OfKind("line").size(), 4u);
    EXPECT_TRUE(canvas.OfKind("ellipse").empty());

    TOGND* vcc = NewSource(ptVcc, 200);
    TRecordingCanvas ring;
    vcc->Draw(ring, 0, 0);
    ASSERT_EQ(ring.OfKind("ellipse").size(), 1u);
    EXPECT_EQ(ring.OfKind("ellipse")[0].X1, vcc->X + 21);
}
