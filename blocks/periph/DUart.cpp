/*
 * Edits a UART block in a two-column dialog. As the user chooses, it shows the chosen UART's pins
 * and the baud rate that UART actually reaches, with its error. Clicks on the UART or baud group
 * call ShowPins and ShowBaudRate, which read the device description and the baud calculation for
 * the current pair of choices. MaxUartTimeoutMs sets the time-out limit shown in the label and the
 * one enforced in accept(). accept() checks the fields, then the time-out, then the name, and
 * writes nothing until all three have passed.
 */
#include "blocks/periph/DUart.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/periph/OUart.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/Timing.h"
#include "model/UartBaud.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int MaxNameChars = 40;
constexpr int MaxDirPinChars = 30;
// Message numbers passed to RefuseInput: the first for a number outside the allowed range, the
// second for text that is not a number.
constexpr int TimeoutTooLongMessage = 271;
constexpr int OnlyNumbersMessage = 12;
constexpr int UartHelpContext = 36;
// Captions of the baud radio buttons, indexed by button id, so a checked id is stored directly as
// BaudIndex.
constexpr int BaudRates[BaudIndexCount] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Builds a line edit that upper-cases its text while the user types.
QLineEdit* UpperCaseEdit(const std::string& text, int maxChars)
{
    auto* edit = new QLineEdit(QString::fromStdString(text));
    edit->setMaxLength(maxChars);
    // textEdited fires only for user edits, not for setText, so this handler does not trigger
    // itself. The cursor is put back because setText moves it to the end.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
        const int cursor = edit->cursorPosition();
        edit->setText(typed.toUpper());
        edit->setCursorPosition(cursor);
    });
    return edit;
}

} // namespace

// The largest entry whose ticks the counter can still pass (a rounded-up
// conversion of the tick limit could overshoot it).
int MaxUartTimeoutMs()
{
    // Capped at 255 because TimeoutMs is stored in a uint8_t.
    int ms = static_cast<int>(std::min<int64_t>(LoopsToMs(MaxUartTimeoutTicks, TimerTickCycles), 255));
    // Example: if the tick limit converts to 131 ms but 131 ms converts back to more ticks than
    // the limit, 130 is tried next. The loop stops at 0 at the latest.
    while (ms > 0 && MsToLoops(ms, TimerTickCycles) > MaxUartTimeoutTicks)
        --ms;
    return ms;
}

TDlgUART::TDlgUART(TOUart& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle("UART-Info");
    setProperty("HelpContext", UartHelpContext);
    // Two columns, so the dialog fits a screen 768 pixels high.
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* leftColumn = new QVBoxLayout;
    auto* rightColumn = new QVBoxLayout;
    columns->addLayout(leftColumn);
    columns->addLayout(rightColumn);
    layout->addLayout(columns);

    leftColumn->addWidget(new QLabel(Text({"Name", "Name", "Nome"})));
    NameEdit = UpperCaseEdit(block.Name, MaxNameChars);
    leftColumn->addWidget(NameEdit);

    auto* baudBox = new QGroupBox("Baudrate");
    auto* baudLayout = new QVBoxLayout(baudBox);
    BaudGroup = new QButtonGroup(this);
    for (int i = 0; i < BaudIndexCount; ++i) {
        auto* button = new QRadioButton(QString("%1 Baud").arg(BaudRates[i]));
        BaudGroup->addButton(button, i);
        baudLayout->addWidget(button);
    }
    // A saved index with no matching button leaves the group unchecked. The baud labels then stay
    // empty, and accept() keeps the old BaudIndex.
    if (QAbstractButton* button = BaudGroup->button(block.BaudIndex))
        button->setChecked(true);
    leftColumn->addWidget(baudBox);

    // One item per UART of the device; a choice only where there are several.
    const int uarts = std::max<int>(1, std::min<int>(PicDevice.UartCount, UartSlotCount));
    auto* interfaceBox = new QGroupBox(Text({"Schnittstelle", "Interface", "Interfaccia"}));
    // Leaves room for each button: two UARTs give a minimum height of 72 pixels.
    interfaceBox->setMinimumHeight(32 * uarts + 8);
    auto* interfaceLayout = new QVBoxLayout(interfaceBox);
    InterfaceGroup = new QButtonGroup(this);
    for (int i = 0; i < uarts; ++i) {
        auto* button = new QRadioButton(QString("UART%1").arg(i + 1));
        InterfaceGroup->addButton(button, i);
        interfaceLayout->addWidget(button);
    }
    interfaceBox->setEnabled(uarts > 1);
    // A saved UART number beyond this device's count falls back to the last UART, so UART3 saved
    // on a two-UART device shows UART2. With one UART, the disabled box always shows UART1.
    InterfaceGroup->button(uarts > 1 ? std::min<int>(block.UartNumber, uarts - 1) : 0)->setChecked(true);
    leftColumn->addWidget(interfaceBox);
    TxPinLabel = new QLabel;
    RxPinLabel = new QLabel;
    leftColumn->addWidget(TxPinLabel);
    leftColumn->addWidget(RxPinLabel);

    HalfDuplexBox = new QCheckBox("Half-Duplex (RS485)");
    HalfDuplexBox->setChecked(block.HalfDuplex != 0);
    rightColumn->addWidget(HalfDuplexBox);
    rightColumn->addWidget(new QLabel("DIR-Pin"));
    DirPinEdit = UpperCaseEdit(block.DirectionPin, MaxDirPinChars);
    DirPinEdit->setEnabled(HalfDuplexBox->isChecked());
    rightColumn->addWidget(DirPinEdit);
    // The direction pin can be edited only in half-duplex mode, but its text is kept and stored
    // either way.
    connect(HalfDuplexBox, &QCheckBox::toggled, DirPinEdit, &QWidget::setEnabled);

    rightColumn->addWidget(new QLabel(Text({"Aktuelle Frequenz (Hz)", "Current frequency (Hz)", "Frequenza attuale (Hz)"})));
    // Shows the project's oscillator frequency with the locale's digit grouping.
    FrequencyLabel = new QLabel(QLocale().toString(static_cast<qulonglong>(ProjectSettings.OscFrequency)));
    rightColumn->addWidget(FrequencyLabel);
    rightColumn->addWidget(new QLabel(Text({"Resultierende Baudrate", "Resulting baudrate", "Baudrate risultante"})));
    BaudLabel = new QLabel;
    rightColumn->addWidget(BaudLabel);
    rightColumn->addWidget(new QLabel(Text({"Fehler in % (max. 2,5%)", "Error in % (max. 2.5%)", "Errore in % (max. 2,5%)"})));
    ErrorLabel = new QLabel;
    rightColumn->addWidget(ErrorLabel);

    rightColumn->addWidget(new QLabel(Text({"Time-Out in ms (Automatisch = 0)", "Time-Out in ms (Automatic = 0)",
                                            "Time-Out in ms (Automatico = 0)"})));
    TimeoutEdit = new QLineEdit(QString::number(block.TimeoutMs));
    // Three digits cover the largest allowed value of 255; larger entries are refused in accept().
    TimeoutEdit->setMaxLength(3);
    rightColumn->addWidget(TimeoutEdit);
    TimeoutMaxLabel = new QLabel(QString("(max. = %1)").arg(MaxUartTimeoutMs()));
    rightColumn->addWidget(TimeoutMaxLabel);

    CheckGroup = AddChoiceGroup(*this, *rightColumn, {"Prüfsumme", "Checksum", "Checksum"},
                                {{"Aus (Text-Modus)", "Off (text-mode)", "Off (modalità testo)"},
                                 {"Normal (8-Bit)", "Normal (8-Bit)", "Normale (8-Bit)"},
                                 {"Modbus RTU (16-Bit)", "Modbus RTU (16-Bit)", "Modbus RTU (16-Bit)"}},
                                block.CheckMode);
    Bit9Group = AddChoiceGroup(*this, *rightColumn, {"Bit-9 Funktion", "Bit-9 Function", "Funzione Bit-9"},
                               {{"Aus (8-Bit)", "Off (8-Bit)", "Off (8-Bit)"},
                                {"2. Stop-Bit", "2nd Stop Bit", "2° Stop Bit"},
                                {"Gerade Parität", "Even parity", "Parità pari"},
                                {"Ungerade Parität", "Odd parity", "Parità dispari"}},
                               block.Bit9);
    leftColumn->addStretch();
    rightColumn->addStretch();
    connect(InterfaceGroup, &QButtonGroup::idClicked, this, [this](int uart) {
        ShowPins(uart);
        ShowBaudRate(BaudGroup->checkedId()); // the UARTs of a device may differ in their generator
    });
    connect(BaudGroup, &QButtonGroup::idClicked, this, &TDlgUART::ShowBaudRate);
    // Called once directly so the pin and baud labels show the initial choice.
    ShowPins(InterfaceGroup->checkedId());
    ShowBaudRate(BaudGroup->checkedId());
    AddOkCancel(*this, *layout);
}

void TDlgUART::ShowPins(int uart)
{
    // With no UART checked (-1), the first UART's pins are shown.
    const TUartUnit& unit = PicDevice.Uart[static_cast<size_t>(std::max(uart, 0))];
    TxPinLabel->setText("Tx-Pin: " + QString::fromStdString(unit.TxPin));
    RxPinLabel->setText("Rx-Pin: " + QString::fromStdString(unit.RxPin));
}

void TDlgUART::ShowBaudRate(int baudIndex)
{
    // With no baud rate checked, both labels are cleared rather than left showing an old result.
    if (baudIndex < 0) {
        BaudLabel->clear();
        ErrorLabel->clear();
        return;
    }
    // The result also depends on the chosen UART, so the first UART is used when none is checked.
    const int uart = std::max(InterfaceGroup->checkedId(), 0);
    const TBaudSetting setting = UartBaudSetting(baudIndex, uart);
    BaudLabel->setText(QString::number(setting.ActualBaud));
    ErrorLabel->setText(QString::fromStdString(BaudErrorText(setting.ErrorPercent)));
    // Red when BaudErrorTooLarge reports the error as too large, green otherwise.
    ErrorLabel->setStyleSheet(BaudErrorTooLarge(setting.ErrorPercent) ? "color: red" : "color: green");
}

// A time-out the receive counter cannot wait for is refused; the dialog stays open.
void TDlgUART::accept()
{
    if (!FieldsFitFile(*this))
        return;
    bool isNumber = false;
    // Surrounding spaces are ignored; an empty field does not count as a number.
    const int timeout = TimeoutEdit->text().trimmed().toInt(&isNumber);
    if (!isNumber || timeout < 0 || timeout > MaxUartTimeoutMs()) {
        // Text that is not a number gets the only-numbers message; any number outside 0 to the
        // maximum gets the other. Focus then goes back to the time-out edit.
        RefuseInput(isNumber ? TimeoutTooLongMessage : OnlyNumbersMessage, block_.Name);
        TimeoutEdit->setFocus();
        return;
    }
    // The name is checked only after the time-out has passed, so a bad time-out is reported first.
    const std::string name = NameEdit->text().toUpper().toStdString();
    if (!NameAccepted(block_, name))
        return;
    block_.SetName(name);
    // Each group is stored only when one of its buttons is checked, so an unchecked group keeps
    // the block's old value.
    if (BaudGroup->checkedId() >= 0)
        block_.BaudIndex = static_cast<uint8_t>(BaudGroup->checkedId());
    block_.DirectionPin = DirPinEdit->text().toUpper().toStdString();
    block_.HalfDuplex = HalfDuplexBox->isChecked() ? 1 : 0;
    if (InterfaceGroup->checkedId() >= 0)
        block_.UartNumber = static_cast<uint8_t>(InterfaceGroup->checkedId());
    if (CheckGroup->checkedId() >= 0)
        block_.CheckMode = static_cast<uint8_t>(CheckGroup->checkedId());
    if (Bit9Group->checkedId() >= 0)
        block_.Bit9 = static_cast<uint8_t>(Bit9Group->checkedId());
    // The range check above keeps the value within 0..255, so the cast does not wrap.
    block_.TimeoutMs = static_cast<uint8_t>(timeout);
    QDialog::accept();
}

bool EditUart(TOBauteil& element, QWidget* owner)
{
    // element must really be a TOUart, since static_cast does not check the type.
    TDlgUART dialog(static_cast<TOUart&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
