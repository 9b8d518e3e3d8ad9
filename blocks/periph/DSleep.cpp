/*
 * Edits which sources wake a sleep block: the RB0 interrupt and a change on RB4 to RB7. The
 * constructor sets the two boxes from the block or, on GPIO devices, to fixed values. accept()
 * copies both boxes into the block as 0 or 1, with no other checks.
 */
#include "blocks/periph/DSleep.h"

#include "app/DialogSupport.h"
#include "blocks/periph/OSleep.h"
#include "model/PicDevice.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

TDlgSleep::TDlgSleep(TOSleep& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle("Sleep Info");
    auto* layout = new QVBoxLayout(this);

    auto* wakeBox = new QGroupBox("Wake-Up");
    auto* wakeLayout = new QVBoxLayout(wakeBox);
    IntBox = new QCheckBox("RB0");
    ChangeBox = new QCheckBox("RB4...7");
    IntBox->setChecked(block.WakeOnInt != 0);
    ChangeBox->setChecked(block.WakeOnChange != 0);
    // On GPIO devices the choice is fixed: the interrupt box is cleared, the change box is set and
    // both are disabled. accept() then stores WakeOnInt 0 and WakeOnChange 1, whatever the block
    // held before.
    if (PicDevice.GpioPorts) {
        IntBox->setChecked(false);
        IntBox->setEnabled(false);
        ChangeBox->setChecked(true);
        ChangeBox->setEnabled(false);
        ChangeBox->setText("GP0,1,3");
    }
    wakeLayout->addWidget(IntBox);
    wakeLayout->addWidget(ChangeBox);
    layout->addWidget(wakeBox);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TDlgSleep::accept()
{
    block_.WakeOnInt = IntBox->isChecked() ? 1 : 0;
    block_.WakeOnChange = ChangeBox->isChecked() ? 1 : 0;
    QDialog::accept();
}

bool EditSleep(TOBauteil& element, QWidget* owner)
{
    // element must really be a TOSleep, since static_cast does not check the type.
    TDlgSleep dialog(static_cast<TOSleep&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
