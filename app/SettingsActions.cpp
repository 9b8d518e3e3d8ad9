// The main window's actions for the environment options, the outside
// programs and the Tools menu.
#include "app/Main.h"

#include "app/EnvironmentDialog.h"
#include "app/ProgramsDialog.h"
#include "app/ToolsDialog.h"
#include "model/Settings.h"

void TMainForm::AcEnvironmentExecute()
{
    TDlgDiverse dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetLanguage();
    SelectHelpFile();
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
