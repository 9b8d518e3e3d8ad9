/*
 * Tests the pulse input and pulse output dialogs against devices loaded through TEmitterDevice.
 * The input dialog lists the pins of the device's port, stores the chosen pin and edge, and
 * renames the output to that pin's time net on Check. The output dialog offers hardware PWM only
 * when the device has CCP units with pins. Choosing a unit locks the output onto the unit's pin,
 * and switching back to software frees it again.
 */
#include "blocks/logic/DPulsin.h"
#include "blocks/logic/DPulsout.h"

#include "blocks/logic/OPulsin.h"
#include "blocks/logic/OPulsout.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "support/EmitterDevice.h"
#include "support/RecordingSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PulseDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        CurrentPage = 0;
        // ProjectInfo is saved here and restored in TearDown because a test rewrites its CCP pins.
        savedInfo_ = ProjectInfo;
    }
    void TearDown() override
    {
        ClearProject();
        ProjectInfo = savedInfo_;
    }
    void Load(const std::string& device)
    {
        // Loads the named device definition into a new emitter device. The load must succeed
        // before any dialog is built.
        device_ = std::make_unique<TEmitterDevice>(device, true);
        ASSERT_TRUE(device_->Loaded()) << device;
    }
    // Collects the combo box's item texts in order, for comparison as one list.
    static QStringList Items(const QComboBox& box)
    {
        QStringList items;
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        return items;
    }

    std::unique_ptr<TEmitterDevice> device_;
    TRecordingSink sink;
    TProjectInfo savedInfo_;
};

} // namespace

TEST_F(PulseDialogs, PulseInputOffersThePortsPinsAndWritesBack)
{
    struct Row {
        const char* device;
        QStringList items;
        const char* third; // the time net of the third input
    } rows[] = {{"PIC16F887", {"RB.4", "RB.5", "RB.6", "RB.7"}, "RB6TIME"},
                {"PIC12F675", {"GP.0", "GP.1", "GP.2", "GP.3"}, "GP2TIME"}};
    for (const Row& row : rows) {
        Load(row.device);
        auto* block = static_cast<TOPulsin*>(CreateObjectByType(otPulsin, 0, 0));
        // Input holds the index into the pin list, so 1 preselects the second item.
        block->Input = 1;
        TDlgPulsIn dialog(*block);
        EXPECT_EQ(Items(*dialog.ComboBox1), row.items) << row.device;
        EXPECT_EQ(dialog.ComboBox1->currentIndex(), 1);
        EXPECT_FALSE(dialog.CheckBox1->isChecked());
        dialog.Edit1->setText("WIDTH");
        dialog.ComboBox1->setCurrentIndex(2);
        dialog.CheckBox1->setChecked(true);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(block->Name, "WIDTH");
        EXPECT_EQ(block->Input, 2);
        // The checked box stores falling-edge triggering.
        EXPECT_TRUE(block->FallingEdge);
        // The element's edit renames the output through its check.
        block->Check();
        EXPECT_EQ(block->Output->Name, row.third);
    }
}

TEST_F(PulseDialogs, PulseOutputWithoutCcpUnitsOffersOnlyTheSoftwarePulse)
{
    Load("PIC16F1825");
    // Clearing every CCP pin name leaves the device with no unit the dialog can offer.
    for (auto& ccp : PicDevice.Ccp)
        ccp.PinName.clear();
    auto* block = static_cast<TOPulsout*>(CreateObjectByType(otPulsout, 0, 0));
    TDlgPulsOut dialog(*block);
    EXPECT_FALSE(dialog.CheckBox1->isEnabled());
    EXPECT_FALSE(dialog.ComboBox1->isEnabled());
    EXPECT_EQ(dialog.ComboBox1->count(), 0);
    // Because the box is disabled, accept keeps software pulses even though it was checked.
    dialog.CheckBox1->setChecked(true); // cannot be reached by the user, and is not taken
    dialog.accept();
    EXPECT_EQ(block->HardwarePwm, pomSoftware);
    EXPECT_EQ(block->Cf->Description, "CF");
}

TEST_F(PulseDialogs, PulseOutputChoosesTheUnitPinAndLocksTheOutput)
{
    Load("PIC16F887");
    // Moves the second CCP unit's pin to RB.3, which becomes the second entry of the list.
    ProjectInfo.CcpPins[1] = "RB.3";
    auto* block = static_cast<TOPulsout*>(CreateObjectByType(otPulsout, 0, 0));
    block->Out->Name = "RD.0";
    block->Out->Inverted = 1;
    {
        TDlgPulsOut dialog(*block);
        EXPECT_EQ(dialog.Edit1->maxLength(), 30);
        EXPECT_TRUE(dialog.CheckBox1->isEnabled());
        EXPECT_FALSE(dialog.CheckBox1->isChecked());
        // The unit list is disabled until hardware PWM is checked.
        EXPECT_FALSE(dialog.ComboBox1->isEnabled());
        EXPECT_EQ(Items(*dialog.ComboBox1), (QStringList{"RC.2", "RB.3"}));
        EXPECT_EQ(dialog.ComboBox1->currentIndex(), 0); // a new block offers CCP1 first
        dialog.CheckBox1->setChecked(true);
        EXPECT_TRUE(dialog.ComboBox1->isEnabled());
        dialog.ComboBox1->setCurrentIndex(1);
        dialog.Edit1->setText("PWM1");
        dialog.accept();
    }
    EXPECT_EQ(block->Name, "PWM1");
    EXPECT_EQ(block->HardwarePwm, pomHardwarePwm);
    EXPECT_EQ(block->CcpUnit, 1);
    EXPECT_EQ(block->Out->Name, "RB.3");
    // Hardware PWM forces the output onto the unit's pin, makes it unchangeable and clears
    // inversion. It also adds PWM to the CF description.
    EXPECT_EQ(block->Out->Changeable, 0);
    EXPECT_EQ(block->Out->Inverted, 0);
    EXPECT_EQ(block->Cf->Description, "CF  PWM");

    TDlgPulsOut again(*block);
    EXPECT_TRUE(again.CheckBox1->isChecked());
    EXPECT_TRUE(again.ComboBox1->isEnabled());
    EXPECT_EQ(again.ComboBox1->currentIndex(), 1);
    again.CheckBox1->setChecked(false);
    EXPECT_FALSE(again.ComboBox1->isEnabled());
    again.accept();
    // Unchecking hardware PWM returns to software pulses, makes the output changeable again and
    // restores the plain description.
    EXPECT_EQ(block->HardwarePwm, pomSoftware);
    EXPECT_EQ(block->Out->Changeable, 1);
    EXPECT_EQ(block->Cf->Description, "CF");
}
