// The build from the main window: the source and its side files, the
// assembler and linker runs, the output windows that show their results,
// the resource labels and the user tools of the Tools menu.

#include "app/mainwindow/Main.h"

#include "app/ChildWindows.h"
#include "app/output/AsmErrWindow.h"
#include "app/output/FehlerWindow.h"
#include "app/output/IncludeEditor.h"
#include "app/output/SourceView.h"
#include "app/output/VarWindow.h"
#include "blocks/logic/OMacro.h"
#include "codegen/BuildSteps.h"
#include "codegen/CompileDriver.h"
#include "codegen/GEN.h"
#include "codegen/OutsideTools.h"
#include "codegen/SideFiles.h"
#include "model/DFehler.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"
#include "model/ToolParams.h"
#include "model/Utils.h"

#include <QAction>
#include <QApplication>
#include <QColor>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr int CannotStartMessage = 13;

// The source view and the resource count show the same indented text.
const std::string viewIndent(15, ' ');

void ArrangeWhenNormal(QWidget* content)
{
    if (EnvSettings.AutoFenster && !OuterOf(content)->isMaximized() && !OuterOf(content)->isMinimized() && MainForm)
        MainForm->AcSpecialExecute();
}

} // namespace

void TMainForm::AcSaveSourceExecute()
{
    if (InMacro)
        return;
    // A source needs the project's folder and name.
    if (ProjectFileName.empty()) {
        AcSaveAsExecute();
        if (ProjectFileName.empty())
            return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AsmFileName = ExtractFileNameNoExt(ProjectFileName) + ".asm";
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::path(ProjectFileName).parent_path(), ignored);
    CreateSource();
    WriteCleanUpBat();
    WriteMplabProject();
    WriteMplabXProject();
    QApplication::restoreOverrideCursor();
}

namespace {

// Steps 3 to 10 of a build of a saved project; the caller ends every build
// with the resource labels and the action states. Result: a fresh HEX file.
bool RunBuild(TMainForm& form)
{
    CloseFehlerWindow();
    ErrorCount = 0;
    CloseChildWindow(AssErrWindow);
    if (EditorWindow && !EditorWindow->StoreChanged()) {
        MacroLeave();
        return false;
    }
    form.AcSaveSourceExecute();
    MacroLeave();
    if (BuildAborted || ErrorCount != 0)
        return false;
    switch (AssembleAndLink(AsmFileName)) {
    case aoErrorFile:
        AsmErrorsShow(ErrorFileOf(AsmFileName));
        BuildAborted = 1;
        return false;
    case aoHexFile:
        SourceViewLoad();
        RaiseBuildNumber();
        return true;
    default:
        return false;
    }
}

} // namespace

void TMainForm::AcBuildExecute()
{
    lastBuildMadeHex_ = false;
    if (SimRunning || InMacro)
        return;
    if (ProjectFileName.empty())
        AcSaveAsExecute();
    else
        lastBuildMadeHex_ = RunBuild(*this);
    ShowResourceUsage();
    UpdateActionStates();
    if (EnvSettings.ReDirectErrors && ErrorCount != 0 && FehlerWindow)
        FehlerWindow->AppendLine("HEX-File not updated !", Qt::red);
}


void TMainForm::Panel6Click()
{
    if (InMacro)
        return;
    CloseFehlerWindow();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string indent = AsmIndent;
    AsmIndent = viewIndent;
    GenerateIntoSourceViewFile();
    AsmIndent = indent;
    if (SourceViewWindow) {
        SourceViewWindow->LoadLines();
        SourceViewWindow->update();
    } else {
        std::error_code ignored;
        std::filesystem::remove(SourceViewFile(), ignored);
    }
    if (VarWindow)
        VarWindow->viewport()->update();
    ShowResourceUsage();
    QApplication::restoreOverrideCursor();
}

void TMainForm::AcUsedVarsExecute()
{
    const bool isNew = !VarWindow;
    TVarWindow* window = OpenVarWindow();
    if (isNew)
        ArrangeWhenNormal(window);
}

void TMainForm::AcViewSourceExecute()
{
    const bool isNew = !SourceViewWindow;
    TQWindow* window = OpenSourceView();
    if (isNew)
        ArrangeWhenNormal(window);
    SourceViewLoad();
}

void TMainForm::RunTool(size_t index)
{
    if (index >= ToolSettings.Tools.size())
        return;
    const TToolEntry& tool = ToolSettings.Tools[index];
    const std::string params = ExpandToolParams(tool.Params);
    if (!RunProgram(tool.Program, SplitToolParams(params), false)) {
        const std::string reason = std::strerror(errno);
        const std::string command = params.empty() ? tool.Program : tool.Program + " " + params;
        ShowError(CannotStartMessage, mkHint, command, "(" + reason + ")");
    }
}
