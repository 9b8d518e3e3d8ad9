/*
 * Shows and applies the one-shot block's dialog, with a name and a delayed flag. accept() checks
 * that the fields fit, then the name, and only then writes the name and the flag, stored as 0 or
 * 1.
 */
#include "blocks/periph/DShot.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/periph/OShot.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TDlgOShot::TDlgOShot(TOShot& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"One-Shot-Info", "One-Shot Info", "Info One-Shot"}));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(Text({"Name", "Name", "Nome"})));
    NameEdit = new QLineEdit(QString::fromStdString(block.Name));
    // The name is taken as typed, without upper-casing, up to 64 characters.
    NameEdit->setMaxLength(64);
    layout->addWidget(NameEdit);

    DelayedBox = new QCheckBox(Text({"Verzögert", "Delayed", "Ritardato"}));
    DelayedBox->setChecked(block.Delayed != 0);
    layout->addWidget(DelayedBox);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TDlgOShot::accept()
{
    if (!FieldsFitFile(*this))
        return;
    const std::string name = NameEdit->text().toStdString();
    // Both checks come before any write, so a refused name leaves the block untouched and the
    // dialog open.
    if (!NameAccepted(block_, name))
        return;
    block_.SetName(name);
    block_.Delayed = DelayedBox->isChecked() ? 1 : 0;
    QDialog::accept();
}

bool EditShot(TOBauteil& element, QWidget* owner)
{
    // element must really be a TOShot, since static_cast does not check the type.
    TDlgOShot dialog(static_cast<TOShot&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
