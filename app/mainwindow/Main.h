#pragma once
// The main window: menus and tool bars bound to the actions, the palette,
// the area that holds the sheet windows, and the status panels. Start() runs
// the start-up; closing the window runs the shut-down.

#include "app/ChildWindowHost.h"

#include <QMainWindow>

#include <map>
#include <string>
#include <vector>

class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class TPalette;
class TQtDialogOpener;
class TQtLCDViewHost;
class TQtMessageSink;
class TMainSheetCommands;
class TVersionLabel;
class TDlgAnalog;
class TBootPanel;
class TCOMPort;
class TOBauteil;
class TWorkWin;
class QTimer;
class THookHelpSystem;

class TMainForm : public QMainWindow, public TChildWindowHost {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The start-up: settings (with the project named in args, the command
    // line without the program name), language, captions, help file, Tools
    // menu, splash, geometry kept on the screen, file checks, device, last
    // project and its pages.
    void Start(const std::string& programFolder, const std::vector<std::string>& args);

    // Every caption and hint in the current Language.
    void SetLanguage();
    // The save question and the empty project; false when the user cancelled.
    bool CloseProject();
    // Reads ProjectFileName into the plan; the refresh follows in every case.
    // A refused read forgets the name, so no Save can overwrite that file.
    // Result: the project was read.
    bool OpenProjectFile();
    // After every change of the plan: tidy, RAM, layout, repaint, resources.
    void ProjectRefresh();
    void ShowResourceUsage();
    void UpdateActionStates();
    void BuildToolsMenu();

    QAction* Action(const std::string& name) const;
    QMdiArea* SheetArea() const override { return sheetArea_; }
    TPalette* Palette() const { return palette_; }
    QMenu* ToolsMenu() const { return toolsMenu_; }
    // The help file of the chosen language.
    const std::string& HelpFile() const { return helpFile_; }
    TQtMessageSink* MessageSink() const { return messageSink_; }
    // Context help for F1 and the help buttons; nil before the start-up.
    THookHelpSystem* HelpHook() const { return helpHook_; }

    // The simulation: Esc on a sheet asks for the stop at the next tick; a
    // click on a sheet while it runs toggles the pin or node hit, or shows
    // the value window for a data source or pulse input.
    void RequestSimulationStop();
    void SimulationClick(TWorkWin& window, TOBauteil* hit);
    // The tick timer (nil before the first start) and the value window
    // (nil while the simulation is stopped).
    QTimer* SimTimer() const { return simTimer_; }
    TDlgAnalog* AnalogWindow() const { return analogWindow_; }
    // The link to the boot loader and the download controls.
    TCOMPort* COMPort1() const { return comPort1_; }
    TBootPanel* BootPanel() const { return bootPanel_; }

    // The client area the sheet windows are laid out in.
    int MainClientWidth() const override;
    int MainClientHeight() const override;
    QWidget* MainWindow() override { return this; }
    void ArrangeWindows() override { AcSpecialExecute(); }
    void Build() override { AcBuildExecute(); }

public slots:
    void AcNeuExecute();
    void AcOpenExecute();
    void AcSaveExecute();
    void AcSaveAsExecute();
    void AcMacOpenExecute();
    void AcMacSaveExecute();
    void AcBuildExecute();
    void AcSaveSourceExecute();
    void AcPrintExecute();
    void AcPrinterSettingsExecute();
    void AcCloseExecute();
    void AcRueckgaengigExecute();
    void AcWiederherstellenExecute();
    void AcSelectAllExecute();
    void AcCopyExecute();
    void AcInsertExecute();
    void AcCutExecute();
    void AcDeleteExecute();
    void AcSearchExecute();
    void AcObjectOrderExecute();
    void AcMicroExecute();
    void AcEnvironmentExecute();
    void AcColorsExecute();
    void AcSimulationExecute();
    void AcAssemblerExecute();
    void AcProjectExecute();
    void AcToolsExecute();
    void AcEditDeviceExecute();
    void AcUsedVarsExecute();
    void AcViewSourceExecute();
    void AcSpecialExecute();
    void AcCascadeExecute();
    void AcTileExecute();
    void AcArrangeIconExecute();
    void AcMinimizeExecute();
    void AcContentExecute();
    void AcInfoExecute();
    void AcOpenPageExecute();
    void AcSimExecute();
    void AcGridExecute();
    void AcShowNodesExecute();
    void AcToggleNamesExecute();
    void AcZoomOutExecute();
    void AcZoom1To1Execute();
    void AcZoomInExecute();
    // Starts the tool of that place in the list, which is its menu item's place.
    void RunTool(size_t index);
    // Counts RAM and ROM again from a source made into a scratch file.
    void Panel6Click();
    // One tick of the simulation.
    void Timer2Timer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateActions();
    void CreateStatusPanels();
    void CreateBootPanel();
    void SelectHelpFile();
    void ShowSplash();
    void RestoreGeometry();
    void CheckFiles();
    void LoadStartDevice();
    void OpenLastProject();
    void FormClose();
    // The Save As road; proposed is the file name the dialog offers.
    // Result: saved under the chosen name.
    bool SaveProjectAs(const std::string& proposed);
    // Result: written.
    bool SaveProjectFile();
    void UpdateUndoState();
    void StartSimulation();
    void StopSimulation();
    // The menu actions, the palette and the settings menu rest while running.
    void SuspendForSimulation(bool running);

    QMdiArea* sheetArea_;
    TPalette* palette_;
    QToolBar* toolBar_ = nullptr;
    QMenu* toolsMenu_ = nullptr;
    std::map<std::string, QAction*> actions_;
    std::map<std::string, QMenu*> menus_;
    QLabel* devicePanel_ = nullptr;
    QLabel* ramLabel_ = nullptr;
    QLabel* romLabel_ = nullptr;
    TVersionLabel* versionLabel_ = nullptr;
    TQtMessageSink* messageSink_;
    TQtDialogOpener* dialogOpener_;
    TQtLCDViewHost* lcdViewHost_;
    TMainSheetCommands* sheetCommands_;
    std::string helpFile_;
    THookHelpSystem* helpHook_ = nullptr;
    // The last seen ProjectUnchanged, for the Save action's state.
    uint8_t seenProjectUnchanged_ = 0;
    // Timer2: the simulation's tick.
    QTimer* simTimer_ = nullptr;
    TDlgAnalog* analogWindow_ = nullptr;
    // The sheet colours the simulation lends to its levels.
    uint32_t savedLineBitColor_ = 0;
    uint32_t savedSelectedColor_ = 0;
    // Enabled states of the menu actions before the simulation started.
    std::map<QAction*, bool> suspendedActions_;
    TCOMPort* comPort1_;
    TBootPanel* bootPanel_ = nullptr;
    // The last Build action wrote a fresh HEX file.
    bool lastBuildMadeHex_ = false;
};

// The main window; nil before it is made and after it is gone.
extern TMainForm* MainForm;

// The caption with the project's file: "Tovira - [<file>]", or "Tovira".
QString ProjectCaption();
