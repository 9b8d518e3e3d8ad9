/*
 * Tests the jump-label dialog, where a label is either a source that owns a name or a target that
 * joins a source of that name. The dialog lists each source name once, and choosing a role swaps
 * the visible name widgets. A source left with an empty or taken name gets a fresh one, and its
 * targets follow the rename. A target takes its source's net, which spreads through the wires.
 */
#include "blocks/logic/DSPL.h"

#include "blocks/logic/OSPL.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/PlanFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class LabelDialog : public TPlanTest {
protected:
    // Places the label on the given page by switching CurrentPage first. With no name given, the
    // label keeps the name it was created with.
    TOSPL* NewLabel(int page, uint8_t role = lrSource, const std::string& name = "")
    {
        CurrentPage = page;
        auto* label = static_cast<TOSPL*>(CreateObjectByType(otSPL, 100, 100));
        label->SetRole(role);
        if (!name.empty())
            label->SetName(name);
        return label;
    }
};

TEST_F(LabelDialog, ShowsTheRoleAndListsEverySourceOnce)
{
    TOSPL* a = NewLabel(0);
    NewLabel(0, lrSource, "Pump");
    // Two sources share the name Pump, but the list shows it only once. Labels that are only
    // targets are not listed.
    NewLabel(1, lrSource, "Pump"); // a second source of one name
    NewLabel(1, lrTarget, "OnlyATarget");
    TOSPL* target = NewLabel(2, lrTarget, "Pump");
    TDlgSPL dialog(*target);
    EXPECT_EQ(dialog.RadioGroup1->checkedId(), lrTarget);
    EXPECT_EQ(dialog.ComboBox1->currentText(), "Pump");
    EXPECT_EQ(dialog.Edit1->text(), "Pump");
    ASSERT_EQ(dialog.ComboBox1->count(), 2);
    EXPECT_EQ(dialog.ComboBox1->itemText(0), QString::fromStdString(a->Name));
    EXPECT_EQ(dialog.ComboBox1->itemText(1), "Pump");
    // The target role edits the name through the combo box of sources, so the free-text field is
    // hidden.
    EXPECT_TRUE(dialog.Edit1->isHidden());
    EXPECT_FALSE(dialog.ComboBox1->isHidden());
    dialog.RadioGroup1->button(lrSource)->click();
    // The source role shows the name field and its hint and hides the source list and its label.
    EXPECT_FALSE(dialog.Edit1->isHidden());
    EXPECT_FALSE(dialog.HintLabel->isHidden());
    EXPECT_TRUE(dialog.ComboBox1->isHidden());
    EXPECT_TRUE(dialog.SourceLabel->isHidden());
}

TEST_F(LabelDialog, SourceNameEmptyOrTakenGetsAFreshOne)
{
    TOSPL* first = NewLabel(1);  // P2:X1
    TOSPL* second = NewLabel(1); // P2:X2
    // The follower is a target of the second label's name and should be renamed along with it.
    TOSPL* follower = NewLabel(3, lrTarget, second->Name);
    struct Row {
        const char* Entered;
        const char* Want;
    } rows[] = {{"", "P2:X2"}, {"P2:X1", "P2:X2"}, {"Heater", "Heater"}, {"Heater", "Heater"}};
    for (const Row& row : rows) {
        TDlgSPL dialog(*second);
        dialog.Edit1->setText(row.Entered);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(second->Name, row.Want) << row.Entered;
        EXPECT_EQ(follower->Name, row.Want) << "the target follows its source";
        EXPECT_EQ(first->Name, "P2:X1");
    }
}

TEST_F(LabelDialog, TargetTakesTheSourceNetOrAnUnassignedOne)
{
    TOSPL* source = NewLabel(0, lrSource, "Fan");
    source->Pin->Name = "RB.5";
    TOSPL* label = NewLabel(1);
    // A node joins the label's pin to a reading block, so the net name must reach the block
    // through the wire.
    TOKnoten* node = Node(300, 110);
    Wire({node, label->Pin});
    TTestBlock* reader = Block(400, 100);
    Wire({node, reader->Pin(0)});

    TDlgSPL dialog(*label);
    dialog.RadioGroup1->button(lrTarget)->click();
    dialog.ComboBox1->setEditText("Fan");
    dialog.accept();
    EXPECT_EQ(label->Role, lrTarget);
    EXPECT_EQ(label->Flag, 0);
    EXPECT_EQ(label->Pin->Typ, otOutput);
    // As a target the label gets Flag 0 and an output pin on its right side.
    EXPECT_EQ(label->Pin->Flag, psRight);
    EXPECT_EQ(label->Name, "Fan");
    EXPECT_EQ(label->Pin->Description, "Fan");
    EXPECT_EQ(label->Pin->Name, "RB.5");
    // The target takes the source pin's net RB.5, and the wired block's pin shows the same net.
    EXPECT_EQ(reader->Pin(0)->Name, "RB.5");

    TDlgSPL again(*label);
    again.ComboBox1->setEditText("NoSuchSource");
    again.accept();
    EXPECT_EQ(label->Name, "NoSuchSource");
    EXPECT_EQ(label->Pin->Description, "NoSuchSource");
    // A name with no source is still stored, but the pin gets the unassigned net ".".
    EXPECT_EQ(label->Pin->Name, ".");
}

TEST_F(LabelDialog, ATargetTurnedSourceLeavesItsSiblingsWithTheirSource)
{
    TOSPL* source = NewLabel(0, lrSource, "Lamp");
    TOSPL* t1 = NewLabel(1, lrTarget, "Lamp");
    TOSPL* t2 = NewLabel(2, lrTarget, "Lamp");
    TDlgSPL dialog(*t1);
    dialog.RadioGroup1->button(lrSource)->click();
    dialog.Edit1->setText("Bell");
    dialog.accept();
    EXPECT_EQ(t1->Role, lrSource);
    // Turning into a source sets Flag 1 and gives the label a changeable input pin.
    EXPECT_EQ(t1->Flag, 1);
    EXPECT_EQ(t1->Pin->Typ, otInput);
    EXPECT_EQ(t1->Pin->Changeable, 1);
    EXPECT_EQ(t1->Name, "Bell");
    // Only the label that was edited is renamed. The other target and the original source keep
    // Lamp.
    EXPECT_EQ(t2->Name, "Lamp");
    EXPECT_EQ(source->Name, "Lamp");
}

} // namespace
