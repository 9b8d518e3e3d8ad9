/*
 * Manages the tool list in ToolSettings.Tools and the editor for a single entry. TDlgTools lists
 * the tool titles; Add, Edit and Delete change ToolSettings.Tools directly and rebuild the list
 * through Fill, and OK saves with SaveToolSettings. Each entry is edited in a TDlgTools2, which
 * starts from the given values and hands its texts back through Tool() only when accepted.
 * Browsing for a program there also fills the title, and for one program the parameters too, from
 * the file name. The constructor sets editor_ to EditToolInDialog.
 */
#include "app/dialogs/ToolsDialog.h"

#include "app/DialogSupport.h"
#include "app/platform/FileDialogs.h"
#include "model/InfFiles.h"
#include "model/SettingsFile.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr TCaption toolsCaption{"Tools", "Tools", "Strumenti"};
constexpr TCaption listCaption{"&Tools (max.10)", "&Tools (max.10)", "&Strumenti (max.10)"};
constexpr TCaption addCaption{"Hin&zufügen", "&Add", "&Aggiungi"};
constexpr TCaption deleteCaption{"&Löschen", "&Delete", "&Cancella"};
constexpr TCaption editCaption{"&Bearbeiten", "&Edit", "&Modifica"};
constexpr TCaption toolCaption{"Tools Eigenschaften", "Tools properties", "Propriet"};
constexpr TCaption titleCaption{"Titel", "Title", "Nomina"};
constexpr TCaption programCaption{"Programm", "Program", "Percorso"};
constexpr TCaption paramsCaption{"Parameter", "Parameters", "Parametro"};
constexpr TCaption browseCaption{"&Suchen...", "&Search...", "&Cerca..."};
// Programs here have no ".exe": the filter offers every file.
constexpr TCaption programFilter{"Programme (*)", "Programs (*)", "Programmi (*)"};

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The editor runs modally. On Cancel, tool keeps its values and false is returned. On OK, tool is
// overwritten with the dialog's three texts.
bool EditToolInDialog(TToolEntry& tool, QWidget* parent)
{
    TDlgTools2 dialog(tool, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    tool = dialog.Tool();
    return true;
}

} // namespace

TToolGuess GuessToolFromProgram(const QString& program)
{
    // completeBaseName drops the folder and only the last suffix, so "/usr/bin/MPLAB.sh" gives
    // "MPLAB". That is lowered to "mplab" and its first letter raised to give "Mplab", which hits
    // the special case below.
    const QString name = QFileInfo(program).completeBaseName().toLower();
    TToolGuess guess{name.left(1).toUpper() + name.mid(1), QString()};
    // Only this name gets parameters. For any other program Params stays empty, and TakeProgram
    // then keeps the parameters already in the field.
    if (guess.Title == "Mplab")
        guess = {"&Mplab", "$MCW /nosplash"};
    return guess;
}

QString ProgramFileFilter() { return Text(programFilter); }

TDlgTools2::TDlgTools2(const TToolEntry& tool, QWidget* parent)
    : QDialog(parent), title_(new QLineEdit(FromUtf8(tool.Title), this)),
      program_(new QLineEdit(FromUtf8(tool.Program), this)), params_(new QLineEdit(FromUtf8(tool.Params), this))
{
    setObjectName("DlgTools2");
    setWindowTitle(Text(toolCaption));
    auto* browse = new QPushButton(Text(browseCaption), this);
    browse->setObjectName("Browse");
    connect(browse, &QPushButton::clicked, this, &TDlgTools2::Browse);
    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddHelpButton(*buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(Text(titleCaption), this), 0, 0);
    layout->addWidget(title_, 0, 1, 1, 2);
    layout->addWidget(new QLabel(Text(programCaption), this), 1, 0);
    layout->addWidget(program_, 1, 1);
    layout->addWidget(browse, 1, 2);
    layout->addWidget(new QLabel(Text(paramsCaption), this), 2, 0);
    layout->addWidget(params_, 2, 1, 1, 2);
    layout->addWidget(buttons, 3, 0, 1, 3);
}

TToolEntry TDlgTools2::Tool() const
{
    // The three texts are taken exactly as typed, without trimming.
    return {title_->text().toStdString(), program_->text().toStdString(), params_->text().toStdString()};
}

void TDlgTools2::TakeProgram(const QString& program)
{
    program_->setText(program);
    const TToolGuess guess = GuessToolFromProgram(program);
    // A new program choice always overwrites the title, even one typed by hand.
    title_->setText(guess.Title);
    if (!guess.Params.isEmpty())
        params_->setText(guess.Params);
}

void TDlgTools2::Browse()
{
    const QString program = ChooseExistingFile(this, program_->text(), ProgramFileFilter());
    if (!program.isEmpty())
        TakeProgram(program);
}

TDlgTools::TDlgTools(QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)), add_(new QPushButton(Text(addCaption), this)),
      delete_(new QPushButton(Text(deleteCaption), this)), edit_(new QPushButton(Text(editCaption), this)),
      editor_(EditToolInDialog)
{
    setObjectName("DlgTools");
    setWindowTitle(Text(toolsCaption));
    auto* label = new QLabel(Text(listCaption), this);
    label->setBuddy(list_);
    auto* buttons = ButtonRow(QDialogButtonBox::Ok, this);
    AddHelpButton(*buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TDlgTools::accept);
    connect(add_, &QPushButton::clicked, this, &TDlgTools::Add);
    connect(delete_, &QPushButton::clicked, this, &TDlgTools::Delete);
    connect(edit_, &QPushButton::clicked, this, &TDlgTools::Edit);
    // Clicking a row enables Delete and Edit; the next Fill(-1) disables them again.
    connect(list_, &QListWidget::itemClicked, this, [this] {
        delete_->setEnabled(true);
        edit_->setEnabled(true);
    });
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(list_, 1, 0, 4, 1);
    layout->addWidget(add_, 1, 1);
    layout->addWidget(delete_, 2, 1);
    layout->addWidget(edit_, 3, 1);
    layout->addWidget(buttons, 5, 0, 1, 2);
    // With no row selected at the start, Delete and Edit start disabled.
    Fill(-1);
}

void TDlgTools::Fill(int selectedRow)
{
    // The list is rebuilt from ToolSettings.Tools each time, so row numbers match vector indices,
    // which Delete and Edit rely on.
    list_->clear();
    for (const TToolEntry& tool : ToolSettings.Tools)
        list_->addItem(FromUtf8(tool.Title));
    list_->setCurrentRow(selectedRow);
    // Add is disabled at MaxTools entries. Add itself does not count the entries and relies on
    // this button state.
    add_->setEnabled(ToolSettings.Tools.size() < static_cast<size_t>(MaxTools));
    delete_->setEnabled(selectedRow >= 0);
    edit_->setEnabled(selectedRow >= 0);
}

void TDlgTools::Add()
{
    TToolEntry tool;
    // A new tool whose title or program is empty is dropped without a message.
    if (!editor_(tool, this) || tool.Title.empty() || tool.Program.empty())
        return;
    ToolSettings.Tools.push_back(tool);
    Fill(-1);
}

// Delete and Edit act on the selected row itself, so tools with equal
// titles stay apart.
void TDlgTools::Delete()
{
    const int row = list_->currentRow();
    // currentRow is -1 when nothing is selected. The upper bound guards against a list that is out
    // of step with the vector.
    if (row < 0 || row >= static_cast<int>(ToolSettings.Tools.size()))
        return;
    ToolSettings.Tools.erase(ToolSettings.Tools.begin() + row);
    Fill(-1);
}

void TDlgTools::Edit()
{
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(ToolSettings.Tools.size()))
        return;
    // The editor works on a copy, so Cancel leaves the entry as it was. Fill(row) keeps the same
    // row selected afterwards.
    TToolEntry tool = ToolSettings.Tools[static_cast<size_t>(row)];
    if (editor_(tool, this))
        ToolSettings.Tools[static_cast<size_t>(row)] = tool;
    Fill(row);
}

void TDlgTools::accept()
{
    // Add, Delete and Edit have already changed ToolSettings.Tools in memory. A failed save leaves
    // those changes in place, shows message 7 and keeps the dialog open, whose only button is OK.
    try {
        SaveToolSettings();
    } catch (const EInfFileError&) {
        RefuseInput(7, "");
        return;
    }
    QDialog::accept();
}
