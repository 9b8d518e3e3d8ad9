// The property dialogs of the I2C and SPI blocks, opened through the real
// dialog opener: the lists they offer from the plan and the device file,
// what OK writes, and a renamed or deleted base followed by its data blocks.

#include "ComboItems.h"

#include "app/platform/QtDialogOpener.h"
#include "blocks/periph/DIIBase.h"
#include "blocks/periph/DIIData.h"
#include "blocks/periph/DSPIBase.h"
#include "blocks/periph/DSPIData.h"
#include "blocks/periph/OIIBase.h"
#include "blocks/periph/OIIData.h"
#include "blocks/periph/OSPIBase.h"
#include "blocks/periph/OSPIData.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/RecordingSink.h"
#include "support/ScopedDeviceFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A fixture for the I2C and SPI property dialogs, starting and ending with an empty project on
// page 0.
class BusDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        CurrentPage = 0;
    }
    void TearDown() override { ClearProject(); }

    // Edits the element through the registered dialogs; fill sets the fields
    // before OK. Result: whether a dialog of type D came up.
    template <typename D>
    bool EditThroughOpener(TOBauteil& element, std::function<void(D&)> fill)
    {
        TQtDialogOpener opener(nullptr);
        bool shown = false;
        // The zero-delay timer is queued before Edit, so it fires inside the modal dialog's event
        // loop. At that point the active modal widget is the dialog to fill and accept.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
                shown = true;
                fill(*dialog);
                dialog->accept();
            }
        });
        // If no dialog of type D is active when the timer fires, fill is not called and the result
        // is false.
        element.Edit();
        return shown;
    }

    TRecordingSink sink_;
    // A device file with three entries under I2CDevices and one under SPIDevices. Only EE_I2C,
    // ZZ_I2C and 595_SPI have sections, whose keys are the functions and their scripts.
    TScopedDeviceFile file_{"[I2CDevices]\nCount=3\nDevice0=ZZ_I2C\nDevice1=EE_I2C\nDevice2=X_SPI\n"
                            "[SPIDevices]\nCount=1\nDevice0=595_SPI\n"
                            "[EE_I2C]\nCC=1010\nWRITE=START,WRITE(ADR1),WRITE(DIN1),STOP\n"
                            "READ=READNAK(DOUT1),READNAK(DOUT2)\nSELECT=START,WRITE(CC,BADR,WR),STOP\n"
                            "[ZZ_I2C]\nPUT=WRITE(1)\nADDRESS=START,WRITE(BADR,RD),STOP\n"
                            "[595_SPI]\nOUT=WRITE(DIN1)\n"};
};

TEST_F(BusDialogs, I2cDataOffersBasesDevicesAndFunctionsAndLaysOutItsPins)
{
    CreateObjectByType(otIIBase, 0, 0)->Name = "ZBUS";
    CreateObjectByType(otIIBase, 0, 100)->Name = "ABUS";
    CreateObjectByType(otSPIBase, 0, 200)->Name = "SPI";
    auto* block = static_cast<TOIIData*>(CreateObjectByType(otIIData, 300, 0));
    const bool shown = EditThroughOpener<TDlgIIData>(*block, [](TDlgIIData& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "I2C Daten");
        // Only I2C bases are offered, sorted by name. The SPI base is left out.
        EXPECT_EQ(ComboItems(*dialog.ComboBox1), (QStringList{"ABUS", "ZBUS"}));
        EXPECT_EQ(dialog.ComboBox1->currentText(), "NOT CONNECTED");
        // The tests expect the "_I2C" suffix to be dropped and the "X_SPI" entry from the I2C list
        // not to be offered.
        EXPECT_EQ(ComboItems(*dialog.ComboBox2), (QStringList{"EE", "ZZ"})); // the first entry counts too
        dialog.ComboBox1->setCurrentText("ABUS");
        dialog.ComboBox2->setCurrentText("EE");
        // The functions are the script keys of the chosen device's section, sorted. CC is not
        // among them.
        EXPECT_EQ(ComboItems(*dialog.ComboBox3), (QStringList{"READ", "SELECT", "WRITE"}));
        EXPECT_EQ(dialog.ComboBox3->currentText(), "Select a function");
        dialog.ComboBox3->setCurrentText("WRITE");
        dialog.Edit1->setText("eeprom");
        dialog.Edit2->setText("0");
    });
    ASSERT_TRUE(shown);
    // The name is stored upper-cased.
    EXPECT_EQ(block->Name, "EEPROM");
    EXPECT_EQ(block->Interface, "ABUS");
    EXPECT_EQ(block->Device, "EE");
    EXPECT_EQ(block->Function, "WRITE");
    EXPECT_EQ(block->BusAddress, 0);
    // Edit lays the block out for its function.
    EXPECT_TRUE(block->Address->Visible);
    EXPECT_TRUE(block->DataIn[0]->Visible);
    EXPECT_FALSE(block->DataOut[0]->Visible);

    ASSERT_TRUE(EditThroughOpener<TDlgIIData>(*block, [](TDlgIIData& dialog) {
        // READ has two READNAK(DOUT) steps and no ADR, so the address pin and data inputs hide,
        // two data outputs show, and the body becomes 150 high.
        dialog.ComboBox3->setCurrentText("READ");
        dialog.Edit2->setText("5");
    }));
    EXPECT_EQ(block->BusAddress, 5);
    EXPECT_FALSE(block->Address->Visible);
    EXPECT_FALSE(block->DataIn[0]->Visible);
    EXPECT_TRUE(block->DataOut[0]->Visible && block->DataOut[1]->Visible);
    EXPECT_EQ(block->Height, 150);
}

// The bus address goes into the script's byte shifted left by one, beside
// CC's four bits when the function sends both: what does not fit is refused
// with its message, and nothing changes.
TEST_F(BusDialogs, DataBusAddressOutsideTheScriptByteOrANameTheSourceCannotCarryIsRefused)
{
    auto* block = static_cast<TOIIData*>(CreateObjectByType(otIIData, 300, 0));
    struct Row {
        const char* Name;
        const char* Device;
        const char* Function;
        const char* Address;
        int Message; // 0: accepted
    } rows[] = {
        {"EEPROM", "EE", "SELECT", "7", 0},   {"EEPROM", "EE", "SELECT", "8", 55},   {"EEPROM", "ZZ", "ADDRESS", "64", 0},
        {"EEPROM", "ZZ", "ADDRESS", "127", 0}, {"EEPROM", "ZZ", "ADDRESS", "128", 480}, {"EEPROM", "ZZ", "PUT", "300", 480},
        {"EEPROM", "EE", "WRITE", "abc", 480}, {"EEPROM", "EE", "WRITE", "", 480},     {"EEPROM", "EE", "WRITE", "-1", 480},
        {"my dev", "EE", "WRITE", "1", 14},
    };
    for (const Row& row : rows) {
        // Each row restores the same starting fields, so a refused row can be checked as leaving
        // them untouched.
        block->Name = "ID1";
        block->Device = "OLD";
        block->BusAddress = 3;
        sink_.Messages.clear();
        TDlgIIData dialog(*block);
        dialog.Edit1->setText(row.Name);
        dialog.ComboBox2->setCurrentText(row.Device);
        dialog.ComboBox3->setCurrentText(row.Function);
        dialog.Edit2->setText(row.Address);
        dialog.accept();
        SCOPED_TRACE(std::string(row.Function) + " " + row.Address);
        if (row.Message) {
            EXPECT_TRUE(sink_.Shows(row.Message));
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(block->Name, "ID1");
            EXPECT_EQ(block->Device, "OLD");
            EXPECT_EQ(block->BusAddress, 3);
        } else {
            EXPECT_TRUE(sink_.Messages.empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(block->BusAddress, std::stoi(row.Address));
        }
    }
}

template <typename Dialog, typename Block>
void ExpectBaseNamesRefusedUnlessTheSourceCarriesThem(Block& base, TRecordingSink& sink)
{
    const std::string before = base.Name;
    // A space, a leading digit and a hyphen each give message 14, and the name stays as before.
    for (const char* name : {"MY BUS", "1BUS", "BUS-A"}) {
        sink.Messages.clear();
        Dialog dialog(base);
        dialog.Edit1->setText(name);
        dialog.accept();
        EXPECT_TRUE(sink.Shows(14)) << name;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << name;
        EXPECT_EQ(base.Name, before) << name;
    }
    Dialog dialog(base);
    // An underscore is accepted, and the name is stored upper-cased.
    dialog.Edit1->setText("my_bus");
    dialog.accept();
    EXPECT_EQ(base.Name, "MY_BUS");
}

TEST_F(BusDialogs, BaseNameTheSourceCannotCarryIsRefusedAtOk)
{
    ExpectBaseNamesRefusedUnlessTheSourceCarriesThem<TDlgIIBase>(
        *static_cast<TOIIBase*>(CreateObjectByType(otIIBase, 0, 0)), sink_);
    ClearProject();
    ExpectBaseNamesRefusedUnlessTheSourceCarriesThem<TDlgSPIBase>(
        *static_cast<TOSPIBase*>(CreateObjectByType(otSPIBase, 0, 0)), sink_);
}

// The data blocks name their base: they follow its new name, and show
// "NOT CONNECTED" once it is deleted.
TEST_F(BusDialogs, RenamedAndDeletedBasesAreFollowedByTheirDataBlocks)
{
    auto* base = static_cast<TOIIBase*>(CreateObjectByType(otIIBase, 0, 0));
    auto* block = static_cast<TOIIData*>(CreateObjectByType(otIIData, 300, 0));
    // The data block names its base by its name string, so renaming the base must update that
    // string.
    block->Interface = base->Name;
    ASSERT_TRUE(EditThroughOpener<TDlgIIBase>(*base, [](TDlgIIBase& dialog) {
        EXPECT_FALSE(dialog.RadioGroup1->button(1)->isEnabled());
        dialog.Edit1->setText("EEBUS");
        // Pin texts are upper-cased when stored.
        dialog.ComboBox1->setCurrentText("rb.6");
        dialog.ComboBox2->setCurrentText("rb.7");
    }));
    EXPECT_EQ(base->SclPin, "RB.6");
    EXPECT_EQ(base->SdaPin, "RB.7");
    EXPECT_EQ(block->Interface, "EEBUS");
    // Deleting the base resets the data block's Interface, and the same holds for SPI below.
    DeleteObject(base);
    EXPECT_EQ(block->Interface, "NOT CONNECTED");

    auto* spiBase = static_cast<TOSPIBase*>(CreateObjectByType(otSPIBase, 0, 300));
    auto* spiData = static_cast<TOSPIData*>(CreateObjectByType(otSPIData, 300, 300));
    spiData->Interface = spiBase->Name;
    DeleteObject(spiBase);
    EXPECT_EQ(spiData->Interface, "NOT CONNECTED");
}

TEST_F(BusDialogs, SpiDialogsWriteModeOrderPinsAndChipSelect)
{
    auto* base = static_cast<TOSPIBase*>(CreateObjectByType(otSPIBase, 0, 0));
    ASSERT_TRUE(EditThroughOpener<TDlgSPIBase>(*base, [](TDlgSPIBase& dialog) {
        EXPECT_EQ(dialog.RadioGroup1->checkedId(), 0);
        dialog.Edit1->setText("BUS");
        dialog.RadioGroup1->button(3)->setChecked(true);
        dialog.RadioGroup2->button(1)->setChecked(true);
        dialog.Edit2->setText("rd.0");
        dialog.Edit3->setText("rd.1");
        // SDI and SDO given the same pin is accepted.
        dialog.Edit4->setText("rd.1");
    }));
    EXPECT_EQ(base->Name, "BUS");
    EXPECT_EQ(base->Mode, 3);
    EXPECT_EQ(base->BitOrder, boLsbFirst);
    EXPECT_EQ(base->SckPin, "RD.0");
    EXPECT_EQ(base->SdiPin, "RD.1");
    EXPECT_EQ(base->SdoPin, "RD.1");

    auto* block = static_cast<TOSPIData*>(CreateObjectByType(otSPIData, 300, 0));
    ASSERT_TRUE(EditThroughOpener<TDlgSPIData>(*block, [](TDlgSPIData& dialog) {
        EXPECT_EQ(ComboItems(*dialog.ComboBox1), (QStringList{"BUS"}));
        EXPECT_EQ(ComboItems(*dialog.ComboBox2), (QStringList{"595"}));
        // A new SPI data block shows RC.1 as its chip-select pin.
        EXPECT_EQ(dialog.Edit3->text(), "RC.1");
        EXPECT_EQ(dialog.RadioGroup1->checkedId(), 0);
        dialog.ComboBox1->setCurrentText("BUS");
        dialog.ComboBox2->setCurrentText("595");
        dialog.ComboBox3->setCurrentText("OUT");
        dialog.Edit3->setText("re.2");
        // Button 1 makes the chip select active high.
        dialog.RadioGroup1->button(1)->setChecked(true);
    }));
    EXPECT_EQ(block->ChipSelectPin, "RE.2");
    EXPECT_EQ(block->ChipSelectActiveHigh, 1);
    EXPECT_EQ(block->Function, "OUT");
    // OUT's script writes DIN1, so the first data input becomes visible.
    EXPECT_TRUE(block->DataIn[0]->Visible);
}

} // namespace
