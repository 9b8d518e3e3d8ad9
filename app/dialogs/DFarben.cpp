/*
 * Describes each sheet colour in a table row: a caption, the ColorSettings field reached through a
 * member pointer, and three preset values. The dialog builds one colour shape per row in table
 * order, so shape i always belongs to row i. Preset buttons change only the shapes and the 3D box.
 * OK copies the shapes into ColorSettings, saves the settings file, reports a failed save and
 * redraws the sheet windows.
 */
#include "app/dialogs/DFarben.h"

#include "app/DialogSupport.h"
#include "app/dialogs/ColorShape.h"
#include "app/sheet/SheetWindows.h"
#include "model/DFehler.h"
#include "model/InfFiles.h"
#include "model/Settings.h"
#include "model/SettingsFile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct TSheetColor {
    TCaption Caption;
    // A member pointer lets one loop read and write any of the colour fields.
    TColor TColorSettings::*Field;
    // Indexed by TPreset, the same index the preset buttons pass to ApplyPreset.
    TColor Presets[3]; // "&Standard", "Standard 3D", "Black && White"
};

// Values use the byte order that TColorShape builds, with red in the low byte.
const TSheetColor sheetColors[] = {
    {{"Fenster-Hintergrund", "Window background", "Sfondo finestra"}, &TColorSettings::BackColor,
     {0x000000, 0x281000, 0xFFFFFF}},
    {{"Gitter", "Grid", "Griglia"}, &TColorSettings::GridColor, {0x808080, 0x808080, 0x808080}},
    {{"Bit-Verbindungen", "Bit-connections", "Bit-Connessioni"}, &TColorSettings::LineBitColor,
     {0x00FFFF, 0x00FFFF, 0x000000}},
    {{"Objekt-Rand", "Object-border", "Blocco funzioni - Bordo"}, &TColorSettings::ObjectBorderColor,
     {0xFFFFFF, 0xFFFFFF, 0x000000}},
    {{"Objekt-Selektiert", "Object-selected", "Blocco funzioni - Selezione"},
     &TColorSettings::ObjectSelectedBorderColor, {0x0000FF, 0x0000FF, 0x0000FF}},
    {{"Objekt-Name", "Object-name", "Blocco-funzioni Nome"}, &TColorSettings::ObjectIdentifierColor,
     {0x0000FF, 0xFFFFFF, 0x0000FF}},
    {{"Objekt-Anschluß", "Object-pin", "Blocco-funzioni - Pin"}, &TColorSettings::ObjectAnschlussColor,
     {0xFFAD5B, 0xC0C0C0, 0x004EF0}},
    {{"Objekt-Anschluß-Text", "Objekt-pin-text", "Blocco-funzioni - Pin Testo"},
     &TColorSettings::ObjectAnschlussTextColor, {0x00FF00, 0xC0C0C0, 0x808080}},
    {{"Objekt-Text", "Objet-text", "Blocco-funzioni - Testo"}, &TColorSettings::ObjectInnerTextColor,
     {0xFFFF00, 0xFFFF00, 0xFF0000}},
    {{"Objekt-Hintergrund", "Object-background", "Object-background"}, &TColorSettings::ObjectBackColor,
     {0x000000, 0x000000, 0xFFFFFF}},
    {{"Objekt-Hintergrund 3D", "Object-background 3D", "Object-background 3D"}, &TColorSettings::ObjectBackColor3D,
     {0xD5FFFF, 0xFFFFFF, 0xFFFFFF}},
    {{"Objekt-Info", "Object-info", "Object-Info"}, &TColorSettings::ObjectDesignColor, {0x0000FF, 0x800080, 0x800080}},
    {{"Byte-Verbindungen", "Byte-connections", "Byte-Connessioni"}, &TColorSettings::LineByteColor,
     {0xC0C0C0, 0xFF8000, 0xC0C0C0}},
};

} // namespace

TDlgFarbenEinstellen::TDlgFarbenEinstellen(QWidget* parent) : QDialog(parent)
{
    setObjectName("DlgFarbenEinstellen");
    setWindowTitle(Text({"Farben ändern", "Change colors", "Modifica colori"}));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    for (const TSheetColor& color : sheetColors) {
        auto* shape = new TColorShape(Text(color.Caption), ColorSettings.*color.Field, this);
        Shapes.push_back(shape);
        // Two columns: the sixth colour (row 5) lands at grid row 2, column 1.
        grid->addWidget(shape, row / 2, row % 2);
        ++row;
    }
    layout->addLayout(grid);
    Style3DBox = new QCheckBox(Text({"3D Darstellung", "3D view", "Visulazzia 3D"}), this);
    Style3DBox->setChecked(EnvSettings.Style3D);
    layout->addWidget(Style3DBox);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddHelpButton(*buttons);
    const QString presetTexts[] = {Text({"&Standard", "&Default", "&Standard"}),
                                   Text({"Standard 3D", "Default 3D", "Standard 3D"}), "Black && White"};
    for (int preset = 0; preset < 3; ++preset) {
        // The reset role keeps the preset buttons inside the dialog's button box without accepting
        // or rejecting the dialog.
        PresetButtons[preset] = buttons->addButton(presetTexts[preset], QDialogButtonBox::ResetRole);
        // preset is captured by value, so each button keeps its own index.
        connect(PresetButtons[preset], &QPushButton::clicked, this, [this, preset] { ApplyPreset(preset); });
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TDlgFarbenEinstellen::ApplyPreset(int preset)
{
    // Only the Standard 3D preset ticks the 3D box; the other two clear it.
    Style3DBox->setChecked(preset == psStandard3D);
    for (size_t i = 0; i < Shapes.size(); ++i)
        Shapes[i]->SetColor(sheetColors[i].Presets[preset]);
}

void TDlgFarbenEinstellen::accept()
{
    EnvSettings.Style3D = Style3DBox->isChecked();
    for (size_t i = 0; i < Shapes.size(); ++i)
        ColorSettings.*sheetColors[i].Field = Shapes[i]->Color();
    try {
        SaveColorSettings();
    } catch (const EInfFileError&) {
        // A failed save only shows hint 7 with the settings file's name; the settings in memory
        // stay changed, and the dialog still redraws and closes.
        ShowError(7, mkHint, GetProgramIniName());
    }
    // Redraws every sheet so the new colours and 3D look show at once.
    RepaintSheetWindows();
    QDialog::accept();
}
