/*
 * Sets up the I2C data dialog on the shared TDlgBusData, which receives bkI2C and otIIBase. This
 * file adds only the title and the help, OK and Cancel buttons.
 */
#include "blocks/periph/DIIData.h"

#include "app/DialogSupport.h"
#include "blocks/logic/DChoice.h"
#include "blocks/periph/OIIData.h"

#include <QVBoxLayout>

TDlgIIData::TDlgIIData(TOIIData& block, QWidget* parent) : TDlgBusData(block, bkI2C, otIIBase, parent)
{
    setWindowTitle(Text({"I2C Daten", "I2C Data", "I2C Dati"}));
    AddHelpButton(AddOkCancel(*this, *layout_));
}

bool EditIIData(TOBauteil& element, QWidget* owner)
{
    TDlgIIData dialog(static_cast<TOIIData&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
