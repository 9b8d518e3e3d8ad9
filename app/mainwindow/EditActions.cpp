// The main window's edit and view actions: undo, selection, clipboard,
// delete, search, object order, page choice and zoom.

#include "app/mainwindow/Main.h"

#include "app/dialogs/ObjectOrderDialog.h"
#include "app/dialogs/OpenPageDialog.h"
#include "app/dialogs/SearchDialog.h"
#include "app/sheet/Clipboard.h"
#include "app/sheet/SheetWindows.h"
#include "app/sheet/UndoRing.h"
#include "app/sheet/WorkWin.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"

#include <QAction>
#include <QLineEdit>

#include <algorithm>
#include <filesystem>

namespace {

// A nonzero Value marks an element as selected.
bool AnySelectedOnCurrentPage()
{
    return std::any_of(ObjList.begin(), ObjList.end(),
                       [](const auto& element) { return element->Page == CurrentPage && element->Value; });
}

} // namespace

void TMainForm::UpdateUndoState()
{
    // While the simulation runs, the undo action keeps its current state.
    if (!SimRunning)
        Action("AcRueckgaengig")->setEnabled(UndoAvailable());
}

void TMainForm::AcRueckgaengigExecute()
{
    const bool restored = UndoRestore();
    std::error_code ignored;
    // The working folder goes back to the project's folder even when nothing was restored.
    if (!ProjectFileName.empty())
        std::filesystem::current_path(std::filesystem::path(ProjectFileName).parent_path(), ignored);
    UpdateUndoState();
    if (!restored)
        return;
    ProjectRefresh();
    // 0 marks the project as changed.
    ProjectUnchanged = 0;
}

// Redo is offered but keeps no history.
void TMainForm::AcWiederherstellenExecute() {}

void TMainForm::AcSelectAllExecute()
{
    for (const auto& element : ObjList)
        if (element->Page == CurrentPage)
            element->Value = 1;
    ProjectRefresh();
}

void TMainForm::AcCopyExecute() { ClipboardCopy(); }

void TMainForm::AcCutExecute()
{
    ClipboardCut();
    UpdateUndoState();
}

void TMainForm::AcInsertExecute() { ClipboardPaste(); }

void TMainForm::AcDeleteExecute()
{
    // With nothing selected on this page, no undo snapshot is taken.
    if (!AnySelectedOnCurrentPage())
        return;
    // The snapshot comes before the deletion, so undo brings the deleted elements back.
    UndoSnapshot();
    UpdateUndoState();
    DeleteSelectedObjects();
    ProjectRefresh();
    ProjectUnchanged = 0;
}

void TMainForm::AcSearchExecute()
{
    TDlgSuchen dialog(this);
    dialog.exec();
}

void TMainForm::AcObjectOrderExecute()
{
    TDlgObRf dialog(this);
    dialog.exec();
    ProjectRefresh();
    // The view is refreshed in any case, but the project counts as changed only when the dialog
    // moved something.
    if (dialog.Moved())
        ProjectUnchanged = 0;
}

void TMainForm::AcOpenPageExecute()
{
    TDlgOpenPage dialog(this);
    // A cancelled dialog opens no page.
    if (dialog.exec() != QDialog::Accepted)
        return;
    OpenSheetWindow(SheetPageFromNumberText(dialog.Number()->text()));
}

void TMainForm::AcZoomOutExecute() { SheetZoomOut(); }
void TMainForm::AcZoom1To1Execute() { SheetZoomOneToOne(); }
void TMainForm::AcZoomInExecute() { SheetZoomIn(); }
