/*
 * Property dialog for a Schmitt trigger, covering its name and the width of its inputs. Resolution
 * is both the initially checked button and the value written back, so it is the position of the
 * width in the list: 0 for 8-bit through 3 for 32-bit. accept() checks the fields and the name
 * before writing.
 */
#include "blocks/logic/DSTrigg.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/logic/OStrigg.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QVBoxLayout>

TDlgSTrigger::TDlgSTrigger(TOStrigg& trigger, QWidget* parent) : QDialog(parent), trigger_(trigger)
{
    setWindowTitle(Text({"Schmitt-Trigger Info", "Schmitt-Trigger Info", "Schmitt-Trigger Info"}));
    auto* layout = new QVBoxLayout(this);
    Edit1 = new QLineEdit(QString::fromStdString(trigger.Name));
    Edit1->setMaxLength(64);
    layout->addWidget(Edit1);
    RadioGroup1 = AddChoiceGroup(*this, *layout, {"Eingänge", "Eingänge", "Eingänge"},
                                 {{"8-Bit", "8-Bit", "8-Bit"}, {"16-Bit", "16-Bit", "16-Bit"},
                                  {"24-Bit", "24-Bit", "24-Bit"}, {"32-Bit", "32-Bit", "32-Bit"}},
                                 trigger.Resolution);
    AddOkCancel(*this, *layout);
}

void TDlgSTrigger::accept()
{
    if (!FieldsFitFile(*this))
        return;
    if (!NameAccepted(trigger_, Edit1->text().toStdString()))
        return;
    trigger_.SetName(Edit1->text().toStdString());
    // The checked id is stored as it is; e.g. choosing 16-Bit stores 1.
    trigger_.Resolution = static_cast<uint8_t>(RadioGroup1->checkedId());
    QDialog::accept();
}

bool EditStrigg(TOBauteil& element, QWidget* owner)
{
    TDlgSTrigger dialog(static_cast<TOStrigg&>(element), owner);
    // The caller must pass a TOStrigg; the cast is unchecked.
    return dialog.exec() == QDialog::Accepted;
}
