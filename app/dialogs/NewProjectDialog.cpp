/*
 * Asks for the name and base folder of a new project and derives the project file path from them.
 * Every edit of either field runs Update, which recomputes the name limit, the length display, the
 * path and whether a file already lies there. accept checks the result and hands the path over in
 * ProjectFileName. The free functions hold the path rules, so they can be used without the dialog.
 */
#include "app/dialogs/NewProjectDialog.h"

#include "app/DialogSupport.h"
#include "app/platform/LanguageFileModel.h"
#include "model/DFehler.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

namespace {

constexpr TCaption windowCaption{"Neues Projekt", "New project", "Nuovo progetto"};
constexpr TCaption nameCaption{"Projekt Name", "Name of the project", "Nome progetto"};
constexpr TCaption pathCaption{"Kompletter Pfad und Dateiname für das neue Projekt",
                               "Complete path and filename for the new project", "Filename nuovo progetto"};
constexpr TCaption baseCaption{"Basisverzeichnis für neue Projekte", "Base-folder for new projects",
                               "Nominare cartella nuovo progetto"};
constexpr TCaption existsWarning{"Achtung: Projekt existiert schon !", "Attention: Project already existis !",
                                 "Attenzione: progetto gia' esistente"};
constexpr int nameLeavesBaseMessage = 350;
// The full path of a project stays within this many characters.
constexpr int pathBudget = 190;

std::string WithTrailingSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

} // namespace

int NewProjectNameMaximum(const std::string& baseFolder)
{
    // The name appears twice in the path, as folder and as file name, so the name may use half of
    // what the base folder leaves of the budget. A 40-character base gives (190 - 40) / 2 = 75; a
    // 195-character base gives -2, held at 0.
    return std::max(0, (pathBudget - static_cast<int>(baseFolder.size())) / 2);
}

bool ProjectNameStaysInBase(const std::string& name)
{
    // Any separator or any ".." anywhere in the name refuses it, so "a..b" is refused as well as
    // "../x".
    return name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

// Example: base "C:/Proj" and name "Lamp" give "C:/Proj/Lamp/Lamp.pic"; an empty base gives the
// relative "Lamp/Lamp.pic".
std::string NewProjectPath(const std::string& baseFolder, const std::string& name)
{
    if (name.empty())
        return {};
    // A typed base folder often lacks the separator the chooser adds.
    return WithTrailingSeparator(baseFolder) + name + "/" + name + ".pic";
}

TDlgNeu::TDlgNeu(QWidget* parent)
    : QDialog(parent), baseFolder_(new QLineEdit(this)), name_(new QLineEdit(this)), length_(new QLabel(this)),
      path_(new QLabel(this)), warning_(new QLabel(this)), nameLabel_(new QLabel(this)),
      pathLabel_(new QLabel(this)), baseLabel_(new QLabel(this))
{
    setObjectName("DlgNeu");
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("ChooseBaseFolder");
    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(baseLabel_, 0, 0, 1, 2);
    layout->addWidget(baseFolder_, 1, 0);
    layout->addWidget(browse, 1, 1);
    layout->addWidget(nameLabel_, 2, 0);
    layout->addWidget(length_, 2, 1);
    layout->addWidget(name_, 3, 0, 1, 2);
    layout->addWidget(pathLabel_, 4, 0, 1, 2);
    layout->addWidget(path_, 5, 0, 1, 2);
    layout->addWidget(warning_, 6, 0, 1, 2);
    layout->addWidget(buttons, 7, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &TDlgNeu::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &TDlgNeu::ChooseBaseFolder);
    connect(baseFolder_, &QLineEdit::textChanged, this, &TDlgNeu::Update);
    connect(name_, &QLineEdit::textChanged, this, &TDlgNeu::Update);
    SetCaptions();
    baseFolder_->setText(QString::fromStdString(EnvSettings.BasePath));
    // Each setText fires Update through textChanged. The explicit call covers a base folder text
    // that did not change and so fired nothing.
    name_->setText("Noname");
    Update();
}

void TDlgNeu::SetCaptions()
{
    setWindowTitle(Text(windowCaption));
    nameLabel_->setText(Text(nameCaption));
    pathLabel_->setText(Text(pathCaption));
    baseLabel_->setText(Text(baseCaption));
}

void TDlgNeu::Update()
{
    const std::string base = baseFolder_->text().toStdString();
    const int maximum = NewProjectNameMaximum(base);
    // The limit is at least 1, so a base folder with no room left still allows typing; QLineEdit
    // cuts a name already in the field down to a shorter limit.
    name_->setMaxLength(std::max(1, maximum));
    length_->setText(QString("%1 (max: %2)").arg(name_->text().size()).arg(maximum));
    const std::string path = NewProjectPath(base, name_->text().toStdString());
    path_->setText(QString::fromStdString(path));
    std::error_code error;
    // The error_code overload turns an unreadable path into false instead of an exception, so such
    // a path is shown as free.
    const bool exists = !path.empty() && std::filesystem::exists(path, error);
    path_->setStyleSheet(exists ? "color: red" : "color: black");
    warning_->setText(exists ? Text(existsWarning) : QString());
}

void TDlgNeu::ChooseBaseFolder()
{
    QFileDialog chooser(this, QString(), baseFolder_->text());
    chooser.setObjectName("BaseFolderDialog");
    ShowFileDetailsInLanguage(chooser);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const QString folder = chooser.selectedFiles().first();
    // The chosen folder is written to EnvSettings.BasePath at once, with a separator added, before
    // the dialog is confirmed or cancelled.
    EnvSettings.BasePath = WithTrailingSeparator(folder.toStdString());
    baseFolder_->setText(QString::fromStdString(EnvSettings.BasePath));
}

void TDlgNeu::accept()
{
    // The path is empty only for an empty name, as NewProjectPath shows.
    if (path_->text().isEmpty()) {
        RefuseInput(14, "");
        return;
    }
    if (!ProjectNameStaysInBase(name_->text().toStdString())) {
        RefuseInput(nameLeavesBaseMessage, "");
        return;
    }
    // The project file name is taken from the shown path, which Update keeps in step with both
    // fields.
    ProjectFileName = path_->text().toStdString();
    QDialog::accept();
}
