/*
 * Edits a counter's name and its output count. accept first checks the field lengths and the name,
 * then requires an output count from 1 to TOZaehler::MaxOutputs. On any failure it shows a message
 * and leaves the dialog open with the counter untouched. EditZaehler shows the dialog modally and
 * reports whether it closed with OK.
 */
#include "blocks/logic/DZaehler.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/OZaehler.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int OutputCountRefusedMessage = 48;

} // namespace

TDlgZaehler::TDlgZaehler(TOZaehler& counter, QWidget* parent) : QDialog(parent), counter_(counter)
{
    setWindowTitle(Text({"Zähler Info", "Counter Info", "Contatore - info"}));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(Text({"Name", "Name", "Nome"})));
    Edit1 = new QLineEdit(QString::fromStdString(counter.Name));
    Edit1->setMaxLength(64);
    layout->addWidget(Edit1);

    layout->addWidget(new QLabel(Text({"Anzahl der Ausgänge (1...8)", "Number of  outputs (1...8)",
                                       "Numero di uscite (1...8)"})));
    // No maximum length is set on this field; the range check in accept is what bounds the value.
    Edit2 = new QLineEdit(QString::number(counter.OutputCount));
    layout->addWidget(Edit2);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TDlgZaehler::accept()
{
    if (!FieldsFitFile(*this))
        return;
    if (!NameAccepted(counter_, Edit1->text().toStdString()))
        return;
    // The lower bound is 1, so zero outputs are refused.
    const std::optional<int> outputs = BoundedNumber(Edit2, 1, TOZaehler::MaxOutputs);
    if (!outputs) {
        // The refusal names the counter by its stored name, not the one being edited.
        RefuseInput(OutputCountRefusedMessage, counter_.Name);
        return;
    }
    // Name and count are written together, and only once both checks have passed.
    counter_.SetName(Edit1->text().toStdString());
    counter_.OutputCount = static_cast<uint8_t>(*outputs);
    QDialog::accept();
}

bool EditZaehler(TOBauteil& element, QWidget* owner)
{
    TDlgZaehler dialog(static_cast<TOZaehler&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
