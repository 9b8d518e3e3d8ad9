#pragma once
// The main window's answers to the sheet windows' requests.

#include "app/sheet/SheetCommands.h"

class TMainForm;

class TMainSheetCommands : public TSheetCommands {
public:
    // Installs itself for the life of the main window.
    explicit TMainSheetCommands(TMainForm& form);
    ~TMainSheetCommands() override;

    void ProjectRefresh() override;
    void OpenSheetWindow(int page) override;
    void ArrangeWindows() override;
    void ShowSheetWindow(TWorkWin& window) override;
    void DeleteAction() override;
    void RequestSimulationStop() override;
    void SimulationClick(TWorkWin& window, TOBauteil* hit) override;

private:
    TMainForm& form_;
};
