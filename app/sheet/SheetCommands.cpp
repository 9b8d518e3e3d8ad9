/*
 * Default answers of TSheetCommands, and the choice between them and an installed replacement.
 * SheetCommands returns the installed object while one is set, else a file-level default, so
 * callers always get an object.
 */
#include "app/sheet/SheetCommands.h"

#include "app/sheet/SheetEdit.h"
#include "app/sheet/UndoRing.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OKnoten.h"
#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"

namespace {

TSheetCommands defaultCommands;
TSheetCommands* installed = nullptr;

} // namespace

void TSheetCommands::ProjectRefresh()
{
    BuildAborted = 0;
    if (!SimRunning)
        TidyProject();
    RepaintAllSheets();
}

void TSheetCommands::OpenSheetWindow(int page) { OpenWorkWindow(page); }

void TSheetCommands::DeleteAction()
{
    UndoSnapshot();
    DeleteSelectedOnPage(CurrentPage);
    ProjectRefresh();
    ProjectUnchanged = 0;
}

void TSheetCommands::SimulationClick(TWorkWin&, TOBauteil* hit)
{
    // Only wire pins and nodes toggle. Any nonzero value becomes 0, and 0 becomes 1.
    if (hit && (IsWirePin(hit) || hit->Typ == otKnoten))
        hit->SetValue(hit->Value ? 0 : 1);
}

void TSheetCommands::ShowSheetWindow(TWorkWin& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

// The pointer is only stored, never deleted here: the caller keeps the object alive until it
// installs nil or another.
void SetSheetCommands(TSheetCommands* commands) { installed = commands; }

TSheetCommands& SheetCommands() { return installed ? *installed : defaultCommands; }
