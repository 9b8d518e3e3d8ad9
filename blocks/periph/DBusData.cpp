/*
 * Shared base of the bus data dialogs. It stacks name, interface, device, function and bus address
 * rows on layout_. Derived dialogs may add rows to layout_ and store them through StoreOwnFields.
 * Choosing a device refills the function list from the device file. accept checks the name and
 * address before it changes the block, so a refused entry leaves the block untouched.
 */
#include "blocks/periph/DBusData.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/periph/BusScript.h"
#include "blocks/periph/DBusFields.h"
#include "blocks/periph/OBusData.h"
#include "model/DeviceFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int NameChars = 40;
constexpr int BusAddressRangeMessage = 480;
constexpr int BusAddressBesideCodeMessage = 55; // "between 0 and 7"

QComboBox* AddCombo(QVBoxLayout& layout, const TCaption& caption, const QStringList& items, const std::string& text)
{
    layout.addWidget(new QLabel(Text(caption)));
    auto* combo = new QComboBox;
    // The combo is editable, so a value missing from the list, such as a name kept in the block,
    // can still be shown and typed.
    combo->setEditable(true);
    combo->addItems(items);
    combo->setCurrentText(QString::fromStdString(text));
    layout.addWidget(combo);
    return combo;
}

QStringList Sorted(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list << QString::fromStdString(name);
    list.sort();
    return list;
}

} // namespace

TDlgBusData::TDlgBusData(TOBusData& block, int kind, int baseType, QWidget* parent)
    : QDialog(parent), layout_(new QVBoxLayout(this)), block_(block), kind_(kind)
{
    Edit1 = AddUpperEdit(*layout_, {"Name", "Name", "Nome"}, block.Name, NameChars);
    ComboBox1 = AddCombo(*layout_, {"Schnittstelle", "Interface", "Interfaccia"}, BaseBlockNames(baseType),
                         block.Interface);
    ComboBox2 = AddCombo(*layout_, {"Device", "Device", "Device"}, Sorted(ReadDeviceNames(kind)), block.Device);
    ComboBox3 = AddCombo(*layout_, {"Funktion", "Function", "Funzione"},
                         Sorted(GetDeviceFunctions(block.Device, kind)), block.Function);
    Edit2 = AddUpperEdit(*layout_, {"BUS-Adresse", "BUS-address", "BUS-address"}, std::to_string(block.BusAddress), 3);
    // Connected after the combos are filled, so setting the stored device does not replace the
    // stored function with the prompt.
    connect(ComboBox2, &QComboBox::currentTextChanged, this, [this] { DeviceChanged(); });
}

void TDlgBusData::DeviceChanged()
{
    ComboBox3->clear();
    ComboBox3->addItems(Sorted(GetDeviceFunctions(ComboBox2->currentText().toStdString(), kind_)));
    // Leaves a prompt in the editable box instead of selecting a function.
    ComboBox3->setCurrentText("Select a function");
}

// BADR goes into the script's byte shifted left by one, beside the control
// code's four high bits when the script sends CC too.
std::optional<uint8_t> TDlgBusData::AcceptedBusAddress() const
{
    // A value that is not a number, or lies outside 0..127, is refused with the range message.
    const std::optional<int> address = BoundedNumber(Edit2, 0, 127);
    if (!address) {
        RefuseInput(BusAddressRangeMessage, block_.Name);
        return std::nullopt;
    }
    // The script is read for the device and function chosen in the dialog, not for those stored in
    // the block.
    const std::string script = ReadDeviceFunction(CutName(ComboBox2->currentText().toStdString()), kind_,
                                                  CutName(ComboBox3->currentText().toStdString()))
                                   .Script;
    // When the script sends both CC and BADR, the address must fit three bits: 5 is kept and 8 is
    // refused.
    if (*address > 7 && ScriptUses(script, "CC") && ScriptUses(script, "BADR")) {
        RefuseInput(BusAddressBesideCodeMessage, block_.Name);
        return std::nullopt;
    }
    return static_cast<uint8_t>(*address);
}

void TDlgBusData::accept()
{
    if (!FieldsFitFile(*this))
        return;
    // The name is stored upper case whatever the edit holds.
    const std::string name = Edit1->text().toUpper().toStdString();
    if (!NameAccepted(block_, name))
        return;
    const std::optional<uint8_t> address = AcceptedBusAddress();
    if (!address) {
        Edit2->setFocus();
        return;
    }
    // The block's fields are written only after every check passes, followed by StoreOwnFields for
    // the derived dialog.
    block_.SetName(name);
    block_.Interface = CutName(ComboBox1->currentText().toStdString());
    block_.Device = CutName(ComboBox2->currentText().toStdString());
    block_.Function = CutName(ComboBox3->currentText().toStdString());
    block_.BusAddress = *address;
    StoreOwnFields();
    QDialog::accept();
}
