/*
 * Property dialog for a pulse or PWM output. It holds the name and, on devices with CCP units, a
 * hardware PWM switch with the pin of the chosen unit. The combo lists only the units that exist,
 * each carrying its unit number as item data. The checkbox decides whether the combo is enabled.
 * accept() writes the name and passes the PWM choice to SetHardwarePwm.
 */
#include "blocks/logic/DPulsout.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/logic/OPulsout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int MaxNameChars = 30;

} // namespace

TDlgPulsOut::TDlgPulsOut(TOPulsout& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"Impuls-, PWM-Info", "Pulse-, PWM-Info", "Modulo condizionatore impulsi uscita e PWM"}));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(Text({"Name", "Name", "Nome"})));
    Edit1 = new QLineEdit(QString::fromStdString(block.Name));
    Edit1->setMaxLength(MaxNameChars);
    layout->addWidget(Edit1);

    CheckBox1 = new QCheckBox("Hardware-PWM");
    // The checkbox and combo start disabled and stay so when no unit has a pin, so the PWM choice
    // cannot be made on such a device.
    CheckBox1->setEnabled(false);
    layout->addWidget(CheckBox1);
    layout->addWidget(new QLabel(Text({"Ausgang", "Output", "Uscita"})));
    ComboBox1 = new QComboBox;
    ComboBox1->setEnabled(false);
    layout->addWidget(ComboBox1);

    // Only the units the device has are offered; the item remembers its unit.
    for (int unit = 0; unit < TOPulsout::UnitCount; ++unit) {
        // An empty pin name marks a unit the device lacks, and that unit is skipped.
        const std::string pin = CcpPinName(unit);
        if (pin.empty())
            continue;
        // The item data keeps the unit number because skipped units shift the indices; e.g. if
        // only units 1 and 3 exist, they sit at indices 0 and 1.
        ComboBox1->addItem(QString::fromStdString(pin), unit);
        // If block.CcpUnit is not offered, the combo stays on the first item added.
        if (unit == block.CcpUnit)
            ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
    }
    if (ComboBox1->count() > 0) {
        CheckBox1->setEnabled(true);
        CheckBox1->setChecked(block.HardwarePwm != 0);
        ComboBox1->setEnabled(CheckBox1->isChecked());
    }
    // Connected after the initial state is set, so later toggles keep the combo's enabled state in
    // step with the checkbox.
    connect(CheckBox1, &QCheckBox::toggled, ComboBox1, &QWidget::setEnabled);

    AddOkCancel(*this, *layout);
}

void TDlgPulsOut::accept()
{
    if (!FieldsFitFile(*this))
        return;
    if (!NameAccepted(block_, Edit1->text().toStdString()))
        return;
    block_.SetName(Edit1->text().toStdString());
    // PWM is on only if the device offered units (checkbox enabled), the box is checked and a unit
    // is selected.
    const bool pwm = CheckBox1->isEnabled() && CheckBox1->isChecked() && ComboBox1->currentIndex() >= 0;
    // With PWM off, the current CcpUnit is passed back unchanged, so the stored unit survives
    // switching PWM off.
    block_.SetHardwarePwm(pwm, pwm ? static_cast<uint8_t>(ComboBox1->currentData().toInt()) : block_.CcpUnit);
    QDialog::accept();
}

bool EditPulsOut(TOBauteil& element, QWidget* owner)
{
    TDlgPulsOut dialog(static_cast<TOPulsout&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
