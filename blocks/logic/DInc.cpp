/*
 * Edits an include block's file entry, length and insertion phase. Select fills the file field
 * from a file chooser and leaves the dialog open. Edit opens the editor window on the file, then
 * stores the fields and closes the dialog as accepted. OK only stores the fields. Both closing
 * paths run FieldsFitFile first and then StoreFields, so they save the same three values.
 */
#include "blocks/logic/DInc.h"

#include "app/ChildWindows.h"
#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "app/output/IncludeEditor.h"
#include "app/platform/FileDialogs.h"
#include "blocks/logic/DChoice.h"
#include "blocks/logic/OINC.h"
#include "model/ProjectHeaders.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int FileNameLimit = 255;
constexpr int LengthDigits = 4;

// The folder part of ProjectFileName, which is empty when it has none; EditFile checks for that
// case.
std::string ProjectFolder() { return fs::path(ProjectFileName).parent_path().string(); }

} // namespace

TDlgInc::TDlgInc(TOINC& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setObjectName("DlgInc");
    setWindowTitle("Include Info");
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(Text({"Dateiname", "Filename", "Nome del file"})));
    auto* fileRow = new QHBoxLayout;
    Edit1 = new QLineEdit(QString::fromStdString(block.FileName));
    Edit1->setMaxLength(FileNameLimit);
    fileRow->addWidget(Edit1);
    auto* select = new QPushButton(Text({"Auswählen...", "Select...", "Selezionare..."}));
    select->setObjectName("SelectButton");
    fileRow->addWidget(select);
    auto* edit = new QPushButton(Text({"Bearbeiten ...", "Edit ...", "Modifica..."}));
    edit->setObjectName("EditButton");
    fileRow->addWidget(edit);
    layout->addLayout(fileRow);

    layout->addWidget(new QLabel(Text({"Länge (setzt Tovira)", "Length (set by Tovira)", "Length (set by Tovira)"})));
    Edit2 = new QLineEdit(QString::number(block.Length));
    Edit2->setMaxLength(LengthDigits);
    layout->addWidget(Edit2);

    RadioGroup1 = AddChoiceGroup(*this, *layout, {"Wo einbinden ?", "Include where?", "Specifica posizione..."},
        {{"Beginn Initialisierung", "Start initialization", "Start Inizializzazione"},
         {"Ende Initialisierung", "End of initialization", "Fine Inizializzazione"},
         {"Interrupt Routine", "Interrupt routine", "Interrupt Routine"},
         {"Hauptprogramm (Anfang)", "Mainprogram (beginnig)", "Mainprogram (beginnig)"},
         {"Unterprogramm", "Subroutine", "Subroutine"},
         {"Nur Definitionen (kein Code)", "Only definitions (no code)", "Solo le definizioni (senza codice)"},
         {"Hauptprogramm (verschiebbar)", "Mainprogram (moveable)", "Mainprogram (moveable)"}},
        block.Phase);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(select, &QPushButton::clicked, this, [this] { SelectFile(); });
    connect(edit, &QPushButton::clicked, this, [this] { EditFile(); });
}

void TDlgInc::SelectFile()
{
    const std::string current = Edit1->text().toStdString();
    // A field with a folder part keeps that folder, while a bare name such as "x.inc" starts in
    // the project folder.
    const std::string folder = fs::path(current).has_parent_path() ? fs::path(current).parent_path().string()
                                                                    : ProjectFolder();
    const QString include = "Include(*.inc)";
    // Preselects the include filter, even though the list offers all files first.
    QString chosenFilter = include;
    const QString filter = Text({"Alle Dateien(*.*)", "All files(*.*)", "All files(*.*)"}) + ";;" + include;
    // The chooser opens at the folder joined with the field's file name, e.g. "proj/x.inc".
    const QString start = QString::fromStdString((fs::path(folder) / fs::path(current).filename()).string());
    const QString chosen = ChooseExistingFile(this, start, filter, &chosenFilter);
    // An empty result, as on cancel, leaves the field as it was. Otherwise the chosen path is
    // rewritten into the block's entry form by FileEntryFor.
    if (!chosen.isEmpty())
        Edit1->setText(QString::fromStdString(TOINC::FileEntryFor(chosen.toStdString())));
}

void TDlgInc::EditFile()
{
    if (!FieldsFitFile(*this))
        return;
    // Changes the process's working directory to the project folder, so relative paths resolve
    // there from now on. The change stays in effect after the dialog closes.
    if (!ProjectFolder().empty())
        QDir::setCurrent(QString::fromStdString(ProjectFolder()));
    TEditorWindow* editor = OpenEditorWindow();
    BringToFront(editor);
    // The editor's content is replaced only when StoreChanged returns true. It is then made
    // writable and marked unmodified, so it starts with no pending changes.
    if (editor->StoreChanged()) {
        const std::string path = TOINC::PathOf(Edit1->text().toStdString());
        std::error_code error;
        // The error_code overload does not throw; any error counts as "not a regular file" and
        // leads to New.
        if (fs::is_regular_file(path, error))
            editor->LoadFile(path);
        else
            editor->New();
        editor->SetReadOnly(false);
        editor->RichEdit()->document()->setModified(false);
    }
    // The fields are stored, and the dialog closes as accepted, even when StoreChanged returned
    // false.
    StoreFields();
    QDialog::accept();
}

void TDlgInc::StoreFields()
{
    block_.FileName = Edit1->text().toStdString();
    bool number = false;
    const int length = Edit2->text().trimmed().toInt(&number);
    // A non-number, zero or negative value stores 0; e.g. "12" stores 12, while "abc" and "-3"
    // store 0. With at most four digits, the value fits uint16_t.
    block_.Length = number && length > 0 ? static_cast<uint16_t>(length) : 0;
    // The phase is the checked id in the constructor's list order.
    block_.Phase = static_cast<uint8_t>(RadioGroup1->checkedId());
}

void TDlgInc::accept()
{
    if (!FieldsFitFile(*this))
        return;
    StoreFields();
    QDialog::accept();
}

bool EditInc(TOBauteil& element, QWidget* owner)
{
    TDlgInc dialog(static_cast<TOINC&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
