/*
 * Tests the sleep block: its defaults, a body width fitted to its label, the open-input message of
 * Check, saving and loading of both wake-source flags, and reading the old record format.
 */
#include "blocks/periph/OSleep.h"

#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "support/ElementFixture.h"
#include "support/OldRecordBytes.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Sleep : public TElementTest {
protected:
    TOSleep* NewSleep() { return static_cast<TOSleep*>(CreateObjectByType(otSleep, 100, 100)); }
};

} // namespace

TEST_F(Sleep, DefaultsToWakeOnTheInterruptPin)
{
    // A new block wakes on the interrupt pin only and has a single input named IN.
    TOSleep* sleep = NewSleep();
    EXPECT_EQ(sleep->Name, "SL");
    EXPECT_EQ(sleep->WakeOnInt, 1);
    EXPECT_EQ(sleep->WakeOnChange, 0);
    EXPECT_EQ(sleep->Input->Description, "IN");
    EXPECT_EQ(sleep->Height, 40);
}

TEST_F(Sleep, DrawFitsTheBodyToItsText)
{
    TOSleep* sleep = NewSleep();
    TRecordingCanvas canvas;
    // Draw sets Width from the canvas's own text measure, the width of "SLEEP" plus 30, so the
    // body follows whichever canvas draws it.
    sleep->Draw(canvas, 0, 0);
    EXPECT_EQ(sleep->Width, canvas.TextWidth("SLEEP") + 30);
    const auto texts = canvas.OfKind("text");
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const TDrawOp& op) { return op.Text == "SLEEP"; }));
}

TEST_F(Sleep, CheckWantsTheInput)
{
    TOSleep* sleep = NewSleep();
    sleep->Name = "SL2";
    sleep->WakeOnChange = 0;
    // Only the open input is reported, as Fehler 18 with "SL2: IN" in its text.
    sleep->Check();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 18");
    EXPECT_NE(sink.Messages[0].Text.find("SL2: IN"), std::string::npos) << sink.Messages[0].Text;
}

TEST_F(Sleep, RecordRoundTripOfBothWakeSources)
{
    for (uint8_t onInt : {0, 1})
        for (uint8_t onChange : {0, 1}) {
            // All four flag pairs are tried. The record ends with WakeOnInt and then WakeOnChange,
            // one byte each, and the copy starts from the complements so Load must overwrite both.
            TOSleep* sleep = NewSleep();
            sleep->WakeOnInt = onInt;
            sleep->WakeOnChange = onChange;
            sleep->Input->Name = "RC.0";
            TPrjWriter out;
            sleep->Save(out);
            const std::vector<uint8_t> bytes = out.Bytes();
            ASSERT_GE(bytes.size(), 2u);
            EXPECT_EQ(bytes[bytes.size() - 2], onInt);
            EXPECT_EQ(bytes.back(), onChange);

            TOSleep copy(0, 0);
            copy.WakeOnInt = 1 - onInt;
            copy.WakeOnChange = 1 - onChange;
            TPrjReader in(bytes);
            copy.Load(in);
            EXPECT_EQ(in.Remaining(), 0u);
            EXPECT_EQ(copy.WakeOnInt, onInt);
            EXPECT_EQ(copy.WakeOnChange, onChange);
            EXPECT_EQ(copy.Input->Name, "RC.0");
        }
}

TEST_F(Sleep, OldRecordReadsPinPageAndWakeSources)
{
    TPrjWriter out;
    WriteOldBase(out, otSleep, 60, "SL4");
    WriteOldPin(out, otInput, "RA.4", psLeft, true);
    out.WriteByte(5); // page
    // The two bools after the page are WakeOnInt and then WakeOnChange, read back as 0 and 1. All
    // 256 filler bytes that follow must be consumed.
    out.WriteBool(false);
    out.WriteBool(true);
    for (int i = 0; i < 256; ++i)
        out.WriteByte(0x55);
    TOSleep sleep(0, 0);
    TPrjReader in(out.Bytes());
    sleep.LoadOld(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(sleep.Name, "SL4");
    EXPECT_EQ(sleep.Page, 5);
    EXPECT_EQ(sleep.Input->Name, "RA.4");
    EXPECT_EQ(sleep.Input->Inverted, 1);
    EXPECT_EQ(sleep.WakeOnInt, 0);
    EXPECT_EQ(sleep.WakeOnChange, 1);
}
