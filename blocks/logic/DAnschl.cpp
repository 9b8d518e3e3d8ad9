/*
 * Builds the pin dialog from a TOAnschluss and writes the choices back on OK. The constructor
 * fills the name, inversion, kind and description fields from the pin, and only the macro pin
 * elements may change kind and description. Choosing a kind replaces the name with that kind's
 * automatic name. accept runs the field-length and net-name checks before it touches the pin, then
 * sets kind, prefix, inversion, description and finally the signal name.
 */
#include "blocks/logic/DAnschl.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "model/OAnschluss.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int MaxSignalNameInput = 32;
constexpr int MaxDescriptionInput = 24;
constexpr int MacroInputHelp = 42;
constexpr int MacroOutputHelp = 43;

// Indexed by the kind value itself, from pkBit to pk32, so the order must follow those values.
const char* const kindCaptions[] = {"Bit", "8-Bit", "16-Bit", "24-Bit", "32-Bit"};

// The field's limit for typing; a longer stored text is shown whole, so an
// OK does not cut it.
int InputLimit(int limit, const std::string& stored) { return std::max(limit, static_cast<int>(stored.size())); }

} // namespace

TDlgAnschluss::TDlgAnschluss(TOAnschluss& pin, QWidget* parent)
    : QDialog(parent), pin_(pin), macroPin_(pin.Typ == otMacroEingang || pin.Typ == otMacroAusgang)
{
    setObjectName("DlgAnschluss");
    setWindowTitle(Text({"Anschluss Info", "Connection Info", "Connessione Info"}));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(Text({"Name", "Name", "Nome"}), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    // Example: a stored 40-character name raises the limit from 32 to 40, so the name is shown
    // unclipped.
    Edit1->setMaxLength(InputLimit(MaxSignalNameInput, pin.Name));
    Edit1->setText(QString::fromStdString(pin.Name));
    layout->addWidget(Edit1);

    CheckBox1 = new QCheckBox(Text({"Invertiert", "Inverted", "Inverti"}), this);
    CheckBox1->setChecked(pin.Inverted != 0);
    // A pin that does not allow inversion still shows its stored state, but the box cannot be
    // toggled.
    CheckBox1->setEnabled(pin.InversionAllowed != 0);
    layout->addWidget(CheckBox1);

    RadioBox = new QGroupBox(Text({"Typ", "Type", "Typo"}), this);
    auto* kindLayout = new QVBoxLayout(RadioBox);
    RadioGroup1 = new QButtonGroup(this);
    for (int kind = pkBit; kind <= pk32; ++kind) {
        auto* button = new QRadioButton(kindCaptions[kind], RadioBox);
        RadioGroup1->addButton(button, kind);
        kindLayout->addWidget(button);
    }
    // A stored kind above pk32 checks the 32-bit button, so such a kind still has a checked
    // button.
    RadioGroup1->button(std::min<int>(pin.Kind, pk32))->setChecked(true);
    layout->addWidget(RadioBox);

    Label2 = new QLabel(Text({"Beschreibung", "Description", "Descrizione"}), this);
    layout->addWidget(Label2);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    Edit2->setMaxLength(InputLimit(MaxDescriptionInput, pin.Description));
    Edit2->setText(QString::fromStdString(pin.Description));
    layout->addWidget(Edit2);

    // A block's pin keeps the kind and description its block gives it.
    RadioBox->setEnabled(macroPin_);
    Label2->setEnabled(macroPin_);
    Edit2->setEnabled(macroPin_);
    if (macroPin_)
        setProperty("HelpContext", pin.Typ == otMacroEingang ? MacroInputHelp : MacroOutputHelp);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // idClicked fires only on user clicks, so the setChecked above does not wipe the stored name.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this](int kind) { KindChosen(kind); });
}

// The bit kind gets "." and every byte kind gets an empty name.
void TDlgAnschluss::KindChosen(int kind) { Edit1->setText(kind == pkBit ? "." : ""); }

void TDlgAnschluss::accept()
{
    // The pin is written only after both checks pass, so a refused OK leaves the pin as it was and
    // the dialog open.
    if (!FieldsFitFile(*this))
        return;
    const auto kind = static_cast<uint8_t>(RadioGroup1->checkedId());
    const std::string name = Edit1->text().toStdString();
    // The owner block's name is used when the pin has an owner, else the pin's own name. The kind
    // is passed as 1 for a bit pin and as its own value otherwise.
    if (!NetNameAccepted(pin_.Owner ? pin_.Owner->Name : pin_.Name, pin_.Name, name, kind == pkBit ? 1 : kind))
        return;
    pin_.Kind = kind;
    // The paired element of a macro pin takes the same kind, so both ends agree.
    if (macroPin_ && pin_.Paired)
        pin_.Paired->Kind = kind;
    // The prefix is read after the new kind is set.
    pin_.Prefix = pin_.OpenName();
    pin_.Inverted = CheckBox1->isChecked() ? 1 : 0;
    pin_.Description = CutName(Edit2->text().toStdString());
    pin_.SetSignalName(name);
    QDialog::accept();
}

bool EditAnschluss(TOBauteil& element, QWidget* owner)
{
    // An element that is not a pin opens no dialog and returns false.
    auto* pin = dynamic_cast<TOAnschluss*>(&element);
    if (!pin)
        return false;
    TDlgAnschluss dialog(*pin, owner);
    return dialog.exec() == QDialog::Accepted;
}
