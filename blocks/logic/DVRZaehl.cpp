/*
 * Edits an up/down counter's name, number of bit outputs, reset value, and 8- or 16-bit type. The
 * caption of the outputs field follows the type radio group. accept validates each field against
 * limits that depend on the chosen type before it writes anything to the counter. EditVRZaehl
 * shows the dialog modally and returns whether it was accepted.
 */
#include "blocks/logic/DVRZaehl.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/logic/OVRZaehl.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// For one counter type, the message shown for a refused output count and the one shown for a
// refused reset value.
struct TTypeLimits {
    int OutputsMessage;
    int ResetValueMessage;
};
// Indexed by the type id: entry 0 for the 8-bit counter, entry 1 for the 16-bit one.
constexpr TTypeLimits typeLimits[2] = {{49, 57}, {50, 58}};

} // namespace

TDlgVRZaehler::TDlgVRZaehler(TOVRZaehl& counter, QWidget* parent) : QDialog(parent), counter_(counter)
{
    setWindowTitle(Text({"Zähler Info", "Counter Info", "Gestione contatori UP/DW"}));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(Text({"Name", "Name", "Nome"})));
    Edit1 = new QLineEdit(QString::fromStdString(counter.Name));
    Edit1->setMaxLength(30);
    layout->addWidget(Edit1);

    OutputsLabel = new QLabel;
    layout->addWidget(OutputsLabel);
    Edit2 = new QLineEdit(QString::number(counter.OutputCount));
    Edit2->setMaxLength(2);
    layout->addWidget(Edit2);

    layout->addWidget(new QLabel(Text({"Reset-Wert", "Reset-value", "Reset valori"})));
    Edit3 = new QLineEdit(QString::number(counter.ResetValue));
    Edit3->setMaxLength(5);
    layout->addWidget(Edit3);

    // The counter's current type starts checked; accept reads checkedId back both as the type and
    // as the index into typeLimits.
    RadioGroup1 = AddChoiceGroup(*this, *layout, {"Typ", "Type", "Tipo"},
                                 {{"8-Bit Zähler", "8-Bit Counter", "8-Bit Counter"},
                                  {"16-Bit Zähler", "16-Bit Counter", "16-Bit Counter"}},
                                 counter.CounterType);
    connect(RadioGroup1, &QButtonGroup::idClicked, this, &TDlgVRZaehler::ShowOutputRange);
    AddOkCancel(*this, *layout);
    // Sets the caption once for the starting type, since idClicked fires only on later clicks.
    ShowOutputRange();
}

void TDlgVRZaehler::ShowOutputRange()
{
    // Only the 16-bit id shows 0...16; every other id shows 0...8.
    if (RadioGroup1->checkedId() == vzt16Bit)
        OutputsLabel->setText(Text({"Ausgänge (0...16)", "Outputs (0...16)", "Uscite (0...16)"}));
    else
        OutputsLabel->setText(Text({"Ausgänge (0...8)", "Outputs (0...8)", "Uscite (0...8)"}));
}

void TDlgVRZaehler::accept()
{
    if (!FieldsFitFile(*this))
        return;
    if (!NameAccepted(counter_, Edit1->text().toStdString()))
        return;
    // This value indexes the two-entry typeLimits table, so the checked id must be 0 or 1.
    const auto type = static_cast<uint8_t>(RadioGroup1->checkedId());
    const TTypeLimits& limits = typeLimits[type];
    // The accepted range runs from 0 up to TOVRZaehl::Bits for the chosen type, so the limit
    // changes when the type changes.
    const std::optional<int> outputs = BoundedNumber(Edit2, 0, TOVRZaehl::Bits(type));
    if (!outputs) {
        // The message carries the counter's stored name, not the one being edited.
        RefuseInput(limits.OutputsMessage, counter_.Name);
        return;
    }
    const std::optional<int> resetValue =
        BoundedNumber(Edit3, 0, static_cast<int>(TOVRZaehl::MaxResetValue(type)));
    if (!resetValue) {
        RefuseInput(limits.ResetValueMessage, counter_.Name);
        return;
    }
    // All four fields are written only after both numbers pass, so a refusal leaves the counter as
    // it was.
    counter_.SetName(Edit1->text().toStdString());
    counter_.CounterType = type;
    counter_.OutputCount = static_cast<uint8_t>(*outputs);
    counter_.ResetValue = static_cast<uint16_t>(*resetValue);
    QDialog::accept();
}

bool EditVRZaehl(TOBauteil& element, QWidget* owner)
{
    TDlgVRZaehler dialog(static_cast<TOVRZaehl&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
