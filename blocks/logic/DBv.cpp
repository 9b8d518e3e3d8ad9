/*
 * Property dialog of the bit dispatcher: its name, its channel count and its direction. The count
 * label follows the chosen function, naming inputs for bit to byte and outputs otherwise. accept
 * checks the field fit, the name and the count before it writes the name, function and count to
 * the block, so a refusal changes nothing.
 */
#include "blocks/logic/DBv.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/logic/OBV.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int InputCountMessage = 15;
constexpr int OutputCountMessage = 16;

} // namespace

TDlgBV::TDlgBV(TOBV& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"Verteiler Info", "Dispatcher Info", "Imposta"}));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(Text({"Name", "Name", "Nome"})));
    Edit1 = new QLineEdit(QString::fromStdString(block.Name));
    Edit1->setMaxLength(40);
    layout->addWidget(Edit1);

    CountLabel = new QLabel;
    layout->addWidget(CountLabel);
    Edit2 = new QLineEdit(QString::number(block.Count));
    layout->addWidget(Edit2);

    RadioGroup1 = AddChoiceGroup(*this, *layout, {"Funktion", "Function", "Funzione"},
                                 {{"Bit -> Byte", "Bit -> Byte", "Bit -> Byte"},
                                  {"Byte -> Bit", "Byte -> Bit", "Byte -> Bit"}},
                                 block.Function);
    // Clicks relabel the count; the direct call after the connect labels it for the stored
    // function.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, &TDlgBV::ShowCountLabel);
    ShowCountLabel(block.Function);
    AddOkCancel(*this, *layout);
}

void TDlgBV::ShowCountLabel(int function)
{
    if (function == bvBitToByte)
        CountLabel->setText(Text({"Anzahl der Eingänge (1...16)", "Number of inputs (1...16)",
                                  "Numero di ingressi (1...16)"}));
    else
        CountLabel->setText(Text({"Anzahl der Ausgänge (1...16)", "Number of outputs (1...16)",
                                  "Numero di uscite (1...16)"}));
}

void TDlgBV::accept()
{
    if (!FieldsFitFile(*this))
        return;
    if (!NameAccepted(block_, Edit1->text().toStdString()))
        return;
    const int function = RadioGroup1->checkedId();
    const std::optional<int> count = BoundedNumber(Edit2, 1, TOBV::MaxChannels);
    if (!count) {
        // The message names inputs or outputs by the function chosen in the dialog, not the one
        // stored in the block.
        RefuseInput(function == bvBitToByte ? InputCountMessage : OutputCountMessage, block_.Name);
        return;
    }
    // The block's fields change only after the name and the count have both passed.
    block_.SetName(Edit1->text().toStdString());
    block_.Function = static_cast<uint8_t>(function);
    block_.Count = static_cast<uint8_t>(*count);
    QDialog::accept();
}

bool EditBV(TOBauteil& element, QWidget* owner)
{
    // The caller must pass a TOBV, because the static_cast does not check the type.
    TDlgBV dialog(static_cast<TOBV&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
