/*
 * Edits the global environment options and the interface language in one dialog. A table of member
 * pointers ties each check box to a bool field of EnvSettings, so the constructor reads every
 * option and accept writes every option with the same loop. Clicking a language only relabels the
 * dialog through SetCaptions. Language and EnvSettings change only in accept, which saves them and
 * puts both back if the save fails. The font lives in font_, seeded from the stored settings and
 * held between 6 and 20 points both when read and when chosen.
 */
#include "app/dialogs/EnvironmentDialog.h"

#include "app/DialogSupport.h"
#include "app/sheet/QtCanvas.h"
#include "model/InfFiles.h"
#include "model/Settings.h"
#include "model/SettingsFile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One row per check box: Field points at the bool member of TEnvironmentSettings that the box
// edits, and Caption holds its label in the three languages. The table rows must follow the
// TOption order and count, because the loops index the table with the check box index.
struct TOptionEntry {
    bool TEnvironmentSettings::*Field;
    TCaption Caption;
};

// In the order of TDlgDiverse::TOption.
const TOptionEntry optionEntries[] = {
    {&TEnvironmentSettings::Signale, {"Signal-Namen automatisch erzeugen", "Create wire-names automatically",
                                         "Inserisci il wire-name automaticamente"}},
    {&TEnvironmentSettings::ReDirectErrors, {"Fehlermeldungen im Fenster", "Error messages in a window",
                                                "Messaggi di errore nella finestra"}},
    {&TEnvironmentSettings::AutoFenster, {"Fenster automatisch anordnen", "Arrange windows automatically",
                                             "Disponi automaticamente le windows"}},
    {&TEnvironmentSettings::RechteMaus, {"Rechte-Maus-Taste zentriert", "Right mouse-button centers",
                                            "Cursore mouse centrato"}},
    {&TEnvironmentSettings::Verbindungen, {"Pfeile bei schrägen Verbindungen", "Arrows at slanted connections",
                                              "Indica l' interruzione di connessione"}},
    {&TEnvironmentSettings::WithoutShift, {"Auswählen ohne Shift", "Select without shift", "Seleziona senza shift"}},
    {&TEnvironmentSettings::SingleNumbering, {"Objekte-Namen nach Typ nummerieren", "Object-Names numbered by type",
                                                 "Nomi di oggetti numerati per tipo"}},
    {&TEnvironmentSettings::UseMplab8, {"Mplab 8.x", "Mplab 8.x", "Mplab 8.x"}},
    {&TEnvironmentSettings::UseMplabX, {"Mplab X (max. Version 5.30)", "Mplab X (max. Version 5.30)",
                                           "Mplab X (max. Version 5.30)"}},
};

constexpr TCaption windowCaption{"Umgebung", "Environment", "Personalizza..."};
constexpr TCaption sheetCaption{"Funktionsplan", "Sheet", "Funzione di Piano"};
constexpr TCaption viewCaption{"Ansicht", "View", "Visione"};
constexpr TCaption mplabCaption{"Auch Projekte erstellen für Mplab Version", "Also create projects for Mplab version",
                                "Creare anche progetti per la versione Mplab"};
constexpr TCaption mplabHint{"Nur wenn Mplab auch benutzt wird", "Only if you also use Mplab",
                             "Solo se si usa anche Mplab"};
constexpr TCaption fontCaption{"Zeichensatz", "Font", "Font"};
constexpr TCaption languageCaption{"Sprache", "Language", "Lingua"};
constexpr TCaption numberingHint{"z.B. TR1, TR2 ,TR3 usw.", "e.g. TR1, TR2 ,TR3 etc.", "per esempio TR1, TR2 ,TR3 etc."};
constexpr const char* languageItems[] = {"Deutsch", "English", "Italiano"};

// The font sizes (points) the text windows offer.
constexpr int smallestFontSize = 6;
constexpr int largestFontSize = 20;

// Builds the dialog's starting font from the stored family and height. The height is converted to
// points and clamped, so a stored height giving 30 points opens as 20 and one giving 2 points
// opens as 6.
QFont EnvironmentFont()
{
    QFont font(QString::fromStdString(EnvSettings.Font));
    font.setPointSize(std::clamp(PixelsToPoints(EnvSettings.FontHeight), smallestFontSize, largestFontSize));
    return font;
}

} // namespace

TDlgDiverse::TDlgDiverse(QWidget* parent)
    : QDialog(parent), sheetGroup_(new QGroupBox(this)), viewGroup_(new QGroupBox(this)),
      mplabGroup_(new QGroupBox(this)), languageGroup_(new QGroupBox(this)), mplabHint_(new QLabel(this)),
      fontButton_(new QPushButton(this)), font_(EnvironmentFont())
{
    setObjectName("DlgDiverse");
    // Creates the check boxes in TOption order, names them CheckBox1 to CheckBox9 and checks each
    // one from its EnvSettings field through the member pointer.
    for (size_t i = 0; i < options_.size(); ++i) {
        options_[i] = new QCheckBox(this);
        options_[i]->setObjectName(QString("CheckBox%1").arg(i + 1));
        options_[i]->setChecked(EnvSettings.*optionEntries[i].Field);
    }
    auto* sheetLayout = new QVBoxLayout(sheetGroup_);
    // The sheet group lists its five options in this order, not in TOption order.
    for (TOption option : {opSignale, opRechteMaus, opVerbindungen, opWithoutShift, opSingleNumbering})
        sheetLayout->addWidget(options_[option]);
    auto* viewLayout = new QVBoxLayout(viewGroup_);
    for (TOption option : {opReDirectErrors, opAutoFenster})
        viewLayout->addWidget(options_[option]);
    viewLayout->addWidget(fontButton_);
    auto* mplabLayout = new QVBoxLayout(mplabGroup_);
    mplabLayout->addWidget(options_[opUseMplab8]);
    mplabLayout->addWidget(options_[opUseMplabX]);
    mplabLayout->addWidget(mplabHint_);

    auto* languageLayout = new QVBoxLayout(languageGroup_);
    for (size_t i = 0; i < languages_.size(); ++i) {
        languages_[i] = new QRadioButton(languageItems[i], languageGroup_);
        languageLayout->addWidget(languages_[i]);
        // Language numbers are one-based: radio button 0 stands for Language 1, so German is 1,
        // English 2 and Italian 3.
        const int language = static_cast<int>(i) + 1;
        // A preview: the dialog speaks the chosen language, Language stays until OK.
        connect(languages_[i], &QRadioButton::clicked, this, [this, language] { SetCaptions(language); });
    }
    // A Language outside 1 to 3 leaves every radio button unchecked, and ChosenLanguage then falls
    // back to Language.
    if (Language >= 1 && Language <= 3)
        languages_[static_cast<size_t>(Language - 1)]->setChecked(true);
    fontButton_->setObjectName("FontButton");
    connect(fontButton_, &QPushButton::clicked, this, &TDlgDiverse::ChooseFont);

    // buttons_ and helpButton_ must exist before the SetCaptions call that ends the constructor,
    // because SetCaptions dereferences both.
    buttons_ = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    helpButton_ = AddHelpButton(*buttons_);
    // OK goes to the accept override, which can keep the dialog open; Cancel closes the dialog
    // without touching any setting.
    connect(buttons_, &QDialogButtonBox::accepted, this, &TDlgDiverse::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(sheetGroup_, 0, 0);
    layout->addWidget(viewGroup_, 0, 1);
    layout->addWidget(mplabGroup_, 1, 0);
    layout->addWidget(languageGroup_, 1, 1);
    layout->addWidget(buttons_, 2, 0, 1, 2);
    SetCaptions(Language);
}

// Relabels every widget in the given language rather than the global Language, which is what lets
// a language click preview the language without committing it.
void TDlgDiverse::SetCaptions(int language)
{
    setWindowTitle(Text(windowCaption, language));
    for (size_t i = 0; i < options_.size(); ++i)
        options_[i]->setText(Text(optionEntries[i].Caption, language));
    options_[opSingleNumbering]->setToolTip(Text(numberingHint, language));
    sheetGroup_->setTitle(Text(sheetCaption, language));
    viewGroup_->setTitle(Text(viewCaption, language));
    mplabGroup_->setTitle(Text(mplabCaption, language));
    mplabHint_->setText(Text(mplabHint, language));
    fontButton_->setText(Text(fontCaption, language));
    languageGroup_->setTitle(Text(languageCaption, language));
    CaptionButtons(*buttons_, language);
    helpButton_->setText(Text(HelpButtonCaption, language));
}

// Returns the number of the first checked radio button, or the current Language when none is
// checked.
int TDlgDiverse::ChosenLanguage() const
{
    for (size_t i = 0; i < languages_.size(); ++i) {
        if (languages_[i]->isChecked())
            return static_cast<int>(i) + 1;
    }
    return Language;
}

void TDlgDiverse::TakeFont(const QFont& font)
{
    font_ = font;
    // QFont reports a point size of -1 when the size was set in pixels, so the pixel size is
    // converted instead. Either way a 24-point choice is stored as 20.
    const int points = font.pointSize() > 0 ? font.pointSize() : PixelsToPoints(font.pixelSize());
    font_.setPointSize(std::clamp(points, smallestFontSize, largestFontSize));
}

void TDlgDiverse::ChooseFont()
{
    bool chosen = false;
    // The font dialog starts at font_ and is titled in the previewed language; a cancelled dialog
    // leaves font_ as it was.
    const QFont font = QFontDialog::getFont(&chosen, font_, this, Text(fontCaption, ChosenLanguage()));
    if (chosen)
        TakeFont(font);
}

void TDlgDiverse::accept()
{
    // Snapshots of the settings and Language are taken before anything is written, so a failed
    // save can put both back.
    const TEnvironmentSettings previous = EnvSettings;
    const int previousLanguage = Language;
    Language = ChosenLanguage();
    for (size_t i = 0; i < options_.size(); ++i)
        EnvSettings.*optionEntries[i].Field = options_[i]->isChecked();
    EnvSettings.Font = font_.family().toStdString();
    // The height is stored as the negative of the pixel count for the chosen points.
    EnvSettings.FontHeight = -PointsToPixels(font_.pointSize());
    try {
        SaveEnvironmentSettings();
    } catch (const EInfFileError&) {
        // The options stay as they were when the file refuses them.
        EnvSettings = previous;
        Language = previousLanguage;
        // RefuseInput reports the refusal, and the early return keeps the dialog open with the
        // user's choices still shown.
        RefuseInput(7, "");
        return;
    }
    QDialog::accept();
}
