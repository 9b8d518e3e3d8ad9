/*
 * Edits a device file through file_. The bus type picks the device list, the device fills the
 * control code, comment and function list, and the function fills the command lines. filling_ is
 * set while code fills the widgets, so the change handlers do not reload fields halfway; the code
 * that set it calls DeviceChanged or FunctionChanged itself afterwards. modified_ blocks OK and
 * the device list and enables Save until the edits are saved or fields are reloaded. done stores
 * the last type, device and function in the file, and ShowFile restores them when the dialog opens
 * again.
 */
#include "app/dialogs/DEditDevice.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "app/platform/FileDialogs.h"
#include "blocks/logic/DChoice.h"
#include "model/DFehler.h"
#include "model/Paths.h"
#include "model/Settings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Section of the device file that remembers the last type, device and function between openings of
// the dialog.
const char* const LastSection = "Last";

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Adds the name at its alphabetical place unless it is there.
void InsertSorted(QComboBox& combo, const QString& name)
{
    // Qt::MatchFixedString ignores case, so "abc" is not added when "ABC" is listed.
    if (combo.findText(name, Qt::MatchFixedString) >= 0)
        return;
    int at = 0;
    // Stops at the first item that does not sort before the name, ignoring case: with items A and
    // C, the name b goes in at index 1.
    while (at < combo.count() && QString::compare(combo.itemText(at), name, Qt::CaseInsensitive) < 0)
        ++at;
    combo.insertItem(at, name);
}

std::vector<std::string> MemoLines(const QPlainTextEdit& memo)
{
    std::vector<std::string> lines;
    // split keeps empty parts, so an empty memo gives one empty line and a trailing newline adds
    // an empty last line.
    for (const QString& line : memo.toPlainText().split('\n'))
        lines.push_back(line.toStdString());
    return lines;
}

} // namespace

TDlgEditDevice::TDlgEditDevice(QWidget* parent) : QDialog(parent)
{
    setObjectName("DlgEditDevice");
    setWindowTitle(Text({"I2C/SPI-Device bearbeiten", "Edit I2C/SPI-Device", "Edita I2C/SPI-Device"}));
    auto* layout = new QVBoxLayout(this);
    // ShowFile looks buttons up by bkI2C or bkSPI, so the ids given here must match those values.
    RadioGroup1 = AddChoiceGroup(*this, *layout, {"Typ", "Type", "Type"},
                                 {{"I2C-Device", "I2C-Device", "I2C-Device"}, {"SPI-Device", "SPI-Device", "SPI-Device"}}, 0);

    auto* form = new QFormLayout;
    auto* fileRow = new QHBoxLayout;
    Edit1 = new QLineEdit;
    // Read only: the file changes only through the chooser, which goes through SwitchFile.
    Edit1->setReadOnly(true);
    auto* chooseFile = new QPushButton("...");
    chooseFile->setObjectName("Button6");
    // Enter in a field must not open the file chooser.
    chooseFile->setAutoDefault(false);
    fileRow->addWidget(Edit1);
    fileRow->addWidget(chooseFile);
    form->addRow(Text({"Datei", "File", "Fila"}), fileRow);
    ComboBox1 = new QComboBox;
    ComboBox1->setEditable(true);
    // A typed name joins the list when Save writes its section, not on Enter.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->lineEdit()->setMaxLength(static_cast<int>(DeviceNameLimit));
    form->addRow("Device", ComboBox1);
    Edit2 = new QLineEdit;
    Edit2->setMaxLength(static_cast<int>(ControlCodeLimit));
    form->addRow("Control-Code (CC)", Edit2);
    Edit4 = new QLineEdit;
    Edit4->setMaxLength(static_cast<int>(DeviceCommentLimit));
    form->addRow(Text({"Kommentar", "Comment", "Commenti"}), Edit4);
    ComboBox2 = new QComboBox;
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    ComboBox2->lineEdit()->setMaxLength(static_cast<int>(FunctionNameLimit));
    form->addRow(Text({"Funktion", "Function", "Funzione"}), ComboBox2);
    Memo1 = new QPlainTextEdit;
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab types a tab into the commands instead of moving focus.
    Memo1->setTabChangesFocus(false);
    form->addRow(Text({"Befehle", "Commands", "Commands"}), Memo1);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    OkButton = new QPushButton("&Ok");
    SaveButton = new QPushButton(Text({"Speichern", "Save", "Salva"}));
    NewButton = new QPushButton(Text({"&Neu", "&New", "&Nuovo"}));
    DeleteButton = new QPushButton(Text({"&Löschen", "&Delete", "&Cancella"}));
    DeleteFunctionButton = new QPushButton(Text({"Funktion löschen", "Delete function", "Cancella funzione"}));
    // No button is auto-default, so Enter in a field presses none of them.
    for (QPushButton* button : {OkButton, SaveButton, NewButton, DeleteButton, DeleteFunctionButton}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto* helpRow = new QDialogButtonBox;
    AddHelpButton(*helpRow)->setAutoDefault(false);
    buttons->addWidget(helpRow);
    layout->addLayout(buttons);

    // idClicked fires only on a user click, which reloads the device list for that bus type.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this](int id) { SetType(id); });
    connect(chooseFile, &QPushButton::clicked, this, [this] { ChooseFile(); });
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] {
        if (!filling_)
            DeviceChanged();
    });
    connect(ComboBox2, &QComboBox::currentTextChanged, this, [this] {
        if (!filling_)
            FunctionChanged();
    });
    // textEdited fires only on typing, so setText while filling needs no guard; the memo's
    // textChanged also fires on setPlainText, which is why it checks filling_.
    connect(Edit2, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    connect(Edit4, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        if (!filling_)
            SetModified(true);
    });
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(SaveButton, &QPushButton::clicked, this, [this] { Save(); });
    connect(NewButton, &QPushButton::clicked, this, [this] { AskNewDevice(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteDevice(); });
    connect(DeleteFunctionButton, &QPushButton::clicked, this, [this] { DeleteFunction(); });

    ShowFile();
}

void TDlgEditDevice::ShowFile()
{
    Edit1->setText(Q(DeviceIniPath));
    file_.Open(DeviceIniPath);
    // Any stored value but bkSPI, including a missing key read as 0, gives bkI2C.
    const int lastType = file_.ReadInteger(LastSection, "LastType", 0) == bkSPI ? bkSPI : bkI2C;
    const QString lastDevice = Q(file_.Read(LastSection, "LastDevice"));
    const QString lastFunction = Q(file_.Read(LastSection, "LastFunc"));
    // setChecked emits no idClicked, so SetType is called by hand.
    RadioGroup1->button(lastType)->setChecked(true);
    SetType(lastType);
    // Nothing remembered yet: the first device and function stay shown.
    if (!lastDevice.isEmpty()) {
        // The guard keeps the text change from calling DeviceChanged twice. The combo is editable,
        // so a remembered name that is not in the list is still shown, and its section is read.
        filling_ = true;
        ComboBox1->setCurrentText(lastDevice);
        filling_ = false;
        DeviceChanged();
    }
    // Runs after DeviceChanged has picked the first function, so the remembered one replaces it.
    if (!lastFunction.isEmpty()) {
        filling_ = true;
        ComboBox2->setCurrentText(lastFunction);
        filling_ = false;
        FunctionChanged();
    }
}

void TDlgEditDevice::SetType(int type)
{
    type_ = type;
    filling_ = true;
    // The sorted insert also drops names that differ only in case.
    ComboBox1->clear();
    for (const std::string& device : file_.Devices(type))
        InsertSorted(*ComboBox1, Q(device));
    // Index -1 leaves an empty text, which DeviceChanged treats as no device.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    filling_ = false;
    DeviceChanged();
}

void TDlgEditDevice::DeviceChanged()
{
    // Trimmed, so spaces around a typed name never reach the section name.
    device_ = ComboBox1->currentText().trimmed().toStdString();
    filling_ = true;
    if (!device_.empty()) {
        // The section name is the device name followed by the suffix of the current bus type.
        const std::string section = device_ + DeviceSuffix(type_);
        Edit2->setText(Q(file_.Read(section, "CC")));
        Edit4->setText(Q(file_.Read(section, "COMMENT")));
        FillFunctions();
        ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
        filling_ = false;
        // FunctionChanged fills the memo; SetModified(false) below also covers the case where the
        // device has no function.
        FunctionChanged();
    } else {
        Edit2->clear();
        Edit4->clear();
        ComboBox2->clear();
        ComboBox2->setCurrentText("");
        Memo1->clear();
        function_.clear();
        filling_ = false;
    }
    // Loading a device always ends unmodified, which re-enables OK and the device list.
    SetModified(false);
}

void TDlgEditDevice::FunctionChanged()
{
    function_ = ComboBox2->currentText().trimmed().toStdString();
    filling_ = true;
    if (!function_.empty() && !device_.empty()) {
        // One value holds all the commands, and SplitCommands turns it into the memo's lines.
        const std::string commands = file_.Read(device_ + DeviceSuffix(type_), function_);
        QStringList lines;
        for (const std::string& line : SplitCommands(commands))
            lines << Q(line);
        Memo1->setPlainText(lines.join('\n'));
        filling_ = false;
        // setPlainText is no user edit, so the flag it raised through textChanged is dropped.
        SetModified(false);
        return;
    }
    // With no function or no device the memo is emptied and modified_ is left as it was.
    Memo1->clear();
    filling_ = false;
}

void TDlgEditDevice::SetModified(bool modified)
{
    modified_ = modified;
    // While edits are unsaved, OK and a change of device are blocked, and Save is enabled only
    // then.
    OkButton->setEnabled(!modified);
    ComboBox1->setEnabled(!modified);
    SaveButton->setEnabled(modified);
}

void TDlgEditDevice::Save()
{
    // Nothing is saved when FieldsFitFile refuses the dialog's fields.
    if (!FieldsFitFile(*this))
        return;
    // Re-read from the combos so that Save uses exactly what is shown now.
    device_ = ComboBox1->currentText().trimmed().toStdString();
    function_ = ComboBox2->currentText().trimmed().toStdString();
    if (device_.empty())
        return;
    // A name the file cannot hold would come back as another key or section.
    if (!IsStorableDeviceName(device_) || (!function_.empty() && !IsStorableFunctionName(function_))) {
        RefuseInput(BadDeviceNameMessage, function_.empty() ? device_ : function_);
        return;
    }
    // A new device joins the list here, but the file's device list is rewritten only by OK.
    InsertSorted(*ComboBox1, Q(device_));
    const std::string section = device_ + DeviceSuffix(type_);
    // The control code is stored trimmed and upper-cased: " 0xa0" becomes "0XA0".
    file_.Write(section, "CC", Edit2->text().trimmed().toUpper().toStdString());
    file_.Write(section, "COMMENT", Edit4->text().toStdString());
    if (!function_.empty())
        file_.Write(section, function_, JoinCommands(MemoLines(*Memo1)));
    SetModified(false);
    // Picks up a newly written function name while keeping the typed one selected.
    ReloadFunctions();
}

void TDlgEditDevice::ReloadFunctions()
{
    filling_ = true;
    // Kept because clear() below empties the combo's text.
    const QString current = ComboBox2->currentText();
    FillFunctions();
    ComboBox2->setCurrentText(current);
    filling_ = false;
}

void TDlgEditDevice::FillFunctions()
{
    QStringList functions;
    for (const std::string& function : file_.Functions(device_, type_))
        functions << Q(function);
    functions.sort(Qt::CaseInsensitive);
    ComboBox2->clear();
    ComboBox2->addItems(functions);
}

void TDlgEditDevice::AskNewDevice()
{
    TDlgNewDevice dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        NewDevice(dialog.Edit1->text().trimmed());
}

void TDlgEditDevice::NewDevice(const QString& name)
{
    // An empty name from the new-device dialog changes nothing.
    if (name.isEmpty())
        return;
    filling_ = true;
    // The name is only shown; Save writes its section and adds it to the list.
    ComboBox1->setCurrentText(name);
    filling_ = false;
    DeviceChanged();
}

bool TDlgEditDevice::Ask(const std::string& what, const std::string& name)
{
    BuildAborted = 0;
    // Message 102 is asked as a question, and only Yes confirms.
    return ShowError(102, mkQuestion, what, name) == mrYes;
}

void TDlgEditDevice::DeleteDevice()
{
    if (device_.empty() || !Ask("Device", device_))
        return;
    // The section is erased from the file at once, without waiting for OK.
    file_.EraseSection(device_ + DeviceSuffix(type_));
    filling_ = true;
    if (const int index = ComboBox1->findText(Q(device_), Qt::MatchFixedString); index >= 0)
        ComboBox1->removeItem(index);
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    // With no device left, the text is cleared so DeviceChanged sees an empty name and empties
    // every field.
    if (ComboBox1->count() == 0)
        ComboBox1->setCurrentText("");
    filling_ = false;
    DeviceChanged();
}

void TDlgEditDevice::DeleteFunction()
{
    if (function_.empty() || !Ask(function_, ""))
        return;
    file_.DeleteKey(device_ + DeviceSuffix(type_), function_);
    // Reloads the function list without the deleted key and resets the fields and the modified
    // state.
    DeviceChanged();
}

void TDlgEditDevice::ChooseFile()
{
    // The chooser starts at the file now in use; an empty result means it was cancelled.
    const QString chosen = ChooseExistingFile(this, Q(file_.Path()),
                                               Text({"INI-Dateien (*.ini)", "INI-Files (*.ini)", "INI-Fila (*.ini)"}));
    if (!chosen.isEmpty())
        SwitchFile(chosen.toStdString());
}

bool TDlgEditDevice::EditsSettled()
{
    if (!modified_)
        return true;
    BuildAborted = 0;
    // Yes counts as settled only if Save really cleared modified_, since Save returns early on an
    // empty or refused name; any answer other than Yes or No keeps the open file.
    switch (ShowError(UnsavedDeviceMessage, mkQuestion, device_)) {
    case mrYes:
        Save();
        return !modified_;
    case mrNo:
        return true;
    default:
        return false;
    }
}

void TDlgEditDevice::SwitchFile(const std::string& path)
{
    if (!EditsSettled())
        return;
    DeviceIniPath = path;
    // The environment setting is updated together with the path in use.
    EnvSettings.DeviceFile = path;
    // -1 stands for no type loaded until ShowFile sets the remembered one.
    type_ = -1;
    ShowFile();
}

void TDlgEditDevice::accept()
{
    std::vector<std::string> devices;
    // Collected in list order, including names added by Save and without deleted ones; only OK
    // rewrites the file's device list.
    for (int i = 0; i < ComboBox1->count(); ++i)
        devices.push_back(ComboBox1->itemText(i).toStdString());
    file_.WriteDevices(type_, devices);
    QDialog::accept();
}

void TDlgEditDevice::done(int result)
{
    // done runs for OK, Cancel and closing alike, so the last choice is stored each time; a type
    // of -1 is stored as 0.
    file_.WriteInteger(LastSection, "LastType", type_ < 0 ? 0 : type_);
    file_.Write(LastSection, "LastDevice", device_);
    file_.Write(LastSection, "LastFunc", function_);
    QDialog::done(result);
}

TDlgNewDevice::TDlgNewDevice(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Neues Device");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Name"));
    Edit1 = new QLineEdit;
    Edit1->setMaxLength(static_cast<int>(DeviceNameLimit));
    layout->addWidget(Edit1);
    auto* buttons = ButtonRow(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void TDlgNewDevice::accept()
{
    if (!FieldsFitFile(*this))
        return;
    const std::string name = Edit1->text().trimmed().toStdString();
    // An empty name passes here, and NewDevice then ignores it.
    if (!name.empty() && !IsStorableDeviceName(name)) {
        RefuseInput(BadDeviceNameMessage, name);
        return;
    }
    QDialog::accept();
}
