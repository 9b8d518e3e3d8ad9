/*
 * Edits the simulation colours, LCD font, extra character spacing and refresh rate on working
 * copies: four colour shapes, the FontName and FontHeight members, and three text fields. Cancel
 * therefore leaves the settings untouched. The default button resets only these copies. OK parses
 * the fields, copies everything into EnvSettings and ColorSettings, saves the settings file and
 * closes even when the save fails.
 */
#include "app/dialogs/DFarbens.h"

#include "app/DialogSupport.h"
#include "app/dialogs/ColorShape.h"
#include "model/DFehler.h"
#include "model/InfFiles.h"
#include "model/Settings.h"
#include "model/SettingsFile.h"
#include "model/Utils.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialog's default button: the values a fresh settings file starts
// with, apart from the font that every system has.
constexpr TColor DefaultHigh = 0x0000FF;
constexpr TColor DefaultLow = 0xFF972F;
constexpr TColor DefaultLCDBack = 0xFF0000;
constexpr TColor DefaultLCDText = 0xFFFFFF;
constexpr const char* DefaultFontName = "Courier New";
// Negative like the stored heights; ShowFont displays it as 12.
constexpr int DefaultFontHeight = -12;

} // namespace

int CharacterOffsetFromText(const QString& text, int notANumber)
{
    // With fallback 1: "abc" gives 1, "-3" gives 0 and "4" gives 4.
    const int value = StrToIntDef(text.toStdString(), notANumber);
    return std::max(value, 0);
}

TDlgSimFarbenEinstellen::TDlgSimFarbenEinstellen(QWidget* parent)
    : QDialog(parent), FontName(EnvSettings.LCDFontName), FontHeight(EnvSettings.LCDFontHeight)
{
    setObjectName("DlgSimFarbenEinstellen");
    setWindowTitle(Text({"Simulation...", "Simulation...", "Simulazione..."}));
    auto* layout = new QVBoxLayout(this);
    HighShape = new TColorShape(Text({"High-Pegel", "High-level", "Livello alto"}), ColorSettings.ColorHigh, this);
    LowShape = new TColorShape(Text({"Low-Pegel", "Low-level", "Livello basso"}), ColorSettings.ColorLow, this);
    LCDBackShape = new TColorShape(Text({"Hintergrund", "Background", "Background"}), ColorSettings.LCDBackColor, this);
    LCDTextShape = new TColorShape(Text({"Zeichenfarbe", "Font colour", "Colore font"}), ColorSettings.LCDTextColor, this);
    for (TColorShape* shape : {HighShape, LowShape, LCDBackShape, LCDTextShape})
        layout->addWidget(shape);

    auto* fontRow = new QHBoxLayout;
    FontButton = new QPushButton(Text({"Zeichensatz", "Font", "Font"}), this);
    FontLabel = new QLabel(this);
    connect(FontButton, &QPushButton::clicked, this, &TDlgSimFarbenEinstellen::ChooseFont);
    fontRow->addWidget(FontButton);
    fontRow->addWidget(FontLabel, 1);
    layout->addLayout(fontRow);
    ShowFont();

    auto* form = new QFormLayout;
    RateEdit = new QLineEdit(QString::number(EnvSettings.SimRate), this);
    XOffsetEdit = new QLineEdit(QString::number(EnvSettings.LCDXOffset), this);
    YOffsetEdit = new QLineEdit(QString::number(EnvSettings.LCDYOffset), this);
    form->addRow(Text({"Aktualisierung (10-65000)", "Refresh (10-65000)", "Refresh simulazione (10-65000)"}), RateEdit);
    form->addRow(Text({"Zusätzliche Zeichenbreite (Pixel)", "Additional char-width", "Larghezza supplementare (pixel)"}),
                 XOffsetEdit);
    form->addRow(Text({"Zusätzliche Zeichenhöhe (Pixel)", "Additional char-height", "Altezza supplementare (pixel)"}),
                 YOffsetEdit);
    layout->addLayout(form);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddHelpButton(*buttons);
    DefaultButton = buttons->addButton(Text({"&Standard", "&Default", "&Standard"}), QDialogButtonBox::ResetRole);
    connect(DefaultButton, &QPushButton::clicked, this, &TDlgSimFarbenEinstellen::SetDefaults);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TDlgSimFarbenEinstellen::ShowFont()
{
    // The sign is dropped for display: "Courier New" at -12 shows as "Courier New, 12".
    FontLabel->setText(QString("%1, %2").arg(QString::fromStdString(FontName)).arg(std::abs(FontHeight)));
}

// A cancelled font dialog keeps the previous name and height.
void TDlgSimFarbenEinstellen::ChooseFont()
{
    QFont current(QString::fromStdString(FontName));
    // The stored height is negative, so its absolute value becomes the pixel size, at least 1
    // because setPixelSize needs a positive size.
    current.setPixelSize(std::max(std::abs(FontHeight), 1));
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, current, this);
    if (!ok)
        return;
    FontName = chosen.family().toStdString();
    // A font given in points is converted at 96 pixels per inch: 9 points gives 9 * 96 / 72 = 12
    // pixels.
    const int pixels = chosen.pixelSize() > 0 ? chosen.pixelSize() : chosen.pointSize() * 96 / 72;
    // Stored negative and at least 1 pixel high, like the values read from the settings.
    FontHeight = -std::max(pixels, 1);
    ShowFont();
}

void TDlgSimFarbenEinstellen::SetDefaults()
{
    HighShape->SetColor(DefaultHigh);
    LowShape->SetColor(DefaultLow);
    LCDBackShape->SetColor(DefaultLCDBack);
    LCDTextShape->SetColor(DefaultLCDText);
    FontName = DefaultFontName;
    FontHeight = DefaultFontHeight;
    ShowFont();
    // The default refresh time is the lowest allowed rate, MinSimRate.
    RateEdit->setText(QString::number(MinSimRate));
    XOffsetEdit->setText("0");
    YOffsetEdit->setText("0");
}

void TDlgSimFarbenEinstellen::accept()
{
    // SimRateFromText turns the trimmed field into the stored refresh time.
    EnvSettings.SimRate = SimRateFromText(RateEdit->text().trimmed().toStdString());
    ColorSettings.ColorHigh = HighShape->Color();
    ColorSettings.ColorLow = LowShape->Color();
    ColorSettings.LCDBackColor = LCDBackShape->Color();
    ColorSettings.LCDTextColor = LCDTextShape->Color();
    EnvSettings.LCDFontName = FontName;
    EnvSettings.LCDFontHeight = FontHeight;
    // The fallbacks differ: text that is not a number gives an extra width of 1 and an extra
    // height of 2.
    EnvSettings.LCDXOffset = CharacterOffsetFromText(XOffsetEdit->text(), 1);
    EnvSettings.LCDYOffset = CharacterOffsetFromText(YOffsetEdit->text(), 2);
    try {
        SaveColorSettings();
    } catch (const EInfFileError&) {
        // A failed save only shows hint 7 with the settings file's name; the changed settings stay
        // in memory and the dialog still closes.
        ShowError(7, mkHint, GetProgramIniName());
    }
    QDialog::accept();
}
