/*
 * Edits a gate's name, function, input count and XOR count. The constructor fills the widgets from
 * the gate and ties the XOR field's enabled state to the function choice. accept checks, in turn,
 * the file fit, the name, the input count and the XOR count. It writes to the gate only once all
 * of them pass, so a refused OK leaves the gate unchanged.
 */
#include "blocks/logic/DGatter.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/OGatter.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Index i becomes both the radio id and the stored Function value, so the order of this list fixes
// the function numbering used with gfXor.
const TCaption functionCaptions[] = {
    {" &Und-Gatter", " &AND-Gate", " A&ND-Gate"},
    {" O&der-Gatter", " O&R-Gate", " O&R-Gate"},
    {" E&xklusiv-Oder-Gatter", " E&XOR-Gate", " E&XOR-gate (esclusivo)"},
};

} // namespace

TDlgGatter::TDlgGatter(TOGatter& gate, QWidget* parent) : QDialog(parent), gate_(gate)
{
    setWindowTitle(Text({"Gatter Info", "Gate info", "Operatori Booleani"}));
    auto* layout = new QVBoxLayout(this);

    Edit1 = new QLineEdit(QString::fromStdString(gate.Name));
    Edit1->setMaxLength(64);
    layout->addWidget(Edit1);

    auto* typeBox = new QGroupBox(Text({"Typ", "Type", "Operatore"}));
    auto* typeLayout = new QVBoxLayout(typeBox);
    RadioGroup1 = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(Text(functionCaptions[i]));
        RadioGroup1->addButton(button, i);
        typeLayout->addWidget(button);
    }
    // QButtonGroup::button returns null for an id it does not hold, so the stored Function must
    // lie in 0..2 here.
    RadioGroup1->button(gate.Function)->setChecked(true);
    layout->addWidget(typeBox);

    layout->addWidget(new QLabel(Text({"Eingänge (1...16)", "Number of inputs (1...16)", "Numero di ingressi (1...16)"})));
    Edit2 = new QLineEdit(QString::number(gate.InputCount));
    layout->addWidget(Edit2);

    layout->addWidget(new QLabel(Text({"Unterfunktion", "Sub-function", "Ipofunzione"})));
    auto* xorRow = new QHBoxLayout;
    xorRow->addWidget(new QLabel("="));
    Edit3 = new QLineEdit(QString::number(gate.XorCount));
    xorRow->addWidget(Edit3);
    layout->addLayout(xorRow);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    AddHelpButton(*buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { UpdateXorEnabled(); });
    // Called once so the XOR field starts enabled only for an XOR gate; afterwards each click on a
    // function re-evaluates it.
    UpdateXorEnabled();
}

void TDlgGatter::UpdateXorEnabled() { Edit3->setEnabled(RadioGroup1->checkedId() == gfXor); }

void TDlgGatter::accept()
{
    if (!FieldsFitFile(*this))
        return;
    if (!NameAccepted(gate_, Edit1->text().toStdString()))
        return;
    const int function = RadioGroup1->checkedId();
    const std::optional<int> inputs = BoundedNumber(Edit2, 1, TOGatter::MaxInputs);
    if (!inputs) {
        RefuseInput(15, gate_.Name);
        return;
    }
    // The XOR count is limited by the input count chosen in this same OK.
    std::optional<int> xorCount = 1;
    // The assignment inside the condition keeps the parsed value. Example: with 4 inputs, XOR
    // counts 1..4 pass, while 5 or 0 is refused with message 15.
    if (function == gfXor && !(xorCount = BoundedNumber(Edit3, 1, *inputs))) {
        RefuseInput(15, gate_.Name);
        return;
    }
    gate_.SetName(Edit1->text().toStdString());
    gate_.Function = static_cast<uint8_t>(function);
    gate_.XorCount = static_cast<uint8_t>(*xorCount);
    // Only a change down to one input sets the output inverted. Example: going from 3 inputs to 1
    // sets Inverted, while keeping 1 input leaves it as it was.
    if (*inputs != gate_.InputCount && *inputs == 1)
        gate_.Output->Inverted = 1;
    gate_.InputCount = static_cast<uint8_t>(*inputs);
    QDialog::accept();
}

bool EditGatter(TOBauteil& element, QWidget* owner)
{
    TDlgGatter dialog(static_cast<TOGatter&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
