#pragma once
// What the sheet windows and the clipboard ask of the main window. Without a
// main window (tests, a sheet shown alone) the defaults below run.

class TOBauteil;
class TWorkWin;

class TSheetCommands {
public:
    virtual ~TSheetCommands() = default;

    // After every change of the plan. Default: the tidy step (not while
    // simulating) and a repaint of every sheet window.
    virtual void ProjectRefresh();
    // The keys "1".."0". Default: OpenWorkWindow(page).
    virtual void OpenSheetWindow(int page);
    // The Delete key. Default: snapshot, delete the selected elements of the
    // current page, refresh.
    virtual void DeleteAction();
    // Lays out the sheet windows after one closed (option "AutoFenster").
    virtual void ArrangeWindows() {}
    // Esc asks a running simulation to stop.
    virtual void RequestSimulationStop() {}
    // A click on the sheet while the simulation runs; hit may be nil.
    virtual void SimulationClick(TWorkWin& window, TOBauteil* hit);
    // Shows a new or existing sheet window; the main window puts it into
    // its window area. Default: a window of its own.
    virtual void ShowSheetWindow(TWorkWin& window);
};

// The main window installs its own; nil puts the defaults back.
void SetSheetCommands(TSheetCommands* commands);
TSheetCommands& SheetCommands();
