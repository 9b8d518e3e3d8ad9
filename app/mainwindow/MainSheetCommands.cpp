/*
 * Passes the sheet windows' requests on to the main form, mostly as one-line calls. The
 * constructor installs this object with SetSheetCommands and the destructor removes it again, so
 * requests only reach the form while this object lives. ShowSheetWindow is the one request with
 * its own logic.
 */
#include "app/mainwindow/MainSheetCommands.h"

#include "app/mainwindow/Main.h"
#include "app/platform/NormalPlace.h"
#include "app/sheet/SheetWindows.h"
#include "app/sheet/WorkWin.h"

#include <QMdiArea>
#include <QMdiSubWindow>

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

// The first call wraps the window in a new MDI frame that deletes itself on close and has its
// normal place tracked. Later calls find that frame as the window's parent and only show, raise
// and activate it.
void TMainSheetCommands::ShowSheetWindow(TWorkWin& window)
{
    QMdiArea* area = form_.SheetArea();
    auto* frame = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    if (!frame) {
        frame = area->addSubWindow(&window);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        TrackNormalPlace(*frame);
    }
    frame->show();
    frame->raise();
    area->setActiveSubWindow(frame);
}
