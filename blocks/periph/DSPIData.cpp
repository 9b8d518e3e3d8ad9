/*
 * Extends the shared bus-data dialog with the SPI chip-select pin and its active level. The
 * constructor adds these widgets to the base's layout below the base's own widgets. StoreOwnFields
 * writes only these two fields back to the block, as an upper-cased, cut pin name and a 0 or 1
 * level.
 */
#include "blocks/periph/DSPIData.h"

#include "app/DialogSupport.h"
#include "blocks/logic/DChoice.h"
#include "blocks/periph/DBusFields.h"
#include "blocks/periph/OSPIData.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QVBoxLayout>

TDlgSPIData::TDlgSPIData(TOSPIData& block, QWidget* parent)
    : TDlgBusData(block, bkSPI, otSPIBase, parent), block_(block)
{
    setWindowTitle(Text({"SPI Daten", "SPI Data", "SPI Dati"}));
    // In this dialog the base's Edit2 takes at most one character.
    Edit2->setMaxLength(1);
    Edit3 = AddUpperEdit(*layout_, {"Chip-Select", "Chip-Select", "Chip-Select"}, block.ChipSelectPin, MaxNameLength);
    RadioGroup1 = AddChoiceGroup(*this, *layout_, {"Chip-Select", "Chip-Select", "Chip-Select"},
                                 {{"aktiv Low", "active Low", "active Low"}, {"aktiv High", "active High", "active High"}},
                                 block.ChipSelectActiveHigh);
    AddOkCancel(*this, *layout_);
}

void TDlgSPIData::StoreOwnFields()
{
    block_.ChipSelectPin = CutName(Edit3->text().toUpper().toStdString());
    // The level is the checked id as it is: 0 for active low, 1 for active high.
    block_.ChipSelectActiveHigh = static_cast<uint8_t>(RadioGroup1->checkedId());
}

bool EditSPIData(TOBauteil& element, QWidget* owner)
{
    // element must really be a TOSPIData, since static_cast does not check the type.
    TDlgSPIData dialog(static_cast<TOSPIData&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
