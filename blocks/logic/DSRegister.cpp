/*
 * Property dialog for a shift register, covering its name, its output count and its shift
 * direction. accept() checks the fields, the name and the output count before it writes, so a
 * refusal keeps the dialog open and leaves the register as it was. EditSRegist runs the dialog
 * modally.
 */
#include "blocks/logic/DSRegister.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/logic/OSRegist.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TDlgSRegister::TDlgSRegister(TOSRegist& shiftRegister, QWidget* parent) : QDialog(parent), register_(shiftRegister)
{
    setWindowTitle(Text({"Schiebe-Register Info", "Shifting-register Info", "Shifting-register Info"}));
    auto* layout = new QVBoxLayout(this);
    Edit1 = new QLineEdit(QString::fromStdString(shiftRegister.Name));
    Edit1->setMaxLength(64);
    layout->addWidget(Edit1);
    layout->addWidget(new QLabel(
        Text({"Anzahl der Ausgänge (1 - 8)", "Number of outputs (1 - 8)", "Numero degli outputs (1...8)"})));
    // The current output count is shown in decimal and read back in accept().
    Edit2 = new QLineEdit(QString::number(shiftRegister.OutputCount));
    layout->addWidget(Edit2);
    // ShiftRight picks the initial button: id 0 is shift left and id 1 is shift right. accept()
    // reads the same id back.
    RadioGroup1 = AddChoiceGroup(*this, *layout, {"Richtung", "Direction", "Direction"},
                                 {{"Links schieben", "Shift left", "Shift left"},
                                  {"Rechts schieben", "Shift right", "Shift right"}},
                                 shiftRegister.ShiftRight ? 1 : 0);
    AddOkCancel(*this, *layout);
}

void TDlgSRegister::accept()
{
    if (!FieldsFitFile(*this))
        return;
    if (!NameAccepted(register_, Edit1->text().toStdString()))
        return;
    // BoundedNumber gets bounds 1 and TOSRegist::MaxOutputs; an empty result refuses the input
    // with message 48, and nothing has been written yet.
    const std::optional<int> outputs = BoundedNumber(Edit2, 1, TOSRegist::MaxOutputs);
    if (!outputs) {
        RefuseInput(48, register_.Name);
        return;
    }
    register_.SetName(Edit1->text().toStdString());
    register_.OutputCount = static_cast<uint8_t>(*outputs);
    // Only id 1, shift right, sets ShiftRight.
    register_.ShiftRight = RadioGroup1->checkedId() == 1;
    QDialog::accept();
}

bool EditSRegist(TOBauteil& element, QWidget* owner)
{
    TDlgSRegister dialog(static_cast<TOSRegist&>(element), owner);
    // The caller must pass a TOSRegist; the cast is unchecked.
    return dialog.exec() == QDialog::Accepted;
}
