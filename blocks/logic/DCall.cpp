/*
 * Property dialog of the table call: it offers the names of the tables in the object list and
 * stores the chosen one as the call's name, together with its width flag.
 */
#include "blocks/logic/DCall.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/logic/OCall.h"
#include "model/ObjList.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

TDlgCall::TDlgCall(TOCall& call, QWidget* parent) : QDialog(parent), call_(call)
{
    setWindowTitle(Text({"Call Info", "Call Info", "Blocco gestione subroutine"}));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Text({"Name der Tabelle", "Name of the table", "Nome della subroutine"})));
    TableList = new QComboBox;
    // Only table elements are offered, in list order.
    for (const auto& element : ObjList)
        if (element->Typ == otTabelle)
            TableList->addItem(QString::fromStdString(element->Name));
    // If no table has the call's name, the combo keeps its first item.
    TableList->setCurrentText(QString::fromStdString(call.Name));
    layout->addWidget(TableList);
    TypeGroup = AddChoiceGroup(*this, *layout, {"Typ", "Type", "Risoluzione"},
                               {{"8-Bit", "8-Bit", "8-Bit"}, {"16-Bit", "16-Bit", "16-Bit"}}, call.Is16Bit);
    // The width buttons are disabled, so accept writes back the width that was checked on opening.
    for (QAbstractButton* button : TypeGroup->buttons())
        button->setEnabled(false);
    AddOkCancel(*this, *layout);
}

void TDlgCall::accept()
{
    if (!FieldsFitFile(*this))
        return;
    call_.Name = CutName(TableList->currentText().toStdString());
    call_.Is16Bit = TypeGroup->checkedId() == 1 ? 1 : 0;
    QDialog::accept();
}

bool EditCall(TOBauteil& element, QWidget* owner)
{
    TDlgCall dialog(static_cast<TOCall&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
