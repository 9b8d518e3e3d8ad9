#include "app/sheet/SheetWindows.h"

#include "app/mainwindow/Main.h"
#include "app/platform/SettingsAccess.h"
#include "app/sheet/WorkWin.h"
#include "model/Settings.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

bool ValidPage(int page) { return page >= 0 && page < SheetPages; }

bool HasRememberedPlace(int page)
{
    bool remembered = false;
    WithSettingsFile([&](TInfFile& ini) { remembered = ini.IniKeyExists("Windows", "WindowW" + std::to_string(page)); });
    return remembered;
}

} // namespace

void OpenSheetWindow(int page)
{
    if (!ValidPage(page))
        return;
    const bool isNew = !WorkWindows[static_cast<size_t>(page)];
    const bool remembered = isNew && HasRememberedPlace(page);
    TWorkWin* window = OpenWorkWindow(page);
    if (!window || !isNew || !MainForm)
        return;
    if (!remembered)
        window->FrameWidget()->resize(MainForm->MainClientWidth() / 2, MainForm->MainClientHeight());
    if (EnvSettings.AutoFenster)
        MainForm->AcSpecialExecute();
}

void CloseSheetWindow(int page)
{
    if (SheetWindowExists(page))
        WorkWindows[static_cast<size_t>(page)]->FrameWidget()->close();
}

void CloseAllSheetWindows()
{
    CloseAllWorkWindows();
}

bool SheetWindowExists(int page)
{
    return ValidPage(page) && WorkWindows[static_cast<size_t>(page)];
}

QWidget* SheetWindow(int page)
{
    return SheetWindowExists(page) ? WorkWindows[static_cast<size_t>(page)] : nullptr;
}

void RepaintSheetWindows()
{
    RepaintAllSheets();
}

TMainSheetCommands::TMainSheetCommands(TMainForm& form)
    : form_(form)
{
    SetSheetCommands(this);
}

TMainSheetCommands::~TMainSheetCommands()
{
    SetSheetCommands(nullptr);
}

void TMainSheetCommands::ProjectRefresh() { form_.ProjectRefresh(); }

void TMainSheetCommands::OpenSheetWindow(int page) { ::OpenSheetWindow(page); }

void TMainSheetCommands::ArrangeWindows() { form_.AcSpecialExecute(); }

void TMainSheetCommands::DeleteAction() { form_.AcDeleteExecute(); }

void TMainSheetCommands::RequestSimulationStop() { form_.RequestSimulationStop(); }

void TMainSheetCommands::SimulationClick(TWorkWin& window, TOBauteil* hit) { form_.SimulationClick(window, hit); }

void TMainSheetCommands::ShowSheetWindow(TWorkWin& window)
{
    QMdiArea* area = form_.SheetArea();
    auto* frame = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    if (!frame) {
        frame = area->addSubWindow(&window);
        frame->setAttribute(Qt::WA_DeleteOnClose);
    }
    frame->show();
    frame->raise();
    area->setActiveSubWindow(frame);
}
