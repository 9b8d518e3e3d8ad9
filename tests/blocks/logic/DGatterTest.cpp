/*
 * Drives the gate dialog against a fresh gate named LG1. It checks that a refused count keeps the
 * dialog open and leaves the gate alone, that OK writes every field back, and that a single input
 * turns the gate into an inverter.
 */
#include "blocks/logic/DGatter.h"

#include "blocks/logic/OGatter.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/ElementFixture.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class GateDialog : public TElementTest {
protected:
    void SetUp() override
    {
        TElementTest::SetUp();
        gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 0, 0));
        gate->Name = "LG1";
    }

    TOGatter* gate = nullptr;
};

} // namespace

TEST_F(GateDialog, RefusedLimitsKeepTheDialogOpen)
{
    struct Row {
        int function;
        const char* inputs;
        const char* xorCount;
    } rows[] = {{gfAnd, "0", "1"}, {gfAnd, "17", "1"}, {gfOr, "x", "1"}, {gfXor, "3", "4"}, {gfXor, "3", "0"}};
    for (const Row& row : rows) {
        sink.Messages.clear();
        // A new dialog per row, so no row's edits reach the next.
        TDlgGatter dialog(*gate);
        dialog.RadioGroup1->button(row.function)->setChecked(true);
        dialog.Edit2->setText(row.inputs);
        dialog.Edit3->setText(row.xorCount);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << row.inputs << "/" << row.xorCount;
        ASSERT_EQ(sink.Messages.size(), 1u);
        // Every refusal uses one message whose heading names 15.
        EXPECT_NE(sink.Messages[0].Heading.find("15"), std::string::npos);
        // A refusal writes nothing back, so the gate keeps its starting count of 2.
        EXPECT_EQ(gate->InputCount, 2);
    }
}

TEST_F(GateDialog, OkWritesTheFieldsBack)
{
    TDlgGatter dialog(*gate);
    dialog.Edit1->setText("Motor");
    dialog.RadioGroup1->button(gfXor)->setChecked(true);
    dialog.Edit2->setText("5");
    dialog.Edit3->setText("4"); // above the old count of 2: judged against the new 5
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(gate->Name, "Motor");
    EXPECT_EQ(gate->Function, gfXor);
    EXPECT_EQ(gate->InputCount, 5);
    EXPECT_EQ(gate->XorCount, 4);
    // With more than one input the output is not inverted.
    EXPECT_EQ(gate->Output->Inverted, 0);
}

TEST_F(GateDialog, OneInputMakesAnInverter)
{
    TDlgGatter dialog(*gate);
    // The XOR count field starts disabled because the gate's default function is not XOR.
    EXPECT_FALSE(dialog.Edit3->isEnabled());
    dialog.Edit2->setText("1");
    dialog.accept();
    EXPECT_EQ(gate->InputCount, 1);
    // A single input stores the output inverted and sets the XOR count to 1.
    EXPECT_EQ(gate->Output->Inverted, 1);
    EXPECT_EQ(gate->XorCount, 1);
}
