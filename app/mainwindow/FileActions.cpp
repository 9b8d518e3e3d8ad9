// The main window's file road: new, open, save, save as, and the macro files.

#include "app/mainwindow/Main.h"

#include "app/dialogs/NewProjectDialog.h"
#include "app/platform/FileDialogs.h"
#include "app/printing/PlanPrinter.h"
#include "app/printing/PrinterSetup.h"
#include "app/sheet/SheetWindows.h"
#include "app/sheet/UndoRing.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OMacroFile.h"
#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/FileErrors.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/RecordStream.h"
#include "model/Settings.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPrinter>

#include <filesystem>

namespace {

// Converts with QString::fromStdString, which reads the bytes as UTF-8.
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Drops the last path element. For example, "C:/Work/pump.pic" gives "C:/Work" and "C:/Tovira/"
// gives "C:/Tovira". A bare file name gives an empty string.
std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

bool FolderExists(const std::string& folder)
{
    // The error_code overload reports a failure as false instead of throwing, so an unreadable
    // folder counts as missing, and so does an empty string.
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error);
}

void SetCurrentFolder(const std::string& folder)
{
    // A failed change is ignored and the current folder stays as it was. An empty folder leaves it
    // untouched.
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::current_path(folder, ignored);
}

// The macro folder, or the base folder while it does not exist.
std::string MacroFolder() { return FolderExists(EnvSettings.MacPath) ? EnvSettings.MacPath : EnvSettings.BasePath; }

// Pushes the wait cursor while it lives and pops it on every way out of the scope, including
// exceptions. Copying is deleted, so each push has exactly one pop.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

bool TMainForm::OpenProjectFile()
{
    TWaitCursor wait;
    // A refusal must be seen even after an aborted build silenced messages.
    BuildAborted = 0;
    const TProjectReadResult result = ReadProjectFile(ProjectFileName);
    if (result == prWrongPassword)
        ShowError(9, mkError);
    const bool loaded = result == prLoaded;
    // The file that could not be read must not be overwritten by the next Save.
    if (!loaded) {
        ProjectFileName.clear();
        setWindowTitle(ProjectCaption());
    }
    ProjectRefresh();
    // After a failed read the name is empty, FolderOf gives "", and the current folder does not
    // change.
    SetCurrentFolder(FolderOf(ProjectFileName));
    return loaded;
}

void TMainForm::AcNeuExecute()
{
    if (!CloseProject())
        return;
    ProjectFileName.clear();
    AsmFileName.clear();
    setWindowTitle(ProjectCaption());
    TDlgNeu dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // ProjectFileName is read only after the dialog, so the name it holds then decides which
    // folder is created. A create_directories failure is not reported itself; FolderExists
    // decides.
    std::error_code error;
    const std::string folder = FolderOf(ProjectFileName);
    std::filesystem::create_directories(folder, error);
    if (!FolderExists(folder)) {
        ShowError(6, mkError, folder);
        ProjectFileName.clear();
    }
    setWindowTitle(ProjectCaption());
    CloseAllSheetWindows();
    OpenSheetWindow(0);
    // Marking the plan as modified lets the Save-state timer enable Save within its next tick.
    ProjectUnchanged = 0;
}

void TMainForm::AcOpenExecute()
{
    if (!CloseProject())
        return;
    // The dialog starts in the base folder. A BasePath of "C:/Tovira/" opens it in "C:/Tovira".
    const QString chosen = ChooseOpenFile(this, fkProject, FromUtf8(FolderOf(EnvSettings.BasePath)));
    if (chosen.isEmpty()) {
        // The old project is closed; its name must not label the empty plan.
        ProjectFileName.clear();
        setWindowTitle(ProjectCaption());
        return;
    }
    ProjectFileName = chosen.toStdString();
    OpenProjectFile();
    setWindowTitle(ProjectCaption());
    CloseAllSheetWindows();
    OpenSheetWindow(0);
}

void TMainForm::AcSaveExecute()
{
    CloseSheetWindow(MacroPage);
    if (ProjectFileName.empty()) {
        // An unnamed project goes through Save As. With BasePath "C:/Tovira/" the dialog offers
        // "C:/Tovira/NONAME.PIC".
        SaveProjectAs(EnvSettings.BasePath + "NONAME.PIC");
        return;
    }
    SaveProjectFile();
}

void TMainForm::AcSaveAsExecute()
{
    CloseSheetWindow(MacroPage);
    SaveProjectAs(ProjectFileName);
}

bool TMainForm::SaveProjectAs(const std::string& proposed)
{
    const QString chosen = ChooseSaveFile(this, fkProject, FromUtf8(FolderOf(proposed)), FromUtf8(proposed));
    if (chosen.isEmpty())
        return false;
    const std::string previous = ProjectFileName;
    const QString previousCaption = windowTitle();
    // The name is set before writing because SaveProjectFile writes whatever ProjectFileName
    // holds.
    ProjectFileName = chosen.toStdString();
    setWindowTitle("Tovira [" + chosen + "]");
    if (SaveProjectFile())
        return true;
    // Nothing was written: the project keeps the name it had.
    ProjectFileName = previous;
    setWindowTitle(previousCaption);
    return false;
}

bool TMainForm::SaveProjectFile()
{
    TWaitCursor wait;
    // Only PrjIOError is reported and turned into false; any other exception leaves here with the
    // cursor still restored.
    try {
        WriteProjectFile(ProjectFileName);
        return true;
    } catch (const PrjIOError& error) {
        ReportSaveFailure(ProjectFileName, error);
        return false;
    }
}

void TMainForm::AcMacOpenExecute()
{
    // A negative CurrentPage means no sheet is shown. Page 0 is opened so the loaded macro has a
    // window to appear in.
    if (CurrentPage < 0)
        OpenSheetWindow(0);
    const QString chosen = ChooseOpenFile(this, fkMacro, FromUtf8(MacroFolder()));
    if (chosen.isEmpty())
        return;
    // The chosen folder, with a trailing "/", becomes the start folder of the next macro dialog.
    EnvSettings.MacPath = QFileInfo(chosen).absolutePath().toStdString() + "/";
    TWaitCursor wait;
    // The macro lands 20 pixels inside the visible corner. With the view scrolled by (300, 100) it
    // is placed at (320, 120).
    QPoint place(20, 20);
    if (TWorkWin* window = CurrentWorkWindow())
        place += window->ScrollOffset();
    TOMacro* macro = LoadMacroFile(chosen.toStdString(), place.x(), place.y());
    if (!macro)
        return;
    // The snapshot shows the plan as it was before the macro came in.
    std::unique_ptr<TOBauteil> loaded = ObjList.Extract(macro);
    UndoSnapshot();
    ObjList.Append(std::move(loaded));
    UpdateUndoState();
    ProjectRefresh();
    ProjectUnchanged = 0;
}

void TMainForm::AcMacSaveExecute()
{
    if (!InMacro || !CurrentMacro)
        return;
    const QString last = LastSaveFileName();
    // The last saved name is kept only when it ends in ".mac" in any case, so "Pump.MAC" is
    // offered again, while "plan.pic" gives "New macro.mac".
    const QString proposed = last.endsWith(".mac", Qt::CaseInsensitive) ? last : QStringLiteral("New macro.mac");
    const std::string folder = MacroFolder();
    const QString chosen = ChooseSaveFile(this, fkMacro, FromUtf8(folder), FromUtf8(folder) + proposed);
    if (chosen.isEmpty())
        return;
    EnvSettings.MacPath = QFileInfo(chosen).absolutePath().toStdString() + "/";
    TWaitCursor wait;
    SaveMacroFile(chosen.toStdString(), *CurrentMacro);
}

void TMainForm::AcPrinterSettingsExecute() { ShowPrinterSetup(this); }

void TMainForm::AcPrintExecute()
{
    TPrintJob job;
    if (!ShowPrintDialog(this, job))
        return;
    QPrinter& printer = ProgramPrinter();
    // Only a Failed outcome shows a message; every other outcome passes silently.
    if (PrintPlan(printer, job) == TPrintOutcome::Failed)
        ShowActionError(PrintFailedMessage, PrintTarget(printer).toStdString());
    ProjectRefresh();
}
