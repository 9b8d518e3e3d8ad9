/*
 * Builds the external object's dialog: a name field, a Load button that opens a file chooser, and
 * a read-only fixed-width box showing the content's information lines. ChooseFile picks a path and
 * hands it to LoadFile, which reads the file into a pending copy held by the dialog. accept moves
 * that copy and its path into the block, but only after FieldsFitFile passes. Cancelling drops any
 * loaded content, while the remembered folder in EnvSettings has already changed at load time.
 */
#include "blocks/periph/DExtObj.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "app/platform/FileDialogs.h"
#include "blocks/logic/DChoice.h"
#include "blocks/periph/OExtObj.h"
#include "model/DFehler.h"
#include "model/PicDevice.h"
#include "model/Settings.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDlgExtObj::TDlgExtObj(TOExtObj& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"Externes Objekt", "External object", "Oggetto esterno"}));
    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(Text({"Name", "Name", "Nome"})));
    Edit1 = new QLineEdit(QString::fromStdString(block.ObjectName));
    Edit1->setMaxLength(64);
    nameRow->addWidget(Edit1);
    Button3 = new QPushButton(Text({"Laden...", "Load...", "Caricare..."}));
    nameRow->addWidget(Button3);
    layout->addLayout(nameRow);
    Memo1 = new QPlainTextEdit;
    Memo1->setReadOnly(true);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(Memo1);
    // Starts with the block's current content, which is what OK keeps when no file is loaded.
    ShowInfo(block.Content.Info);
    connect(Button3, &QPushButton::clicked, this, &TDlgExtObj::ChooseFile);
    AddOkCancel(*this, *layout);
    resize(520, 360);
}

void TDlgExtObj::ShowInfo(const std::vector<std::string>& lines)
{
    QStringList text;
    for (const std::string& line : lines)
        text << QString::fromStdString(line);
    Memo1->setPlainText(text.join('\n'));
}

void TDlgExtObj::ChooseFile()
{
    const QString all = Text({"Alle Dateien (*.*)", "All files (*.*)", "All files (*.*)"});
    const QString objectName = Text({"Externes-Object", "External-Object", "External-Object"});
    QStringList filters = {all};
    for (const char* extension : {"c14", "c14e", "c16"})
        filters << QString("%1 (*.%2)").arg(objectName, extension);
    // Filter 0 is all files and the extensions follow at 1..3, so cfEnhanced preselects c14e (2),
    // cfPic18 preselects c16 (3), and any other core preselects c14 (1).
    const int preselected = PicDevice.CoreFamily == cfEnhanced ? 2 : PicDevice.CoreFamily == cfPic18 ? 3 : 1;
    QString chosenFilter = filters[preselected];
    const QString chosen = ChooseExistingFile(this, QString::fromStdString(EnvSettings.ExtObjPath),
                                               filters.join(";;"), &chosenFilter);
    // An empty path from the chooser loads nothing.
    if (!chosen.isEmpty())
        LoadFile(chosen);
}

bool TDlgExtObj::LoadFile(const QString& path)
{
    TExtObjContent content;
    std::string fault;
    // Reading into a local first means a failing read leaves the pending content, the name field
    // and the shown text as they were.
    if (!ReadExtObjFile(path.toStdString(), content, fault)) {
        ShowError(ExtObjFileMessage, mkError, path.toStdString(), fault);
        return false;
    }
    const QFileInfo file(path);
    // The folder is remembered for the next chooser even if the dialog is then cancelled.
    EnvSettings.ExtObjPath = file.absolutePath().toStdString();
    // completeBaseName drops only the last suffix, so "a.b.c14" gives the name "a.b".
    Edit1->setText(file.completeBaseName());
    ShowInfo(content.Info);
    // This is moved only after ShowInfo has read content.Info, since the move would leave it
    // empty.
    loaded_ = std::move(content);
    loadedPath_ = path;
    return true;
}

void TDlgExtObj::accept()
{
    if (!FieldsFitFile(*this))
        return;
    block_.ObjectName = CutName(Edit1->text().toStdString());
    // Without a load in this session, the block keeps its path and content and only the name
    // changes.
    if (loaded_) {
        block_.FilePath = loadedPath_.toStdString();
        block_.TakeContent(std::move(*loaded_));
    }
    QDialog::accept();
}

bool EditExtObj(TOBauteil& element, QWidget* owner)
{
    // The element must really be a TOExtObj, because static_cast does not check the type.
    TDlgExtObj dialog(static_cast<TOExtObj&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
