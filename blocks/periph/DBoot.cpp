/*
 * Builds the boot loader block's property dialog and writes its fields back to the block on OK.
 * The constructor fills each widget from the block. The baud choice group drives ShowBaudRate,
 * which recomputes the actual rate and error for the chosen index. accept copies the fields only
 * after FieldsFitFile passes, and Cancel leaves the block as it was. EditBoot runs the dialog
 * modally and reports whether it was accepted.
 */
#include "blocks/periph/DBoot.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/periph/OBoot.h"
#include "model/OBauteil.h"
#include "model/ProjectHeaders.h"
#include "model/UartBaud.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int BootHelpContext = 44;

// Pin names are raised to upper case as they are typed. The cursor position is restored because
// setText moves it to the end.
QLineEdit* PinEdit(const std::string& pin)
{
    auto* edit = new QLineEdit(QString::fromStdString(pin));
    edit->setMaxLength(MaxNameLength);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const int cursor = edit->cursorPosition();
        // setText emits textChanged but not textEdited, so this handler does not call itself
        // again.
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    });
    return edit;
}

QLineEdit* ReadOnlyEdit()
{
    auto* edit = new QLineEdit;
    edit->setReadOnly(true);
    return edit;
}

} // namespace

// A separator goes before digit i when the digits remaining from i are a multiple of three. For
// example, 4000000 has 7 digits, so separators go before positions 1 and 4, giving 4.000.000.
std::string GroupedNumber(int64_t value, char separator)
{
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += separator;
        text += digits[i];
    }
    // The sign is put back in front of the grouped magnitude.
    return value < 0 ? "-" + text : text;
}


TDlgBoot::TDlgBoot(TOBoot& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle("Boot-Loader");
    setProperty("HelpContext", BootHelpContext);
    auto* layout = new QVBoxLayout(this);

    CheckBox1 = new QCheckBox(Text({"Signalisiere \"Bootloader aktiv\" am Anschluss",
                                    "Signaling \"Bootloader active\" at port",
                                    "Segnalazione \"bootloader attivo\" alla porta"}));
    CheckBox1->setChecked(block.LedUsed);
    layout->addWidget(CheckBox1);
    Edit1 = PinEdit(block.LedPin);
    // The LED pin is editable only while the checkbox is on, and the toggled connection keeps the
    // two in step.
    Edit1->setEnabled(block.LedUsed);
    layout->addWidget(Edit1);
    connect(CheckBox1, &QCheckBox::toggled, Edit1, &QWidget::setEnabled);

    auto* activation = new QGroupBox(Text({" Aktivierung Bootloader (nur Power-On)",
                                           "Activation Bootloader (only Power-On)",
                                           "Attivazione bootloader (solo Power-On)"}));
    auto* activationLayout = new QVBoxLayout(activation);
    activationLayout->addWidget(new QLabel(Text({"Anschluss", "Port", "Porta"})));
    Edit2 = PinEdit(block.ActivationPin);
    activationLayout->addWidget(Edit2);
    layout->addWidget(activation);
    // The low choice comes first. accept treats any checked id other than 0 as ActivationHigh.
    RadioGroup1 = AddChoiceGroup(*this, *activationLayout, {"", "", ""},
                                 {{"wenn Low", "if low", "if low"}, {"wenn High", "if high", "if high"}},
                                 block.ActivationHigh ? 1 : 0);

    // A button's position is the BaudIndex passed to UartBaudSetting, so these seven entries must
    // keep this order.
    RadioGroup2 = AddChoiceGroup(*this, *layout, {" Baudrate ", " Baudrate ", " Baudrate "},
                                 {{"2400 Baud", "2400 Baud", "2400 Baud"},
                                  {"4800 Baud", "4800 Baud", "4800 Baud"},
                                  {"9600 Baud", "9600 Baud", "9600 Baud"},
                                  {"19200 Baud", "19200 Baud", "19200 Baud"},
                                  {"38400 Baud", "38400 Baud", "38400 Baud"},
                                  {"57600 Baud", "57600 Baud", "57600 Baud"},
                                  {"115200 Baud", "115200 Baud", "115200 Baud"}},
                                 block.BaudIndex);

    layout->addWidget(new QLabel(Text({"Aktuelle Oszillator Frequenz", "Current oscillator frequency",
                                       "Oscillatore di frequenza corrente"})));
    Edit4 = ReadOnlyEdit();
    // The locale's group separator is used when it is a single Latin-1 character. When it has
    // another length or converts to 0, '.' is used instead.
    const QString group = QLocale().groupSeparator();
    const char separator = group.size() == 1 ? group.at(0).toLatin1() : 0;
    Edit4->setText(QString::fromStdString(GroupedNumber(ProjectSettings.OscFrequency, separator ? separator : '.')));
    layout->addWidget(Edit4);
    layout->addWidget(new QLabel(Text({"Resultierende Baudrate", "Resulting baudrate",
                                       "Risultante velocità in baud"})));
    Edit6 = ReadOnlyEdit();
    layout->addWidget(Edit6);
    layout->addWidget(new QLabel(Text({"Fehler in % (max. 2,5%)", "Error in % (max. 2.5%)", "Errori in % (max. 2,5%)"})));
    Edit5 = ReadOnlyEdit();
    QFont bold = Edit5->font();
    bold.setBold(true);
    Edit5->setFont(bold);
    layout->addWidget(Edit5);
    // The rate is recomputed on every click and once now for the stored index, so the fields match
    // the checked rate from the start.
    connect(RadioGroup2, &QButtonGroup::idClicked, this, [this](int id) { ShowBaudRate(id); });
    ShowBaudRate(block.BaudIndex);

    CheckBox2 = new QCheckBox(Text({"Ignoriere EEProm Daten im HEX-File", "Ignore EEPROM-data inside the HEX-File",
                                    "Ignorare EEPROM-dati in HEX-File"}));
    CheckBox2->setChecked(block.IgnoreEeprom != 0);
    layout->addWidget(CheckBox2);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddHelpButton(*buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TDlgBoot::ShowBaudRate(int index)
{
    const TBaudSetting setting = UartBaudSetting(index, 0);
    Edit6->setText(QString::number(setting.ActualBaud));
    Edit5->setText(QString::fromStdString(BaudErrorText(setting.ErrorPercent)));
    QPalette palette = Edit5->palette();
    // The error shows red when BaudErrorTooLarge rejects it and dark green otherwise.
    palette.setColor(QPalette::Text, BaudErrorTooLarge(setting.ErrorPercent) ? Qt::red : Qt::darkGreen);
    Edit5->setPalette(palette);
}

void TDlgBoot::accept()
{
    // When a field does not fit the file, the dialog stays open and nothing is copied.
    if (!FieldsFitFile(*this))
        return;
    block_.LedUsed = CheckBox1->isChecked();
    block_.LedPin = CutName(Edit1->text().toStdString());
    block_.ActivationPin = CutName(Edit2->text().toStdString());
    block_.ActivationHigh = RadioGroup1->checkedId() != 0;
    // checkedId is -1 when no button is checked; std::max turns that into index 0 instead of
    // letting it wrap in the uint8_t.
    block_.BaudIndex = static_cast<uint8_t>(std::max(0, RadioGroup2->checkedId()));
    block_.IgnoreEeprom = CheckBox2->isChecked() ? 1 : 0;
    QDialog::accept();
}

bool EditBoot(TOBauteil& element, QWidget* owner)
{
    // The caller must pass a TOBoot, since the static_cast checks nothing.
    TDlgBoot dialog(static_cast<TOBoot&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
