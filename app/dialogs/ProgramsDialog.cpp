/*
 * Edits the paths of the assembler, linker and IDE that ToolSettings holds. The constructor fills
 * three line fields from those settings and gives each one a browse button. Choosing a file with
 * the assembler's button also rewrites the linker field to the gplink in the same folder. OK trims
 * the three texts into ToolSettings and saves them with SaveToolSettings; if that throws, the
 * earlier settings come back and the dialog stays open.
 */
#include "app/dialogs/ProgramsDialog.h"

#include "app/DialogSupport.h"
#include "app/dialogs/ToolsDialog.h"
#include "app/platform/FileDialogs.h"
#include "model/InfFiles.h"
#include "model/Settings.h"
#include "model/SettingsFile.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr TCaption windowCaption{"Externe-Programme", "External programs", "Programmi ausiliari"};
constexpr TCaption assemblerCaption{"Microchip-Assembler", "Microchip-Assembler", "Microchip-Assembler"};
constexpr TCaption linkerCaption{"Linker", "Linker", "Linker"};
constexpr TCaption ideCaption{"IDE (optional)", "IDE (optional)", "IDE (opzionale)"};
constexpr TCaption browseCaption{"Suchen...", "Search...", "Cerca...."};

} // namespace

QString LinkerBesideAssembler(const QString& assembler)
{
    // The folder part of the assembler path is joined with "gplink", so "/opt/gputils/bin/gpasm"
    // gives "/opt/gputils/bin/gplink".
    return QDir(QFileInfo(assembler).path()).filePath("gplink");
}

TDlgProgs::TDlgProgs(QWidget* parent)
    : QDialog(parent), assembler_(new QLineEdit(QString::fromStdString(ToolSettings.AssemblerPath), this)),
      linker_(new QLineEdit(QString::fromStdString(ToolSettings.LinkerPath), this)),
      ide_(new QLineEdit(QString::fromStdString(ToolSettings.IdePath), this))
{
    setObjectName("DlgProgs");
    setWindowTitle(Text(windowCaption));
    auto* layout = new QGridLayout(this);
    int row = 0;
    // Each caption takes two grid rows: the label across both columns, then the field with its
    // browse button beside it. After three passes row is 6, where the button row goes.
    for (auto [caption, field] : {std::pair{assemblerCaption, assembler_}, std::pair{linkerCaption, linker_},
             std::pair{ideCaption, ide_}}) {
        auto* browse = new QPushButton(Text(browseCaption), this);
        // The lambda captures the field, so one Browse method serves all three buttons.
        connect(browse, &QPushButton::clicked, this, [this, field] { Browse(field); });
        layout->addWidget(new QLabel(Text(caption), this), row, 0, 1, 2);
        layout->addWidget(field, row + 1, 0);
        layout->addWidget(browse, row + 1, 1);
        row += 2;
    }
    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddHelpButton(*buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TDlgProgs::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, row, 0, 1, 2);
    setMinimumWidth(420);
}

void TDlgProgs::TakeAssembler(const QString& assembler)
{
    assembler_->setText(assembler);
    linker_->setText(LinkerBesideAssembler(assembler));
}

void TDlgProgs::Browse(QLineEdit* field)
{
    const QString chosen = ChooseExistingFile(this, field->text(), ProgramFileFilter());
    // An empty result means the chooser was closed without a file, and the field keeps its text.
    if (chosen.isEmpty())
        return;
    // Only a choice for the assembler moves the linker along. A linker picked by hand afterwards
    // stays until the next assembler choice.
    if (field == assembler_)
        TakeAssembler(chosen);
    else
        field->setText(chosen);
}

void TDlgProgs::accept()
{
    // The earlier settings are copied so that a failed save can put ToolSettings back as it was
    // before OK.
    const TToolSettings previous = ToolSettings;
    ToolSettings.AssemblerPath = assembler_->text().trimmed().toStdString();
    ToolSettings.LinkerPath = linker_->text().trimmed().toStdString();
    ToolSettings.IdePath = ide_->text().trimmed().toStdString();
    try {
        SaveToolSettings();
    } catch (const EInfFileError&) {
        ToolSettings = previous;
        // The refusal shows message 7, and returning before QDialog::accept keeps the dialog open
        // with the typed paths.
        RefuseInput(7, "");
        return;
    }
    QDialog::accept();
}
