/*
 * Builds the dialog that edits a TCOMPort's serial settings and writes them back on OK. The
 * constructor fills an editable port list and three radio groups from the port's current values,
 * and each button's id is its index in a caption table. accept copies the text and the checked ids
 * back into the port and saves all of the port's settings. The dialog keeps a reference to the
 * port, so the port must outlive it.
 */
#include "link/DCOMPort.h"

#include "app/DialogSupport.h"
#include "link/KCOMPort.h"
#include "link/LinkText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

#include <vector>

namespace {

// Index i here is the BaudIndex the dialog reads and writes, so the default index 5 is labelled
// 19200.
const TCaption baudCaptions[TCOMPort::BaudCount] = {
    {"&600", "&600", "&600"},       {"120&0", "120&0", "120&0"},       {"&2400", "&2400", "&2400"},
    {"&4800", "&4800", "&4800"},    {"&9600", "&9600", "&9600"},       {"&19200", "&19200", "&19200"},
    {"&38400", "&38400", "&38400"}, {"5&7600", "5&7600", "5&7600"}, {"11&5200", "11&5200", "11&5200"},
};
// Row order is the parity code: 0 none, 1 odd, 2 even. ParityOf also knows codes 3 and 4, which no
// button here stands for.
const TCaption parityCaptions[] = {
    {"Keine (N)", "None (N)", "Non (N)"},
    {"Ungerade (O)", "Odd (O)", "Dispari (O)"},
    {"Gerade (E)", "Even (E)", "Pari (E)"},
};
const TCaption stopBitCaptions[] = {
    {"1 Stop-Bit", "1 Stop-Bit", "1 Stop-Bit"},
    {"1.5 Stop-Bits", "1.5 Stop-Bits", "1.5 Stop-Bits"},
    {"2 Stop-Bits", "2 Stop-Bits", "2 Stop-Bits"},
};

// A titled group of radio buttons whose ids are their indexes, with checked selected.
template <size_t N>
QButtonGroup* AddRadioGroup(QWidget* owner, QBoxLayout* layout, int language, const TCaption& title,
                            const TCaption (&items)[N], int checked)
{
    // The box's own layout takes the buttons into the box; the box itself gets its parent when it
    // is added to the caller's layout.
    auto* box = new QGroupBox(LinkText(language, title));
    auto* boxLayout = new QVBoxLayout(box);
    // A button group is not a widget, so it is parented to owner and deleted with the dialog.
    auto* group = new QButtonGroup(owner);
    for (size_t i = 0; i < N; ++i) {
        auto* button = new QRadioButton(LinkText(language, items[i]));
        group->addButton(button, static_cast<int>(i));
        boxLayout->addWidget(button);
    }
    // An out-of-range value, such as parity code 3, finds no button, and the group starts with
    // nothing checked.
    if (QAbstractButton* button = group->button(checked))
        button->setChecked(true);
    layout->addWidget(box);
    return group;
}

} // namespace

TDlgCOMPort::TDlgCOMPort(TCOMPort& port, QWidget* parent) : QDialog(parent), port_(port)
{
    const int language = port.Language;
    setWindowTitle(LinkText(language, {"Einstellungen serielle Schnittstelle", "Serial interface settings", "Gestione UART"}));
    auto* layout = new QVBoxLayout(this);

    // Editable with NoInsert: a typed name that is not in the list is used as it stands, but it is
    // never added to the list.
    ComboBox1 = new QComboBox;
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.systemLocation();
    names.sort();
    ComboBox1->addItems(names);
    // Shows the stored port even when it is not among the ports found.
    ComboBox1->setEditText(QString::fromStdString(port.Port));
    layout->addWidget(ComboBox1);

    auto* groups = new QHBoxLayout;
    RadioGroup1 = AddRadioGroup(this, groups, language, {"Baudrate", "Baudrate", "Baudrate"}, baudCaptions, port.BaudIndex);
    RadioGroup2 = AddRadioGroup(this, groups, language, {"Parität", "Parity", "Parità"}, parityCaptions, port.Parity);
    RadioGroup3 = AddRadioGroup(this, groups, language, {"Stop-Bits", "Stop-Bits", "Stop-Bits"}, stopBitCaptions, port.StopBits);
    layout->addLayout(groups);
    // Each group's first button sits in its QGroupBox, so disabling that parent greys out the
    // title and all buttons together; the port name stays editable.
    for (QButtonGroup* group : {RadioGroup1, RadioGroup2, RadioGroup3})
        group->buttons().front()->parentWidget()->setEnabled(!port.OnlyCOMPortSelectable);

    QDialogButtonBox* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    CaptionButtons(*buttons, language);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TDlgCOMPort::accept()
{
    // The edit text is taken as typed, with no trimming and no check against the list.
    port_.Port = ComboBox1->currentText().toStdString();
    // A group with nothing checked keeps its setting.
    if (RadioGroup1->checkedId() >= 0)
        port_.BaudIndex = static_cast<uint8_t>(RadioGroup1->checkedId());
    if (RadioGroup2->checkedId() >= 0)
        port_.Parity = static_cast<uint8_t>(RadioGroup2->checkedId());
    if (RadioGroup3->checkedId() >= 0)
        port_.StopBits = static_cast<uint8_t>(RadioGroup3->checkedId());
    // Saves every setting of the port, including the UDP ones, not just those shown here.
    port_.SaveSettings();
    QDialog::accept();
}
