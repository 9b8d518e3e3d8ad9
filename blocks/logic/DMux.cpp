/*
 * Edits a multiplexer's name, channel count, direction and width. One count field serves both
 * directions, and ShowCountLabel swaps which caption is visible as the function choice toggles.
 * accept checks the file fit, the name and then the count range. It writes to the block only after
 * all three pass.
 */
#include "blocks/logic/DMux.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/logic/OMux.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TDlgMux::TDlgMux(TOMux& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"Multiplexer Info", "Multiplexer Info", "Gestione modulo multiplexer"}));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Text({"Name", "Name", "Nome"})));
    Edit1 = new QLineEdit(QString::fromStdString(block.Name));
    Edit1->setMaxLength(40);
    layout->addWidget(Edit1);
    InputsLabel = new QLabel(
        Text({"Anzahl der Eingänge (2...16)", "Number of inputs (2...16)", "Numero di ingressi (2...16)"}));
    OutputsLabel = new QLabel(
        Text({"Anzahl der Ausgänge (2...16)", "Number of outputs (2...16)", "Numero di uscite (2...16)"}));
    layout->addWidget(InputsLabel);
    layout->addWidget(OutputsLabel);
    Edit2 = new QLineEdit(QString::number(block.Count));
    // Two digits at most, so the count is 0..99 before the range check.
    Edit2->setMaxLength(2);
    layout->addWidget(Edit2);
    RadioGroup1 = AddChoiceGroup(*this, *layout, {"Funktion", "Function", "Funzione"},
                                 {{"n zu 1", "n zu 1", "multiplexer"}, {"1 zu n", "1 zu n", "demultiplexer"}},
                                 block.Function);
    RadioGroup2 = AddChoiceGroup(*this, *layout, {"Typ", "Type", "Risoluzione"},
                                 {{"8-Bit", "8-Bit", "8-Bit"}, {"16-Bit", "16-Bit", "16-Bit"},
                                  {"24-Bit", "24-Bit", "24-Bit"}, {"32-Bit", "32-Bit", "32-Bit"}},
                                 block.DataWidth);
    AddOkCancel(*this, *layout);
    // idToggled fires for both the button turned off and the one turned on. ShowCountLabel reads
    // only the checked id, so either call leaves the same label shown.
    connect(RadioGroup1, &QButtonGroup::idToggled, this, [this] { ShowCountLabel(); });
    // Called once so the caption matches the stored function before any toggle.
    ShowCountLabel();
}

void TDlgMux::ShowCountLabel()
{
    const bool demux = RadioGroup1->checkedId() == mfDemultiplexer;
    InputsLabel->setVisible(!demux);
    OutputsLabel->setVisible(demux);
}

void TDlgMux::accept()
{
    if (!FieldsFitFile(*this))
        return;
    if (!NameAccepted(block_, Edit1->text().toStdString()))
        return;
    const bool demux = RadioGroup1->checkedId() == mfDemultiplexer;
    // The count must lie in MinChannels..MaxChannels; an empty or non-numeric field is refused
    // too.
    const std::optional<int> count = BoundedNumber(Edit2, TOMux::MinChannels, TOMux::MaxChannels);
    if (!count) {
        // The refusal message depends on the direction chosen: 93 for the demultiplexer and 92 for
        // the multiplexer.
        RefuseInput(demux ? 93 : 92, block_.Name);
        return;
    }
    block_.SetName(Edit1->text().toStdString());
    // Any id other than mfDemultiplexer stores mfMultiplexer.
    block_.Function = demux ? mfDemultiplexer : mfMultiplexer;
    block_.DataWidth = static_cast<uint8_t>(RadioGroup2->checkedId());
    block_.Count = static_cast<uint8_t>(*count);
    QDialog::accept();
}

bool EditMux(TOBauteil& element, QWidget* owner)
{
    TDlgMux dialog(static_cast<TOMux&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
