/*
 * Edits the project's processor settings: device, clock, calibration, user RAM, configuration
 * words and the internal oscillator item. Choosing a device writes ProjectSettings and ProjectInfo
 * and loads the device at once. The constructor therefore keeps copies, and the destructor
 * restores them unless accept set confirmed_. BuildConfigLists rebuilds one combo box per
 * configuration group, plus the oscillator buttons, for whichever device is loaded, and accept
 * reads them back into the configuration words. Input checks that refuse run before any field is
 * written, so a refused OK changes nothing.
 */
#include "app/dialogs/ProcessorDialog.h"

#include "app/DialogSupport.h"
#include "app/dialogs/PicInfoDialog.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/Utils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCompleter>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr TCaption windowCaption{"Prozessor-Einstellungen", "Processor-settings", "Processor-settings"};
constexpr TCaption miscCaption{"Diverses", "Miscellaneous", "Diversi"};
constexpr TCaption userRamCaption{"Benutzer-RAM", "User-RAM", "User-RAM"};
constexpr TCaption foscCaption{"Taktfrequenz (FOSC) in Hz inkl. PLL", "Clock-frequency (FOSC) in Hz incl. PLL",
                               "Clock-frequenza (FOSC) in Hz incl. PLL"};
constexpr TCaption foscNoteCaption{"(wenn vorhanden/aktiviert)", "(if available/activated)", "(if available/activated)"};
constexpr TCaption calibrationCaption{"Calibration value (hex)", "Calibration value (hex)", "calibrare l'oscillatore (hex)"};
constexpr TCaption startCaption{"Start", "Start", "Start"};
constexpr TCaption endCaption{"Ende", "End", "Fine"};
constexpr TCaption warningCaption{"Diese Adresse nicht benutzen !", "Don't use this address!", "Non usare questo indirizzo"};
constexpr TCaption presetCaption{"Vorlage", "Pre select", "Pre select"};

struct TPreset {
    const char* Text;
    uint32_t Hz;
};
// Clock presets; a radio button's id is its index here, and clicking it writes that frequency into
// the clock field.
constexpr TPreset presets[] = {
    {"1 MHZ", 1000000},   {"2 MHZ", 2000000},   {"4 MHZ", 4000000},   {"8 MHz", 8000000},
    {"12 MHz", 12000000}, {"16 MHz", 16000000}, {"20 MHz", 20000000}, {"24 MHz", 24000000},
    {"32 MHz", 32000000}, {"40 MHz", 40000000}, {"48 MHz", 48000000}, {"64 MHz", 64000000},
};
// Layout of the configuration pane in pixels: listLeft is the left edge of titles and lists, and
// listMargin is the extra width a list gets beyond its widest option text.
constexpr int listLeft = 16;
constexpr int listMargin = 96;

// User RAM addresses are shown as a dollar sign followed by HexText with width 3.
QString RamText(uint16_t address) { return "$" + QString::fromStdString(HexText(address, 3)); }

} // namespace

TDlgPIC::TDlgPIC(QWidget* parent)
    : QDialog(parent), device_(new QComboBox(this)), fosc_(new QLineEdit(this)), presets_(new QButtonGroup(this)),
      presetBox_(new QGroupBox(this)), calibration_(new QLineEdit(this)), calibrationLabel_(new QLabel(this)),
      pullUps_(new QCheckBox("PORTB-Pull-Up", this)), ramStart_(new QLineEdit(this)), ramEnd_(new QLineEdit(this)),
      reserved_(new QLabel(this)), oscBox_(new QGroupBox(this)), osc_(new QButtonGroup(this)),
      configArea_(new QScrollArea(this)), default_(new QPushButton("Default", this)),
      info_(new QPushButton("PIC-Info", this))
{
    setObjectName("DlgPIC");
    device_->setObjectName("ComboBox1");
    device_->setMaxVisibleItems(64);
    // A device may be typed; only a whole name of the list is taken.
    device_->setEditable(true);
    device_->setInsertPolicy(QComboBox::NoInsert);
    device_->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    fosc_->setObjectName("ITakt");
    fosc_->setMaxLength(11);
    calibration_->setObjectName("Edit1");
    // The calibration value is two hex digits, one byte.
    calibration_->setMaxLength(2);
    pullUps_->setObjectName("CBPBPU");
    ramStart_->setObjectName("Edit2");
    ramEnd_->setObjectName("Edit3");
    oscBox_->setObjectName("RadioGroup2");
    configArea_->setObjectName("ScrollBox1");
    configArea_->setMinimumSize(360, 300);

    auto* presetLayout = new QGridLayout(presetBox_);
    for (int i = 0; i < static_cast<int>(std::size(presets)); ++i) {
        auto* button = new QRadioButton(presets[i].Text, presetBox_);
        presets_->addButton(button, i);
        presetLayout->addWidget(button, i / 2, i % 2);
    }
    // Clicking a preset only fills the clock field; the value counts only when accept parses it.
    connect(presets_, &QButtonGroup::idClicked, this, [this](int id) { ShowFosc(presets[id].Hz); });
    connect(osc_, &QButtonGroup::idClicked, this, &TDlgPIC::ChooseInternalOsc);
    // The oscillator box gets an empty grid now, because BuildConfigLists casts oscBox_->layout()
    // to QGridLayout and fills it.
    new QGridLayout(oscBox_);

    auto* misc = new QGroupBox(this);
    misc->setObjectName("Diverses");
    auto* miscLayout = new QGridLayout(misc);
    auto* foscLabel = new QLabel(misc);
    auto* foscNote = new QLabel(misc);
    miscLayout->addWidget(foscLabel, 0, 0, 1, 2);
    miscLayout->addWidget(fosc_, 1, 0, 1, 2);
    miscLayout->addWidget(foscNote, 2, 0, 1, 2);
    miscLayout->addWidget(presetBox_, 3, 0, 1, 2);
    miscLayout->addWidget(calibrationLabel_, 4, 0);
    miscLayout->addWidget(calibration_, 4, 1);
    miscLayout->addWidget(pullUps_, 5, 0, 1, 2);

    auto* ram = new QGroupBox(this);
    auto* ramLayout = new QGridLayout(ram);
    auto* startLabel = new QLabel(ram);
    auto* endLabel = new QLabel(ram);
    auto* warning = new QLabel(ram);
    ramLayout->addWidget(startLabel, 0, 0);
    ramLayout->addWidget(ramStart_, 0, 1);
    ramLayout->addWidget(endLabel, 1, 0);
    ramLayout->addWidget(ramEnd_, 1, 1);
    ramLayout->addWidget(warning, 2, 0, 1, 2);
    ramLayout->addWidget(reserved_, 3, 0, 1, 2);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(info_, QDialogButtonBox::ActionRole);
    buttons->addButton(default_, QDialogButtonBox::ResetRole);
    AddHelpButton(*buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TDlgPIC::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(info_, &QPushButton::clicked, this, [this] {
        TDlgPicInfo sheet(this);
        sheet.exec();
    });
    connect(default_, &QPushButton::clicked, this, &TDlgPIC::SetDefaults);

    auto* left = new QVBoxLayout;
    left->addWidget(device_);
    left->addWidget(misc);
    left->addWidget(ram);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(oscBox_);
    right->addWidget(configArea_, 1);
    auto* layout = new QGridLayout(this);
    layout->addLayout(left, 0, 0);
    layout->addLayout(right, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);

    setWindowTitle(Text(windowCaption));
    misc->setTitle(Text(miscCaption));
    ram->setTitle(Text(userRamCaption));
    foscLabel->setText(Text(foscCaption));
    foscNote->setText(Text(foscNoteCaption));
    calibrationLabel_->setText(Text(calibrationCaption));
    startLabel->setText(Text(startCaption));
    endLabel->setText(Text(endCaption));
    warning->setText(Text(warningCaption));
    presetBox_->setTitle(Text(presetCaption));

    // Showing: the device list, the copies Cancel restores, then the fields.
    std::vector<std::string> names;
    std::string current;
    FillDeviceList(names, current);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        device_->addItem(QString::fromStdString(name));
    // A device the database lacks stays the choice rather than the first name.
    const QString projectDevice = QString::fromStdString(ProjectSettings.DeviceName);
    // A project device missing from the database is appended after the sorted names, so it can
    // still be selected.
    if (device_->findText(projectDevice) < 0)
        device_->addItem(projectDevice);
    device_->setCurrentIndex(device_->findText(projectDevice));
    // startDevice_ is the device the dialog opened with, cut to 40 characters; wordsDevice_ tracks
    // which device the current configuration words belong to.
    startDevice_ = ProjectSettings.DeviceName.substr(0, 40);
    wordsDevice_ = startDevice_;
    savedSettings_ = ProjectSettings;
    savedInfo_ = ProjectInfo;
    // Set before DeviceChanged, because its BuildConfigLists checks the button with this index.
    internalOscIndex_ = static_cast<int>(ProjectInfo.InternalOscValue);
    DeviceChanged(ProjectSettings.DeviceName);
    if (QAbstractButton* button = osc_->button(internalOscIndex_))
        button->setChecked(true);
    pullUps_->setChecked(ProjectSettings.PortBPullUps != 0);
    ShowFosc(ProjectSettings.OscFrequency);
    calibration_->setText(QString::fromStdString(HexText(ProjectSettings.OscCalibration, 2)));
    ramStart_->setText(RamText(ProjectSettings.UserRamStart));
    ramEnd_->setText(RamText(ProjectSettings.UserRamEnd));
    // A device chosen from the list is taken at once, and so is a name put
    // in from outside; a name being typed only on Return or on leaving the
    // list, so that no device it passes on the way is loaded.
    connect(device_, &QComboBox::currentIndexChanged, this, &TDlgPIC::TakeTypedDevice);
    // A text change while the list has no focus does not come from typing, and it is taken at
    // once.
    connect(device_, &QComboBox::currentTextChanged, this, [this] {
        if (!device_->hasFocus())
            TakeTypedDevice();
    });
    connect(device_->lineEdit(), &QLineEdit::editingFinished, this, &TDlgPIC::TakeTypedDevice);
    // The dialog opens in the device list, and a name typed there replaces the shown one.
    device_->setFocus();
    device_->lineEdit()->selectAll();
}

void TDlgPIC::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Return in the device list takes the typed name and is consumed, so it does not press the
    // default OK button.
    if (enter && (device_->hasFocus() || device_->isAncestorOf(focusWidget()))) {
        TakeTypedDevice();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDlgPIC::TakeTypedDevice()
{
    // MatchFixedString compares whole names without regard to case, so a partly typed name finds
    // nothing and loads no device.
    const int index = device_->findText(device_->currentText(), Qt::MatchFixedString);
    // Loading happens only for a name other than the current device, so repeated signals for one
    // choice load it once.
    if (index >= 0 && device_->itemText(index).toStdString() != ProjectSettings.DeviceName)
        DeviceChanged(device_->itemText(index).toStdString());
    // The list shows the device chosen, also after a name it lacks was typed.
    const int chosen = device_->findText(QString::fromStdString(ProjectSettings.DeviceName));
    // The index is set only when the list shows another index or other text, so a list already
    // showing the device is left alone.
    if (chosen >= 0 && (chosen != device_->currentIndex() || device_->currentText() != device_->itemText(chosen)))
        device_->setCurrentIndex(chosen);
}

TDlgPIC::~TDlgPIC()
{
    // Unless accept got through and set confirmed_, the destructor restores the copies taken when
    // the dialog opened.
    if (confirmed_)
        return;
    ProjectSettings = savedSettings_;
    ProjectInfo = savedInfo_;
}

void TDlgPIC::ShowFosc(uint64_t hz) { fosc_->setText(QString::fromStdString(InsertThousandsSep(std::to_string(hz)))); }

void TDlgPIC::DeviceChanged(const std::string& name)
{
    ProjectSettings.DeviceName = name;
    LoadProjectDevice();
    // The name is now the loaded device's own, so later comparisons with wordsDevice_ and
    // startDevice_ use it.
    ProjectSettings.DeviceName = PicDevice.Name;
    // Configuration words and the oscillator item mean something on one
    // device only: another device starts from its own defaults, as a new
    // project for it does, and the device the dialog began with gets the
    // project's words back.
    if (ProjectSettings.DeviceName != wordsDevice_) {
        wordsDevice_ = ProjectSettings.DeviceName;
        if (wordsDevice_ == startDevice_) {
            ProjectSettings.ConfigWords = savedSettings_.ConfigWords;
            internalOscIndex_ = static_cast<int>(savedInfo_.InternalOscValue);
        } else {
            SetDefaultConfigWords();
            internalOscIndex_ = 0;
        }
    }
    BuildConfigLists();
    // The calibration field is usable only on a device that has a calibration value; on other
    // devices accept ignores the field.
    calibration_->setEnabled(PicDevice.HasOscCal);
    calibrationLabel_->setEnabled(PicDevice.HasOscCal);
    // The byte the interrupt routine saves W in, shown in the RAM fields' notation.
    const int reserved = StrToIntDef(PicDevice.WSaveAddress, 0);
    reserved_->setText(reserved > 0 ? RamText(static_cast<uint16_t>(reserved)) : QString());
}

void TDlgPIC::BuildConfigLists()
{
    // Everything built for the previous device is deleted first: the lists, the scroll area's
    // content widget and the oscillator buttons, each button removed from its group before
    // deletion.
    for (QComboBox* list : configLists_)
        delete list;
    configLists_.clear();
    delete configArea_->takeWidget();
    for (QAbstractButton* button : osc_->buttons()) {
        osc_->removeButton(button);
        delete button;
    }
    choices_ = ReadDeviceChoices();

    auto* content = new QWidget;
    // Titles and lists are placed by hand on the content widget. With two groups the titles sit at
    // y 16 and 64 and the lists at 32 and 80, and the content is 112 pixels high.
    int y = 16;
    int width = 0;
    QFont bold = font();
    bold.setBold(true);
    for (const TConfigGroup& group : choices_.ConfigGroups) {
        auto* title = new QLabel(QString::fromStdString(group.Title), content);
        title->setFont(bold);
        title->move(listLeft, y);
        y += 16;
        auto* list = new QComboBox(content);
        // The tag travels with the list to accept, which splits it into its low and high 16 bits
        // for ApplyConfigOption.
        list->setProperty("tag", group.Tag());
        const QFontMetrics metrics(list->font());
        int listWidth = 0;
        for (const std::string& option : group.Options) {
            list->addItem(QString::fromStdString(option));
            listWidth = std::max(listWidth, metrics.horizontalAdvance(QString::fromStdString(option)) + listMargin);
        }
        list->setGeometry(listLeft, y, listWidth, list->sizeHint().height());
        // Each list starts at the option that the current configuration words select.
        list->setCurrentIndex(FindConfigOption(group.Group, group.Word));
        y += 32;
        width = std::max(width, listLeft + listWidth);
        configLists_.push_back(list);
    }
    // The width is the widest list's right edge plus listLeft as a right margin.
    content->setMinimumSize(width + listLeft, y);
    configArea_->setWidget(content);

    oscBox_->setTitle(QString::fromStdString(choices_.InternalOscTitle));
    auto* oscLayout = static_cast<QGridLayout*>(oscBox_->layout());
    // A button's id is its item's index, the value the oscillator register takes.
    const std::vector<int> shown = DistinctInternalOscItems(choices_.InternalOscItems, internalOscIndex_);
    const int count = static_cast<int>(shown.size());
    // More than eight items use two columns, filled column by column: 11 items give 6 rows, so the
    // eighth item (k = 7) lands at row 1, column 1.
    const int columns = count > 8 ? 2 : 1;
    const int rows = (count + columns - 1) / columns;
    for (int k = 0; k < count; ++k) {
        const int item = shown[static_cast<size_t>(k)];
        const std::string& text = choices_.InternalOscItems[static_cast<size_t>(item)];
        auto* button = new QRadioButton(QString::fromStdString(text), oscBox_);
        osc_->addButton(button, item);
        oscLayout->addWidget(button, k % rows, k / rows);
    }
    // A device with no oscillator items hides the box.
    oscBox_->setVisible(!choices_.InternalOscItems.empty());
    if (QAbstractButton* button = osc_->button(internalOscIndex_))
        button->setChecked(true);
}

void TDlgPIC::ChooseInternalOsc(int index)
{
    internalOscIndex_ = index;
    // The clock field changes only when the item text yields a frequency; otherwise it keeps what
    // it showed.
    if (const auto hz = InternalOscFrequency(choices_.InternalOscItems[static_cast<size_t>(index)]))
        ShowFosc(*hz);
}

void TDlgPIC::SetDefaults()
{
    // Only the configuration words and the clock field are reset; calibration, RAM and the
    // oscillator index keep their values.
    SetDefaultConfigWords();
    BuildConfigLists();
    ShowFosc(DefaultFosc);
}

void TDlgPIC::accept()
{
    // The fields that keep the dialog open are checked before anything is
    // written, so a refusal leaves the project as it was.
    std::optional<uint8_t> calibration = ProjectSettings.OscCalibration;
    // A device without a calibration value keeps the stored value, which is not checked.
    if (PicDevice.HasOscCal)
        calibration = ParseCalibration(calibration_->text().toStdString());
    if (!calibration) {
        RefuseInput(CalibrationMessage, "");
        return;
    }
    int refusal = 0;
    // When ParseUserRam returns nothing, it has put the refusal message number into refusal.
    const auto ram = ParseUserRam(ramStart_->text().toStdString(), ramEnd_->text().toStdString(), refusal);
    if (!ram) {
        RefuseInput(refusal, "");
        return;
    }
    // A clock that is no frequency becomes the usual 4 MHz, which the
    // message says; the other settings are taken all the same.
    const auto fosc = ParseFosc(fosc_->text().toStdString());
    if (!fosc)
        ShowActionError(FoscMessage);

    ProjectSettings.OscFrequency = fosc.value_or(DefaultFosc);
    // InternalOsc and Reserved are cleared, and the configuration words start from
    // choices_.DefaultConfigWord through SetConfigWord(-1, ...), before each list applies its
    // option.
    ProjectInfo.InternalOsc = 0;
    ProjectInfo.Reserved = 0;
    SetConfigWord(-1, choices_.DefaultConfigWord);
    for (const QComboBox* list : configLists_) {
        const int tag = list->property("tag").toInt();
        ApplyConfigOption(tag & 0xFFFF, tag >> 16, list->currentIndex());
    }
    ProjectSettings.PortBPullUps = pullUps_->isChecked() ? 1 : 0;
    ProjectSettings.OscCalibration = *calibration;
    ProjectSettings.UserRamStart = ram->Start;
    ProjectSettings.UserRamEnd = ram->End;
    // When no oscillator button is checked, checkedId returns -1, which is stored as 0.
    ProjectInfo.InternalOscValue = static_cast<uint32_t>(std::max(0, osc_->checkedId()));
    // Only a device other than the one the dialog opened with triggers the deletion of the project
    // files derived from ProjectFileName.
    if (ProjectSettings.DeviceName != startDevice_)
        DeleteMplabProjectFiles(ProjectFileName);
    ProjectUnchanged = 0;
    // confirmed_ keeps the destructor from restoring the copies.
    confirmed_ = true;
    QDialog::accept();
}
