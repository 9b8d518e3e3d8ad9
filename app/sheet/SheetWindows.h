#pragma once
// The sheet windows of the pages, inside the main window's sheet area. Every
// road that opens a page (start-up, page keys, the page action) goes through
// OpenSheetWindow. The main window answers the sheet windows' requests
// through TMainSheetCommands.

#include "app/sheet/SheetCommands.h"

class QMdiArea;
class QWidget;
class TMainForm;

constexpr int SheetPages = 256;

// Makes page current and shows its window in front; a new window gets its
// remembered place, size and zoom, or half the client width and the full
// client height.
void OpenSheetWindow(int page);
void CloseSheetWindow(int page);
// Every window of pages 0..255.
void CloseAllSheetWindows();
bool SheetWindowExists(int page);
// The window of the page; nil when it is closed.
QWidget* SheetWindow(int page);
void RepaintSheetWindows();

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
