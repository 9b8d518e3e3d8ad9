/*
 * Property dialog for a pulse input element, covering its name, the pin it measures and whether it
 * reacts to the falling edge. The constructor copies the element into the controls. accept()
 * checks the fields and the name, then writes all three values back. EditPulsIn runs the dialog
 * modally and reports whether OK closed it.
 */
#include "blocks/logic/DPulsin.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/logic/OPulsin.h"
#include "model/PicDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TDlgPulsIn::TDlgPulsIn(TOPulsin& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"Impuls Eingang", "Pulse input", "Modulo condizionatore impulsi ingresso"}));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(Text({"Name", "Name", "Nome"})));
    Edit1 = new QLineEdit(QString::fromStdString(block.Name));
    Edit1->setMaxLength(64);
    layout->addWidget(Edit1);

    layout->addWidget(new QLabel(Text({"Eingang", "Input", "Ingressi"})));
    ComboBox1 = new QComboBox;
    // The pin label prefix follows the device: devices with GPIO ports show "GP.", the others show
    // "RB.".
    const QString prefix = PicDevice.GpioPorts ? "GP." : "RB.";
    // Combo index equals input number, so accept() stores currentIndex directly;
    // PulseInputPinNumber gives the pin shown for each input.
    for (int input = 0; input < TOPulsin::InputCount; ++input)
        ComboBox1->addItem(prefix + QString::number(PulseInputPinNumber(input)));
    // Input must lie in 0..InputCount-1 to select an item.
    ComboBox1->setCurrentIndex(block.Input);
    layout->addWidget(ComboBox1);

    CheckBox1 = new QCheckBox(Text({"negative Flanke", "falling edge", "falling edge"}));
    CheckBox1->setChecked(block.FallingEdge);
    layout->addWidget(CheckBox1);

    AddOkCancel(*this, *layout);
}

void TDlgPulsIn::accept()
{
    if (!FieldsFitFile(*this))
        return;
    // The name is judged before any write, so a refused name leaves the element as it was.
    if (!NameAccepted(block_, Edit1->text().toStdString()))
        return;
    block_.SetName(Edit1->text().toStdString());
    block_.Input = static_cast<uint8_t>(ComboBox1->currentIndex());
    block_.FallingEdge = CheckBox1->isChecked();
    QDialog::accept();
}

bool EditPulsIn(TOBauteil& element, QWidget* owner)
{
    TDlgPulsIn dialog(static_cast<TOPulsin&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
