/*
 * Edits a GND/VCC source. The constructor builds two choice groups preset from the block, and
 * accept writes both choices back before closing. EditGND runs the dialog modally.
 */
#include "blocks/logic/DGND.h"

#include "app/DialogSupport.h"
#include "blocks/logic/DChoice.h"
#include "blocks/logic/OGND.h"

#include <QButtonGroup>
#include <QVBoxLayout>

TDlgGND::TDlgGND(TOGND& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"GND und Vcc", "GND and Vcc", "Pull UP && Down"}));
    auto* layout = new QVBoxLayout(this);
    RadioGroup1 = AddChoiceGroup(*this, *layout, {"Typ", "Type", "Seleziona"},
                                 {{"GND", "GND", "GND"}, {"VCC", "VCC", "VCC"}}, block.Type);
    // The direction ids run opposite to the pin flag: a flag of 1 checks id 0 (right), and a flag
    // of 0 checks id 1 (left).
    RadioGroup2 = AddChoiceGroup(*this, *layout, {"Ausrichtung", "Direction", "Allinea"},
                                 {{"Rechts", "right", "Destra"}, {"Links", "left", "Sinistra"}},
                                 1 - block.Output->Flag);
    AddOkCancel(*this, *layout);
}

void TDlgGND::accept()
{
    block_.Type = static_cast<uint8_t>(RadioGroup1->checkedId());
    // The same flip applied back, so id 0 stores a flag of 1.
    block_.Output->Flag = static_cast<uint8_t>(1 - RadioGroup2->checkedId());
    QDialog::accept();
}

bool EditGND(TOBauteil& element, QWidget* owner)
{
    TDlgGND dialog(static_cast<TOGND&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
