/*
 * Builds the EEPROM block's dialog: checksum, internal or external memory with its size, interface
 * and bus address, and two lists that move RAM variables into the stored data. ShowKind enables
 * the external fields and resets size and interface for the chosen kind. Each change that affects
 * space calls ShowFree, which displays FreeBytes. accept checks the external size and bus address
 * before it writes to the block, and Cancel leaves the block unchanged. EditEE runs the dialog
 * modally.
 */
#include "blocks/periph/DEE.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/periph/DVariableLists.h"
#include "blocks/periph/OEE.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char* const SelectBaseText = "<Select a II2-Base>";
constexpr int VariableTwiceMessage = 69;
constexpr int BusAddressRangeMessage = 55;
constexpr int SizeRangeMessage = 483;
// Two address bytes reach 64 KiB.
constexpr int MaxExternalSize = 65536;

// Text that is not an unsigned number reads as 0, so an empty size field makes the free count
// negative.
uint32_t NumberOrZero(const QLineEdit* edit)
{
    bool ok = false;
    const uint32_t value = edit->text().toUInt(&ok);
    return ok ? value : 0;
}

} // namespace

TDlgEE::TDlgEE(TOEE& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"EE-Prom Info", "EE-Prom Info", "Info EE-Prom"}));
    auto* layout = new QVBoxLayout(this);

    auto* options = new QGroupBox(Text({"Option", "Option", "Opzione"}));
    auto* optionLayout = new QFormLayout(options);
    ChecksumBox = new QCheckBox(Text({"mit Prüfsumme speichern", "store with checksum", "salva con checksum"}));
    ChecksumBox->setChecked(block.Checksum != 0);
    optionLayout->addRow(ChecksumBox);
    KindGroup = new QButtonGroup(this);
    auto* internal = new QRadioButton(Text({"internes EE-Prom", "internal EE-Prom", "EE-Prom interna"}));
    auto* external = new QRadioButton(Text({"externes EE-Prom", "external EE-Prom", "EE-Prom esterna"}));
    KindGroup->addButton(internal, eeInternal);
    KindGroup->addButton(external, eeExternal);
    (block.Kind == eeExternal ? external : internal)->setChecked(true);
    optionLayout->addRow(internal);
    optionLayout->addRow(external);
    SizeLabel = new QLabel(Text({"Größe in Byte", "Size in Byte", "Dimensione in byte"}));
    SizeEdit = new QLineEdit;
    SizeEdit->setMaxLength(5);
    optionLayout->addRow(SizeLabel, SizeEdit);
    InterfaceLabel = new QLabel(Text({"Schnittstelle", "Interface", "Interfaccia"}));
    InterfaceBox = new QComboBox;
    InterfaceBox->setEditable(true); // shows a name that no base block has (any more)
    for (const auto& element : ObjList)
        if (element->Typ == otIIBase || element->Typ == otSPIBase)
            InterfaceBox->addItem(QString::fromStdString(element->Name));
    optionLayout->addRow(InterfaceLabel, InterfaceBox);
    BusLabel = new QLabel(Text({"Bus-Adresse", "Bus-address", "Indirizzo bus"}));
    BusEdit = new QLineEdit(QString::number(block.BusAddress));
    // One character is enough, since accept allows only 0..7.
    BusEdit->setMaxLength(1);
    optionLayout->addRow(BusLabel, BusEdit);
    layout->addWidget(options);

    auto* memory = new QGroupBox(Text({"EE-Prom", "EE-Prom", "EE-Prom"}));
    auto* lists = new QHBoxLayout(memory);
    auto* ramColumn = new QVBoxLayout;
    ramColumn->addWidget(new QLabel(Text({"im RAM", "inside RAM", "nella RAM"})));
    VariableList = NewVariableList();
    ramColumn->addWidget(VariableList);
    lists->addLayout(ramColumn);
    auto* buttons = new QVBoxLayout;
    AddButton = new QPushButton(Text({"Hinzu >>>", "Add >>>", "Aggiungi >>>"}));
    RemoveButton = new QPushButton(Text({"<<< Entfernen", "<<< Remove", "<<< Rimuovi"}));
    buttons->addWidget(AddButton);
    buttons->addWidget(RemoveButton);
    lists->addLayout(buttons);
    auto* eeColumn = new QVBoxLayout;
    eeColumn->addWidget(new QLabel(Text({"im EE", "inside EE", "nella EE"})));
    DataList = new QListWidget;
    DataList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const std::string& item : block.Items)
        DataList->addItem(QString::fromStdString(item));
    eeColumn->addWidget(DataList);
    FreeLabel = new QLabel;
    eeColumn->addWidget(FreeLabel);
    lists->addLayout(eeColumn);
    layout->addWidget(memory);

    connect(AddButton, &QPushButton::clicked, this, &TDlgEE::AddSelected);
    connect(RemoveButton, &QPushButton::clicked, this, &TDlgEE::RemoveSelected);
    connect(KindGroup, &QButtonGroup::idClicked, this, &TDlgEE::ShowKind);
    connect(ChecksumBox, &QCheckBox::toggled, this, &TDlgEE::ShowFree);
    connect(SizeEdit, &QLineEdit::textChanged, this, &TDlgEE::ShowFree);
    // ShowKind puts the select prompt into the interface box, so the stored name is set again
    // afterwards for an external block.
    ShowKind(block.Kind == eeExternal ? eeExternal : eeInternal);
    if (block.Kind == eeExternal)
        InterfaceBox->setCurrentText(QString::fromStdString(block.InterfaceName));
    AddOkCancel(*this, *layout);
}

void TDlgEE::ShowKind(int kind)
{
    const bool external = kind == eeExternal;
    for (QWidget* widget : std::initializer_list<QWidget*>{SizeLabel, SizeEdit, InterfaceLabel, InterfaceBox, BusLabel, BusEdit})
        widget->setEnabled(external);
    // Switching kind discards the chosen interface: external asks for a base block, and internal
    // shows InternalEEName.
    InterfaceBox->setCurrentText(external ? SelectBaseText : InternalEEName);
    // External shows the block's stored size and internal the device's EEPROM size, so a size
    // typed before switching is lost.
    SizeEdit->setText(QString::number(external ? block_.Size : PicDevice.EepromSize));
    ShowFree();
}

int TDlgEE::FreeBytes() const
{
    const bool external = KindGroup->checkedId() == eeExternal;
    const int size = external ? static_cast<int>(NumberOrZero(SizeEdit)) : PicDevice.EepromSize;
    // One byte is reserved for the checksum. For example, a size of 256 with 10 items and a
    // checksum leaves 245 free.
    return size - DataList->count() - (ChecksumBox->isChecked() ? 1 : 0);
}

void TDlgEE::ShowFree()
{
    FreeLabel->setText(Text({"frei:", "free:", "libero:"}) + " " + QString::number(FreeBytes()));
}

// A variable stored twice would be read back twice into the same byte: the
// second copy is refused.
void TDlgEE::AddSelected()
{
    // Rows are handled one by one, so new variables are still added when other selected ones are
    // refused.
    for (int row = 0; row < VariableList->count(); ++row) {
        const QListWidgetItem* item = VariableList->item(row);
        if (!item->isSelected())
            continue;
        if (DataList->findItems(item->text(), Qt::MatchExactly).isEmpty())
            DataList->addItem(item->text());
        else
            RefuseInput(VariableTwiceMessage, block_.Name);
    }
    ShowFree();
}

void TDlgEE::RemoveSelected()
{
    // Each click removes only the first selected row. The break also stops the loop from walking
    // rows that takeItem has shifted.
    for (int row = 0; row < DataList->count(); ++row)
        if (DataList->item(row)->isSelected()) {
            // takeItem hands the item to the caller, so it is deleted here.
            delete DataList->takeItem(row);
            break;
        }
    ShowFree();
}

void TDlgEE::accept()
{
    if (!FieldsFitFile(*this))
        return;
    const bool external = KindGroup->checkedId() == eeExternal;
    // An external size must lie in 1..MaxExternalSize. An internal block's size is neither checked
    // nor stored.
    if (external && !BoundedNumber(SizeEdit, 1, MaxExternalSize)) {
        RefuseInput(SizeRangeMessage, block_.Name);
        SizeEdit->setFocus();
        return;
    }
    // The control byte holds three address bits.
    if (external && !BoundedNumber(BusEdit, 0, 7)) {
        RefuseInput(BusAddressRangeMessage, block_.Name);
        BusEdit->setFocus();
        return;
    }
    block_.Checksum = ChecksumBox->isChecked() ? 1 : 0;
    block_.Kind = external ? eeExternal : eeInternal;
    // The data list replaces the block's items, in the order shown.
    block_.ClearItems();
    for (int row = 0; row < DataList->count(); ++row)
        block_.AddItem(DataList->item(row)->text().toStdString());
    if (external) {
        // Both fields passed BoundedNumber above. An internal block keeps its previous Size and
        // BusAddress.
        block_.Size = NumberOrZero(SizeEdit);
        block_.BusAddress = NumberOrZero(BusEdit);
    }
    // An internal block always gets InternalEEName, whatever the interface box shows.
    block_.InterfaceName = external ? CutName(InterfaceBox->currentText().toStdString()) : InternalEEName;
    QDialog::accept();
}

bool EditEE(TOBauteil& element, QWidget* owner)
{
    // The caller must pass a TOEE, since the static_cast checks nothing.
    TDlgEE dialog(static_cast<TOEE&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
