/*
 * Builds the LCD module dialog: text fields, a controller box, a display-size group, three delay
 * buttons, and a nibble checkbox with a live pin table. Signals keep two views current: the
 * characters label follows the controller and line count, and the pin table follows the nibble
 * box. accept checks the fields and the name, then copies every setting into the module and clamps
 * lines and characters per line, showing messages when it does. The characters limit is computed
 * from the controller and lines that were just stored, so the order of those assignments matters.
 */
#include "blocks/periph/DLCDBase.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/periph/OLCDBase.h"
#include "model/Utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int LinesRangeMessage = 310;
constexpr int CharactersRangeMessage = 311;

// The length cap limits typing only; accept still validates the numeric fields.
QLineEdit* NewEdit(const std::string& text, int maxLength)
{
    auto* edit = new QLineEdit(QString::fromStdString(text));
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

TDlgLCDBase::TDlgLCDBase(TOLCDBase& module, QWidget* parent) : QDialog(parent), module_(module)
{
    setObjectName("DlgLCDBase");
    setWindowTitle(Text({"LCD-Modul Info", "LCD-Modul Info", "Modulo LCD - info"}));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    NameEdit = NewEdit(module.Name, 40);
    PortEdit = NewEdit(module.Port, 2);
    EEdit = NewEdit(module.EPin, 4);
    RSEdit = NewEdit(module.RSPin, 4);
    form->addRow(Text({"Name", "Name", "Nome"}), NameEdit);
    form->addRow(Text({"Verbunden mit Port (Rx)", "Connected to port (Rx)", "Collegato alla porta (Rx)"}), PortEdit);
    form->addRow(Text({"Ausgabe-Freigabe (E)", "Output-enable (E)", "Abilitazione uscita (E)"}), EEdit);
    form->addRow(Text({"Register-Auswahl (RS)", "Register Select (RS)", "Selezione registro (RS)"}), RSEdit);
    ControllerBox = new QComboBox;
    ControllerBox->addItems({"HD44780 100% Compatible", "KS0073"});
    // Any controller value other than lcKS0073 shows as the first, HD44780 entry.
    ControllerBox->setCurrentIndex(module.Controller == lcKS0073 ? 1 : 0);
    form->addRow("Controller", ControllerBox);
    layout->addLayout(form);

    auto* display = new QGroupBox(Text({"Display", "Display", "Display"}));
    auto* displayForm = new QFormLayout(display);
    // Lines allow one typed character and characters two, but accept clamps both anyway.
    LinesEdit = NewEdit(std::to_string(module.Lines), 1);
    CharactersEdit = NewEdit(std::to_string(module.Characters), 2);
    displayForm->addRow(Text({"Zeilen", "Lines", "Righe"}), LinesEdit);
    CharactersLabel = new QLabel;
    displayForm->addRow(CharactersLabel, CharactersEdit);
    layout->addWidget(display);
    // Both signals refresh the range label, and the direct call below fills it before the dialog
    // first shows.
    connect(ControllerBox, &QComboBox::currentIndexChanged, this, &TDlgLCDBase::ShowCharacterRange);
    connect(LinesEdit, &QLineEdit::textChanged, this, &TDlgLCDBase::ShowCharacterRange);
    ShowCharacterRange();

    auto* delay = new QGroupBox(Text({"Ausgabe-Verzögerung", "Output-delay", "Ritardo di uscita"}));
    auto* delayLayout = new QHBoxLayout(delay);
    const QString delayTexts[] = {Text({"x1 (Standard)", "x1 (default)", "x1 (predefinito)"}), "x2", "x3"};
    for (int i = 0; i < 3; ++i) {
        DelayButtons[i] = new QRadioButton(delayTexts[i]);
        // A DelayFactor of 1..3 checks its button; any other value leaves all three unchecked, and
        // accept then keeps the module's old factor.
        DelayButtons[i]->setChecked(module.DelayFactor == i + 1);
        delayLayout->addWidget(DelayButtons[i]);
    }
    layout->addWidget(delay);

    HighNibbleBox = new QCheckBox(
        Text({"Datenausgabe auf oberem Nibble", "Data out on high nibble", "Uscita dati sul nibble alto"}));
    HighNibbleBox->setChecked(module.HighNibble);
    connect(HighNibbleBox, &QCheckBox::toggled, this, &TDlgLCDBase::ShowPinTable);
    layout->addWidget(HighNibbleBox);
    PinInfo = new QLabel;
    layout->addWidget(PinInfo);
    ShowPinTable();

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TDlgLCDBase::ShowPinTable()
{
    // Checked puts data on Rx.4..Rx.7 and unchecked on Rx.0..Rx.3, while the display side is
    // always D4..D7, so the first row reads "Rx.0 = D4" or "Rx.4 = D4".
    const int first = HighNibbleBox->isChecked() ? 4 : 0;
    QString table;
    for (int line = 0; line < 4; ++line)
        table += QString("Rx.%1 = D%2\n").arg(first + line).arg(4 + line);
    // trimmed removes the newline left after the fourth row.
    PinInfo->setText(table.trimmed());
}

uint8_t TDlgLCDBase::ChosenController() const
{
    // Index 1 is the KS0073 entry, and every other index maps to lcHD44780.
    return ControllerBox->currentIndex() == 1 ? lcKS0073 : lcHD44780;
}

// One controller shows at most 80 characters on an HD44780 of 3 or 4 lines,
// 32 per line on a KS0073: the label says how many the choice allows.
void TDlgLCDBase::ShowCharacterRange()
{
    // toInt gives 0 for an empty or half-typed field, so the clamp keeps the line count in range
    // before it is used to compute the limit.
    const int lines = std::clamp(LinesEdit->text().toInt(), TOLCDBase::MinLines, TOLCDBase::MaxLines);
    const int most = TOLCDBase::MostCharacters(ChosenController(), lines);
    CharactersLabel->setText(Text({"Zeichen pro Zeile", "Characters per line", "Caratteri per riga"}) +
                             QString(" (%1..%2)").arg(TOLCDBase::MinCharacters).arg(most));
}

void TDlgLCDBase::accept()
{
    if (!FieldsFitFile(*this))
        return;
    // The name is checked as typed before any write, so a refused name changes nothing.
    const std::string name = NameEdit->text().toStdString();
    if (!NameAccepted(module_, name))
        return;
    module_.SetName(name);
    // Pins and port are stored exactly as typed, with no trimming or checks here.
    module_.EPin = EEdit->text().toStdString();
    module_.RSPin = RSEdit->text().toStdString();
    module_.Port = PortEdit->text().toStdString();
    for (int i = 0; i < 3; ++i)
        if (DelayButtons[i]->isChecked())
            module_.DelayFactor = static_cast<uint8_t>(i + 1);
    module_.HighNibble = HighNibbleBox->isChecked();
    module_.Controller = ChosenController();
    // Lines must be stored first, because the characters limit below is computed from
    // module_.Lines; both message arguments here are LinesRangeMessage.
    module_.Lines = static_cast<uint8_t>(ClampWithMessage(module_.Name, LinesEdit->text().toStdString(),
                                                          TOLCDBase::MinLines, LinesRangeMessage, LinesRangeMessage,
                                                          TOLCDBase::MaxLines));
    const int most = TOLCDBase::MostCharacters(module_.Controller, module_.Lines);
    // When the controller and lines allow the full MaxCharacters, the ordinary range message is
    // used; a smaller limit gets a message chosen by controller.
    const int tooWide = most == TOLCDBase::MaxCharacters ? CharactersRangeMessage
                        : module_.Controller == lcKS0073 ? WideKS0073Message
                                                         : WideHD44780Message;
    module_.Characters = static_cast<uint8_t>(ClampWithMessage(module_.Name, CharactersEdit->text().toStdString(),
                                                               TOLCDBase::MinCharacters, tooWide,
                                                               CharactersRangeMessage, most));
    QDialog::accept();
}

bool EditLCDBase(TOBauteil& element, QWidget* owner)
{
    // The element must really be a TOLCDBase, because static_cast does not check the type.
    TDlgLCDBase dialog(static_cast<TOLCDBase&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
