// The Settings menu's project dialogs: the processor settings and the
// project's version and password.

#include "app/mainwindow/Main.h"

#include "app/dialogs/ProcessorDialog.h"
#include "app/dialogs/ProjectDialog.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"

void TMainForm::AcMicroExecute()
{
    if (SimRunning)
        return;
    {
        TDlgPIC dialog(this);
        dialog.exec();
    }
    // The dialog loads every device it shows; the project's own comes back
    // whether it was confirmed or cancelled.
    LoadProjectDevice();
    ProjectRefresh();
}

void TMainForm::AcProjectExecute()
{
    TDlgProjekt dialog(this);
    dialog.exec();
}
