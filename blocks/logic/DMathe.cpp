/*
 * Edits an arithmetic block's function and input width with two choice groups. accept copies both
 * checked ids into the block without further checks, and EditMathe runs the dialog modally.
 */
#include "blocks/logic/DMathe.h"

#include "app/DialogSupport.h"
#include "blocks/logic/DChoice.h"
#include "blocks/logic/OMathe.h"

#include <QButtonGroup>
#include <QVBoxLayout>

TDlgMathe::TDlgMathe(TOMathe& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"Arithmetik Info", "Arithmetic info", "Gestione funzioni matematiche"}));
    auto* layout = new QVBoxLayout(this);
    // The checked id is stored unchanged as Function, so the order of this list has to stay in
    // step with the block's function numbering.
    RadioGroup1 = AddChoiceGroup(*this, *layout, {"Funktion", "Function", "Funzione"},
                                 {{"Addition", "Addition", "Addizione"},
                                  {"Subtraktion", "Subtraction", "Sottrazione"},
                                  {"Multiplikation", "Multiplication", "Moltiplicazione"},
                                  {"Division", "Division", "Divisione"}},
                                 block.Function);
    // The width ids index the same 8-to-32-bit order used by the limiter and multiplexer dialogs.
    RadioGroup2 = AddChoiceGroup(*this, *layout, {"Auflösung Eingänge", "Input-resolution", "Risoluzione"},
                                 {{"8-Bit", "8-Bit", "8-Bit"}, {"16-Bit", "16-Bit", "16-Bit"},
                                  {"24-Bit", "24-Bit", "24-Bit"}, {"32-Bit", "32-Bit", "32-Bit"}},
                                 block.DataWidth);
    AddOkCancel(*this, *layout);
}

void TDlgMathe::accept()
{
    // No FieldsFitFile or name check runs here, because the dialog has no text fields.
    block_.Function = static_cast<uint8_t>(RadioGroup1->checkedId());
    block_.DataWidth = static_cast<uint8_t>(RadioGroup2->checkedId());
    QDialog::accept();
}

bool EditMathe(TOBauteil& element, QWidget* owner)
{
    TDlgMathe dialog(static_cast<TOMathe&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
