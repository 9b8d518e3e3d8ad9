// The main window's actions for the environment options, the outside
// programs and the Tools menu.
#include "app/mainwindow/Main.h"

#include "app/ChildWindows.h"
#include "app/dialogs/EnvironmentDialog.h"
#include "app/dialogs/ProgramsDialog.h"
#include "app/dialogs/ToolsDialog.h"
#include "app/output/IncludeEditor.h"
#include "app/output/SourceView.h"
#include "app/output/VarWindow.h"
#include "model/Settings.h"

#include <QPlainTextEdit>

void TMainForm::AcEnvironmentExecute()
{
    TDlgDiverse dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetLanguage();
    SelectHelpFile();
    // The open text windows take the (possibly new) font.
    const QFont font = TextWindowFont();
    if (SourceViewWindow)
        SourceViewWindow->setFont(font);
    if (VarWindow)
        VarWindow->SetTextFont(font);
    if (EditorWindow)
        EditorWindow->RichEdit()->setFont(font);
    ProjectRefresh();
    if (EnvSettings.AutoFenster)
        AcSpecialExecute();
}

void TMainForm::AcAssemblerExecute()
{
    TDlgProgs dialog(this);
    dialog.exec();
}

void TMainForm::AcToolsExecute()
{
    TDlgTools dialog(this);
    dialog.exec();
    BuildToolsMenu();
}
