/*
 * Builds and applies the SPI base block's property dialog. The constructor lays out the name, SPI
 * mode, bit order and three pin edits, each filled from the block. accept() checks the fields and
 * the name before it writes anything back, so a refusal leaves the block as it was and the dialog
 * open. EditSPIBase runs the dialog modally and reports whether it was closed with OK.
 */
#include "blocks/periph/DSPIBase.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/periph/DBusFields.h"
#include "blocks/periph/OSPIBase.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Length limit of the name edit only; the three pin edits use MaxNameLength.
constexpr int NameChars = 40;

} // namespace

TDlgSPIBase::TDlgSPIBase(TOSPIBase& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle("SPI Base Info");
    auto* layout = new QVBoxLayout(this);
    Edit1 = AddUpperEdit(*layout, {"Name", "Name", "Nome"}, block.Name, NameChars);
    RadioGroup1 = AddChoiceGroup(*this, *layout, {"SPI Modus", "SPI Mode", "Modo SPI"},
                                 {{"Modus 0 = CPOL = 0, CPHA = 0", "Mode 0 = CPOL = 0, CPHA = 0", "Modo 0 = CPOL = 0, CPHA = 0"},
                                  {"Modus 1 = CPOL = 0, CPHA = 1", "Mode 1 = CPOL = 0, CPHA = 1", "Modo 1 = CPOL = 0, CPHA = 1"},
                                  {"Modus 2 = CPOL = 1, CPHA = 0", "Mode 2 = CPOL = 1, CPHA = 0", "Modo 2 = CPOL = 1, CPHA = 0"},
                                  {"Modus 3 = CPOL = 1, CPHA = 1", "Mode 3 = CPOL = 1, CPHA = 1", "Modo 3 = CPOL = 1, CPHA = 1"}},
                                 block.Mode);
    RadioGroup2 = AddChoiceGroup(*this, *layout, {"Datenausgabe", "Data order", "Ordine dei dati"},
                                 {{"Bit-7 zuerst (MSB)", "Bit-7 first (MSB)", "Bit-7 primo (MSB)"},
                                  {"Bit-0 zuerst (LSB)", "Bit-0 first (LSB)", "Bit-0 primo (LSB)"}},
                                 block.BitOrder);
    Edit2 = AddUpperEdit(*layout, {"SCK (Clock)", "SCK (Clock)", "SCK (Clock)"}, block.SckPin, MaxNameLength);
    Edit3 = AddUpperEdit(*layout, {"SDI (Data-in)", "SDI (Data-in)", "SDI (Data-in)"}, block.SdiPin, MaxNameLength);
    Edit4 = AddUpperEdit(*layout, {"SDO (Data-out)", "SDO (Data-out)", "SDO (Data-out)"}, block.SdoPin, MaxNameLength);
    // Unlike the SPI data dialog, this one also gets a help button next to OK and Cancel.
    AddHelpButton(AddOkCancel(*this, *layout));
}

void TDlgSPIBase::accept()
{
    // Returning without QDialog::accept keeps the dialog open with the user's input in place.
    if (!FieldsFitFile(*this))
        return;
    // Blocks name the bus by this name in their calls, so the source must carry it.
    const std::string name = Edit1->text().toUpper().toStdString();
    if (!NameAccepted(block_, name))
        return;
    block_.SetName(name);
    // Mode and bit order take the groups' checked ids as they are; the pin names are upper-cased
    // and passed through CutName.
    block_.Mode = static_cast<uint8_t>(RadioGroup1->checkedId());
    block_.BitOrder = static_cast<uint8_t>(RadioGroup2->checkedId());
    block_.SckPin = CutName(Edit2->text().toUpper().toStdString());
    block_.SdiPin = CutName(Edit3->text().toUpper().toStdString());
    block_.SdoPin = CutName(Edit4->text().toUpper().toStdString());
    QDialog::accept();
}

bool EditSPIBase(TOBauteil& element, QWidget* owner)
{
    // element must really be a TOSPIBase, since static_cast does not check the type.
    TDlgSPIBase dialog(static_cast<TOSPIBase&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
