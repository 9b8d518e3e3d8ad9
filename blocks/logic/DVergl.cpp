/*
 * Lets the user pick a compare block's relation (>, >=, =, <=, <, <>) and its input width (8 to 32
 * bits) from two radio groups. Both choices start from the block's values and are written back on
 * OK with no further check. EditVergl runs the dialog modally and reports whether it was accepted.
 */
#include "blocks/logic/DVergl.h"

#include "app/DialogSupport.h"
#include "blocks/logic/DChoice.h"
#include "blocks/logic/OVergl.h"

#include <QButtonGroup>
#include <QVBoxLayout>

TDlgVergleich::TDlgVergleich(TOVergl& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"Vergleichen", "Compare", "Compara"}));
    auto* layout = new QVBoxLayout(this);
    RadioGroup1 = AddChoiceGroup(*this, *layout, {"Typ", "Type", "Tipo"},
                                 {{" >", " >", " >"}, {" >=", " >=", " >="}, {" =", " =", " ="},
                                  {" <=", " <=", " <="}, {" <", " <", " <"}, {" <>", " <>", " <>"}},
                                 block.Relation);
    RadioGroup2 = AddChoiceGroup(*this, *layout, {"Eingänge", "Inputs", "Ingressi"},
                                 {{"8-Bit", "8-Bit", "8-Bit"}, {"16-Bit", "16-Bit", "16-Bit"},
                                  {"24-Bit", "24-Bit", "24-Bit"}, {"32-Bit", "32-Bit", "32-Bit"}},
                                 block.DataWidth);
    AddOkCancel(*this, *layout);
}

void TDlgVergleich::accept()
{
    // The checked ids are stored unchanged as the relation and width codes, so the order of the
    // option lists above must match those codes.
    block_.Relation = static_cast<uint8_t>(RadioGroup1->checkedId());
    block_.DataWidth = static_cast<uint8_t>(RadioGroup2->checkedId());
    QDialog::accept();
}

bool EditVergl(TOBauteil& element, QWidget* owner)
{
    TDlgVergleich dialog(static_cast<TOVergl&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
