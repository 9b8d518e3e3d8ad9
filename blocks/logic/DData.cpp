/*
 * Property dialog of the data block: its name, data type and byte length. The length field follows
 * the type, so a fixed type fills in its byte count and locks the field, while user-defined
 * unlocks it. accept checks the field fit, the name and the length range, then sets the type and
 * length, the name and finally the net name.
 */
#include "blocks/logic/DData.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/logic/OData.h"
#include "model/RamAlloc.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TDlgData::TDlgData(TOData& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"Daten Info", "Data info", "Info Dati"}));
    auto* layout = new QVBoxLayout(this);
    Edit1 = new QLineEdit(QString::fromStdString(block.Name));
    Edit1->setMaxLength(64);
    layout->addWidget(Edit1);
    RadioGroup1 = AddChoiceGroup(*this, *layout, {"Typ", "Typ", "Typ"},
                                 {{"8-Bit", "8-Bit", "8-Bit"}, {"16-Bit", "16-Bit", "16-Bit"},
                                  {"24-Bit", "24-Bit", "24-Bit"}, {"32-Bit", "32-Bit", "32-Bit"},
                                  {"Benutzer definiert", "User definied", "User definied"}},
                                 block.DataType);
    const QString caption = Text({"Länge in Bytes (max.", "Länge in Bytes (max.", "Länge in Bytes (max."});
    // The label shows the largest free RAM block as it is when the dialog opens.
    layout->addWidget(new QLabel(caption + " " + QString::number(LargestFreeRamBlock()) + ")"));
    Edit2 = new QLineEdit(QString::number(block.ByteLength));
    layout->addWidget(Edit2);
    AddOkCancel(*this, *layout);
    connect(RadioGroup1, &QButtonGroup::idClicked, this, &TDlgData::TypeChosen);
    TypeChosen(block.DataType);
}

void TDlgData::TypeChosen(int type)
{
    const bool userDefined = type == dtUser;
    // Type ids 0 to 3 stand for 8 to 32 bits, so type+1 is the byte count: 16-Bit, id 1, gives 2.
    if (!userDefined)
        Edit2->setText(QString::number(type + 1));
    Edit2->setEnabled(userDefined);
}

void TDlgData::accept()
{
    if (!FieldsFitFile(*this))
        return;
    if (!NameAccepted(block_, Edit1->text().toStdString()))
        return;
    const int type = RadioGroup1->checkedId();
    bool isNumber = false;
    const int length = Edit2->text().trimmed().toInt(&isNumber);
    // Text that is not a number, zero and negative lengths are refused; a length above
    // TOData::MaxByteLength gets its own message below.
    if (!isNumber || length < 1) {
        RefuseInput(12, block_.Name);
        return;
    }
    if (length > static_cast<int>(TOData::MaxByteLength)) {
        RefuseInput(22, block_.Name);
        return;
    }
    // The type and length are set before the name and the net rename.
    block_.SetDataType(static_cast<uint8_t>(type), static_cast<uint32_t>(length));
    block_.SetName(Edit1->text().toStdString());
    block_.RenameNet();
    QDialog::accept();
}

bool EditData(TOBauteil& element, QWidget* owner)
{
    TDlgData dialog(static_cast<TOData&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
