/*
 * Edits the name of the net a node belongs to. The constructor shows the node's number in Label5
 * and its current name in Edit1. accept checks the file fit, cuts the name to 255 characters and
 * lets NetNameAccepted decide; only then does it rename through SetSignalName. EditKnoten returns
 * false without showing a dialog when the element is not a node.
 */
#include "blocks/logic/DKnoten.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/OKnoten.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MaxNetNameLength = 255;

const TCaption captionText = {"Knoten-Info", "Node-Info", "Info-connessione nodo"};
const TCaption automaticText = {"Automatische Namen wiederherstellen:", "Automatic:", "Automatico"};
const TCaption bitText = {"BIT-Verbindung Punkt > . < eingeben", "BIT-connection, enter a > . <",
                          "Connessione singolo bit : inserisci punto + enter"};
const TCaption byteText = {"Byte-Verbindung <Name> löschen", "Byte-connection, clear <Name>",
                           "Connessione singolo Byte : specificare nome + enter"};

} // namespace

TDlgKnoten::TDlgKnoten(TOKnoten& node, QWidget* parent)
    : QDialog(parent), Edit1(new QLineEdit(this)), Label5(new QLabel(this)), node_(node)
{
    setObjectName("DlgKnoten");
    setWindowTitle(Text(captionText));
    Edit1->setObjectName("Edit1");
    Edit1->setText(QString::fromStdString(node.Name));
    Label5->setObjectName("Label5");
    // E.g. node 7 shows "#7", and accept passes this same text on as the node's name in messages.
    Label5->setText("#" + QString::number(node.Number));
    // The label shows the node's number, not what the field holds.
    Edit1->setAccessibleName(Text(captionText));

    // Created before the layout but added to it last, so the buttons sit below the hint labels.
    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label5);
    layout->addWidget(Edit1);
    layout->addWidget(new QLabel(Text(automaticText), this));
    layout->addWidget(new QLabel(Text(bitText), this));
    layout->addWidget(new QLabel(Text(byteText), this));
    layout->addWidget(buttons);
}

void TDlgKnoten::accept()
{
    if (!FieldsFitFile(*this))
        return;
    // Text beyond MaxNetNameLength is dropped silently rather than refused.
    const std::string name = Edit1->text().left(MaxNetNameLength).toStdString();
    // The node has no name of its own: a message names it by its number, as the dialog shows it.
    if (!NetNameAccepted(Label5->text().toStdString(), node_.Name, name, 1))
        return;
    // Runs only after NetNameAccepted returned true, so a refusal leaves the net's name untouched.
    node_.SetSignalName(name);
    QDialog::accept();
}

bool EditKnoten(TOBauteil& element, QWidget* owner)
{
    // A dynamic_cast, unlike the static casts of the other dialogs, so a wrong element type
    // returns false instead of opening the dialog.
    auto* node = dynamic_cast<TOKnoten*>(&element);
    if (!node)
        return false;
    TDlgKnoten dialog(*node, owner);
    return dialog.exec() == QDialog::Accepted;
}
