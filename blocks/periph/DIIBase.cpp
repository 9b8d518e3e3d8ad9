/*
 * Builds the I2C base block's dialog: an upper-case name field, two editable pin boxes for clock
 * and data, and a mode choice whose buttons are disabled, so it only shows the block's mode.
 * accept checks the fields, then the name, and writes the name and pins back only when both checks
 * pass. If either check refuses, the dialog stays open and the block is untouched.
 */
#include "blocks/periph/DIIBase.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/periph/DBusFields.h"
#include "blocks/periph/OIIBase.h"
#include "model/PicDevice.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int NameChars = 40;

// The device's own pin becomes the only list entry when it has one, but the block's pin is set as
// the text, so a pin that is not in the list still shows and is kept.
QComboBox* AddPinCombo(QVBoxLayout& layout, const char* caption, const std::string& devicePin, const std::string& pin)
{
    layout.addWidget(new QLabel(caption));
    auto* combo = new QComboBox;
    combo->setEditable(true);
    if (!devicePin.empty())
        combo->addItem(QString::fromStdString(devicePin));
    combo->setCurrentText(QString::fromStdString(pin));
    layout.addWidget(combo);
    return combo;
}

} // namespace

TDlgIIBase::TDlgIIBase(TOIIBase& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"I2C Base Info", "I2C Base Info", "I2C Device Info"}));
    auto* layout = new QVBoxLayout(this);
    Edit1 = AddUpperEdit(*layout, {"Name", "Name", "Nome"}, block.Name, NameChars);
    ComboBox1 = AddPinCombo(*layout, "SCL (Clock)", PicDevice.SclPin, block.SclPin);
    ComboBox2 = AddPinCombo(*layout, "SDA (Data)", PicDevice.SdaPin, block.SdaPin);
    RadioGroup1 = AddChoiceGroup(*this, *layout, {"Modus", "Mode", "Modo"},
                                 {{"Software", "Software", "Software"},
                                  {"Hardware (MSSP-module)", "Hardware (MSSP-module)", "Hardware (MSSP-module)"}},
                                 block.Mode);
    // Disabling every button freezes the shown mode, and accept never reads the group, so the
    // block's Mode is not changed here.
    for (QAbstractButton* button : RadioGroup1->buttons())
        button->setEnabled(false);
    AddHelpButton(AddOkCancel(*this, *layout));
}

void TDlgIIBase::accept()
{
    if (!FieldsFitFile(*this))
        return;
    // Blocks name the bus by this name in their calls, so the source must carry it.
    const std::string name = Edit1->text().toUpper().toStdString();
    // The upper-cased name is judged before anything is written, so a refusal returns with the
    // block unchanged.
    if (!NameAccepted(block_, name))
        return;
    block_.SetName(name);
    // Pins are upper-cased before CutName, so a typed "rc3" goes in as "RC3".
    block_.SclPin = CutName(ComboBox1->currentText().toUpper().toStdString());
    block_.SdaPin = CutName(ComboBox2->currentText().toUpper().toStdString());
    QDialog::accept();
}

bool EditIIBase(TOBauteil& element, QWidget* owner)
{
    TDlgIIBase dialog(static_cast<TOIIBase&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
