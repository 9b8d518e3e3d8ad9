/*
 * Edits a UART data block: the UART block it uses, whether it transmits or receives, and the
 * ordered variables of its frame. Variables go from VariableList into DataList through AddSelected
 * and leave through RemoveSelected, and MoveSelected reorders them. After each list change and
 * each change of function, ShowCount works out how many data bytes still fit. accept() replaces
 * the block's items with DataList's rows in their shown order.
 */
#include "blocks/periph/DUData.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/periph/DVariableLists.h"
#include "blocks/periph/OUData.h"
#include "blocks/periph/OUart.h"
#include "model/ObjList.h"
#include "model/RamAlloc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These captions also serve as the label under the function group, which ShowFunction looks up by
// the checked id.
const TCaption functionItems[] = {{"Senden", "Transmit", "Trasmissione"}, {"Empfangen", "Receive", "Ricezione"}};

} // namespace

TDlgUData::TDlgUData(TOUData& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"UART-Daten", "UART-Data", "Dati UART"}));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(Text({"Schnittstelle", "Interface", "Interfaccia"})));
    InterfaceBox = new QComboBox;
    InterfaceBox->setEditable(true); // shows a name that no UART block has (any more)
    // Lists the name of each UART block in the project list.
    for (const auto& element : ObjList)
        if (element->Typ == otUart)
            InterfaceBox->addItem(QString::fromStdString(element->Name));
    InterfaceBox->setCurrentText(QString::fromStdString(block.InterfaceName));
    layout->addWidget(InterfaceBox);

    FunctionGroup = AddChoiceGroup(*this, *layout, {"Funktion", "Function", "Funzione"},
                                   {functionItems[0], functionItems[1]}, block.Function);
    FunctionLabel = new QLabel;
    layout->addWidget(FunctionLabel);

    auto* lists = new QHBoxLayout;
    VariableList = NewVariableList();
    lists->addWidget(VariableList);
    auto* buttons = new QVBoxLayout;
    AddButton = new QPushButton(Text({"Hinzu >>", "Add >>", "Aggiungi >>"}));
    RemoveButton = new QPushButton(Text({"<< Entfernen", "<< Remove", "<< Rimuovi"}));
    UpButton = new QPushButton(QString::fromUtf8("\u2191"));
    UpButton->setToolTip(Text({"Nach oben", "Move up", "Sposta su"}));
    DownButton = new QPushButton(QString::fromUtf8("\u2193"));
    DownButton->setToolTip(Text({"Nach unten", "Move down", "Sposta giù"}));
    for (QPushButton* button : {AddButton, RemoveButton, UpButton, DownButton})
        buttons->addWidget(button);
    lists->addLayout(buttons);
    DataList = new QListWidget;
    // Several entries can be selected at once, so they can be removed or moved together.
    DataList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const std::string& item : block.Items)
        DataList->addItem(QString::fromStdString(item));
    lists->addWidget(DataList);
    layout->addLayout(lists);

    TextBox = new QCheckBox(Text({"Daten enthalten Text", "Data contains text", "I dati contengono testo"}));
    TextBox->setToolTip(Text({"Nur beim Senden", "Only for sending", "Solo per la trasmissione"}));
    TextBox->setChecked(block.TextFlag != 0);
    layout->addWidget(TextBox);
    CountLabel = new QLabel;
    layout->addWidget(CountLabel);

    connect(AddButton, &QPushButton::clicked, this, &TDlgUData::AddSelected);
    connect(RemoveButton, &QPushButton::clicked, this, &TDlgUData::RemoveSelected);
    connect(UpButton, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(DownButton, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(FunctionGroup, &QButtonGroup::idClicked, this, &TDlgUData::ShowFunction);
    // Called once directly so the label, the text box and the count match the initial choice
    // before any click.
    ShowFunction(FunctionGroup->checkedId());
    AddOkCancel(*this, *layout);
}

void TDlgUData::ShowFunction(int function)
{
    FunctionLabel->setText(function >= 0 ? Text(functionItems[function]) : QString());
    // The text flag matters only when sending, so the box is disabled for receive and also when no
    // function is checked (-1).
    TextBox->setEnabled(function == udTransmit);
    ShowCount();
}

// What the largest free RAM block leaves for data after the buffer's own bytes.
void TDlgUData::ShowCount()
{
    // No checked function (-1) counts as transmit here.
    const bool transmit = FunctionGroup->checkedId() != udReceive;
    // Example: with 20 bytes free this gives 18. A sum check leaves 17 for transmit and 16 for
    // receive, and a CRC check leaves 16 either way.
    int free = LargestFreeRamBlock() - 2;
    if (block_.CheckMode == ucmSum)
        free -= transmit ? 1 : 2;
    if (block_.CheckMode == ucmCrc)
        free -= 2;
    CountLabel->setText(QString("%1 - (max. available %2)").arg(DataList->count()).arg(free));
}

void TDlgUData::AddSelected()
{
    AppendSelectedItems(*VariableList, *DataList);
    ShowCount();
}

void TDlgUData::RemoveSelected()
{
    // Walks from the bottom so that taking an item does not shift the rows still to be visited.
    for (int row = DataList->count() - 1; row >= 0; --row)
        if (DataList->item(row)->isSelected())
            delete DataList->takeItem(row);
    ShowCount();
}

void TDlgUData::MoveSelected(int step)
{
    const int end = step < 0 ? 0 : DataList->count() - 1;
    // If the entry at the target end is selected, nothing moves, so a selected run never breaks up
    // against the edge. The empty-list test comes first, so item(end) is never read for row -1.
    if (DataList->count() == 0 || DataList->item(end)->isSelected())
        return;
    // Walk from the end the entries move towards, so a run of selected entries keeps its order.
    for (int i = 0; i < DataList->count(); ++i) {
        // Example, step -1 on A,B,C,D with B and C selected: B goes to row 0, giving B,A,C,D, then
        // C goes to row 1, giving B,C,A,D.
        const int row = step < 0 ? i : DataList->count() - 1 - i;
        if (!DataList->item(row)->isSelected())
            continue;
        QListWidgetItem* item = DataList->takeItem(row);
        DataList->insertItem(row + step, item);
        // Selects the moved entry again, so repeated clicks keep moving the same entries.
        item->setSelected(true);
    }
}

void TDlgUData::accept()
{
    if (!FieldsFitFile(*this))
        return;
    // The block's items are replaced, not merged; each row is handed to AddItem in display order,
    // duplicates included.
    block_.ClearItems();
    for (int row = 0; row < DataList->count(); ++row)
        block_.AddItem(DataList->item(row)->text().toStdString());
    // With no function checked, the stored function is kept.
    if (FunctionGroup->checkedId() >= 0)
        block_.Function = static_cast<uint8_t>(FunctionGroup->checkedId());
    // The interface name is whatever the editable box shows, even a name no UART block carries,
    // passed through CutName.
    block_.InterfaceName = CutName(InterfaceBox->currentText().toStdString());
    block_.TextFlag = TextBox->isChecked() ? 1 : 0;
    QDialog::accept();
}

bool EditUData(TOBauteil& element, QWidget* owner)
{
    // element must really be a TOUData, since static_cast does not check the type.
    TDlgUData dialog(static_cast<TOUData&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
