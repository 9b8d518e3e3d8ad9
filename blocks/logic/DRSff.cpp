/*
 * Property dialog for an RS flip-flop, covering its name and which input has priority. Two radio
 * buttons, with id 0 for R and id 1 for S, show the element's Priority. accept() checks the fields
 * and the name, then writes the name and the checked id back through SetPriority. EditRSFF runs
 * the dialog modally.
 */
#include "blocks/logic/DRSff.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/ORSFF.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The array order gives the button ids: index 0 is the R input and index 1 is the S input.
const TCaption priorityCaptions[] = {
    {"R-Eingang", "R-Input", "R-Ingresso"},
    {"S-Eingang", "S-Input", "S-Ingresso"},
};

} // namespace

TDlgRSFF::TDlgRSFF(TORSFF& flipFlop, QWidget* parent) : QDialog(parent), flipFlop_(flipFlop)
{
    setWindowTitle(Text({"Flip-Flop-Info", "Flip-Flop-Info", "Modulo memoria Flip-Flop"}));
    auto* layout = new QVBoxLayout(this);

    Edit1 = new QLineEdit(QString::fromStdString(flipFlop.Name));
    Edit1->setMaxLength(64);
    layout->addWidget(Edit1);

    auto* priorityBox = new QGroupBox(Text({"Priorität", "Priority", "Priority"}));
    auto* priorityLayout = new QVBoxLayout(priorityBox);
    // The group is exclusive, so exactly one priority is checked once the initial button is set.
    RadioGroup1 = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        auto* button = new QRadioButton(Text(priorityCaptions[i]));
        RadioGroup1->addButton(button, i);
        priorityLayout->addWidget(button);
    }
    // Any Priority other than rpSetDominant starts on the R button.
    RadioGroup1->button(flipFlop.Priority == rpSetDominant ? 1 : 0)->setChecked(true);
    layout->addWidget(priorityBox);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TDlgRSFF::accept()
{
    if (!FieldsFitFile(*this))
        return;
    if (!NameAccepted(flipFlop_, Edit1->text().toStdString()))
        return;
    flipFlop_.SetName(Edit1->text().toStdString());
    // The checked id, 0 for R or 1 for S, goes to SetPriority as a raw byte.
    flipFlop_.SetPriority(static_cast<uint8_t>(RadioGroup1->checkedId()));
    QDialog::accept();
}

bool EditRSFF(TOBauteil& element, QWidget* owner)
{
    TDlgRSFF dialog(static_cast<TORSFF&>(element), owner);
    // The caller must pass a TORSFF; the cast is unchecked.
    return dialog.exec() == QDialog::Accepted;
}
