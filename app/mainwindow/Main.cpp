/*
 * Builds the main window's widgets, the message sink, the dialog opener, the LCD view host, the
 * sheet commands, the COM port link and the boot panel, and registers the window in the global
 * MainForm and as the child-window host. Start() runs the start-up steps in a fixed order, because
 * each step needs what the step before it read. ProjectRefresh() is the common recompute after a
 * plan change, and CloseProject() resets the shared project globals to an empty project. A
 * half-second timer watches ProjectUnchanged to switch Save on and off. On close the project is
 * closed first and FormClose() writes the window and page settings.
 */
#include "app/mainwindow/Main.h"

#include "app/ChildWindows.h"
#include "app/dialogs/LanguageDialog.h"
#include "app/download/BootPanel.h"
#include "app/mainwindow/AboutBox.h"
#include "app/mainwindow/MainSheetCommands.h"
#include "app/mainwindow/Palette.h"
#include "app/mainwindow/Startup.h"
#include "app/mainwindow/VersionLabel.h"
#include "app/output/DLCDDisp.h"
#include "app/output/FehlerWindow.h"
#include "app/output/SourceView.h"
#include "app/output/VarWindow.h"
#include "app/platform/QtDialogOpener.h"
#include "app/platform/QtMessageSink.h"
#include "app/platform/ScreenPlaces.h"
#include "app/platform/SettingsAccess.h"
#include "app/platform/TitleRoom.h"
#include "app/platform/TempFiles.h"
#include "app/sheet/SheetWindows.h"
#include "app/sheet/UndoRing.h"
#include "blocks/logic/OMacro.h"
#include "link/HelpLog.h"
#include "link/HelpSystem.h"
#include "link/KCOMPort.h"
#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/DeviceFile.h"
#include "model/DeviceConfig.h"
#include "model/ObjList.h"
#include "model/Paths.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/RamAlloc.h"
#include "model/Requirements.h"
#include "model/Settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <filesystem>

// Set by the constructor. The destructor clears it only while it still points at that window.
TMainForm* MainForm = nullptr;

namespace {

// The Save action follows the modified state at this rate.
constexpr int saveStateIntervalMs = 500;

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Only a regular file counts, and an empty path or a failed check gives false.
bool FileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

} // namespace

// For example, "C:/Work/pump.pic" gives "Tovira - [C:/Work/pump.pic]".
QString ProjectCaption()
{
    if (ProjectFileName.empty())
        return "Tovira";
    return "Tovira - [" + FromUtf8(ProjectFileName) + "]";
}

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent),
      sheetArea_(new QMdiArea(this)),
      palette_(new TPalette(this)),
      messageSink_(new TQtMessageSink(this)),
      dialogOpener_(new TQtDialogOpener(this)),
      lcdViewHost_(new TQtLCDViewHost(this)),
      sheetCommands_(new TMainSheetCommands(*this)),
      comPort1_(new TCOMPort("COMPort1", this))
{
    MainForm = this;
    SetChildWindowHost(this);
    KeepTitlesWhole(*this);
    setObjectName("MainForm");
    setWindowTitle("Tovira");
    sheetArea_->setObjectName("SheetArea");
    setCentralWidget(sheetArea_);
    CreateActions();
    addToolBarBreak();
    QToolBar* paletteBar = addToolBar("Palette");
    paletteBar->setObjectName("PaletteBar");
    paletteBar->setMovable(false);
    paletteBar->addWidget(palette_);
    CreateStatusPanels();
    CreateBootPanel();

    auto* saveStateTimer = new QTimer(this);
    saveStateTimer->setObjectName("Timer3");
    // The Save action is touched only when ProjectUnchanged differs from the value seen last tick.
    // Save is enabled while it is 0, meaning modified. If it is 1 at start, the first tick
    // disables Save.
    connect(saveStateTimer, &QTimer::timeout, this, [this] {
        if (ProjectUnchanged == seenProjectUnchanged_)
            return;
        seenProjectUnchanged_ = ProjectUnchanged;
        Action("AcSave")->setEnabled(ProjectUnchanged == 0);
    });
    saveStateTimer->start(saveStateIntervalMs);
}

TMainForm::~TMainForm()
{
    // A running download holds the link: it goes before the link does.
    delete bootPanel_;
    // These five helpers are deleted by hand here. The COM port, with this window as its parent,
    // goes later with the window's children. The globals are cleared only if they still refer to
    // this window, so a newer registration stays.
    delete sheetCommands_;
    delete dialogOpener_;
    delete lcdViewHost_;
    delete messageSink_;
    if (MainForm == this)
        MainForm = nullptr;
    if (ChildWindowHost() == this)
        SetChildWindowHost(nullptr);
}

void TMainForm::CreateStatusPanels()
{
    devicePanel_ = new QLabel(this);
    devicePanel_->setObjectName("DevicePanel");
    ramLabel_ = new QLabel(this);
    ramLabel_->setObjectName("RamLabel");
    romLabel_ = new QLabel(this);
    romLabel_->setObjectName("RomLabel");
    versionLabel_ = new TVersionLabel(this);
    versionLabel_->setObjectName("VersionLabel");
    // Device, RAM and ROM sit on the left in that order; the version label is permanent on the
    // right.
    for (QLabel* panel : {devicePanel_, ramLabel_, romLabel_})
        statusBar()->addWidget(panel);
    // A click on the ROM panel counts RAM and ROM again.
    OnClick(romLabel_, [this] { Panel6Click(); });
    statusBar()->addPermanentWidget(versionLabel_);
}

void TMainForm::CreateBootPanel()
{
    // The target answers a record only after writing it to flash.
    comPort1_->TimeOut = 2000;
    comPort1_->UsePM = true;
    TBootPanel::THooks hooks;
    // The panel builds through the Build action and learns from lastBuildMadeHex_ whether there is
    // a fresh HEX file to send.
    hooks.Build = [this] {
        AcBuildExecute();
        return lastBuildMadeHex_;
    };
    hooks.Refresh = [this] { ProjectRefresh(); };
    bootPanel_ = new TBootPanel(*comPort1_, std::move(hooks));
    palette_->AddBootloaderControls(bootPanel_);
}

// Gives nullptr for an unknown name. The calls in this file use the result directly, so the names
// they pass must be the ones registered under actions_.
QAction* TMainForm::Action(const std::string& name) const
{
    const auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : found->second;
}

int TMainForm::MainClientWidth() const { return sheetArea_->width() - 16; }
int TMainForm::MainClientHeight() const { return sheetArea_->height() - 16; }

void TMainForm::Start(const std::string& programFolder, const std::vector<std::string>& args)
{
    QCoreApplication::setApplicationName("Tovira");
    QCoreApplication::setApplicationVersion(FromUtf8(ProgramVersionText()));
    HelpLog().Start(programFolder, args);
    connect(sheetArea_, &QMdiArea::subWindowActivated, this, &TMainForm::UpdateActionStates);

    // Settings are read first because the Language check, help file, Tools menu, geometry, device
    // and last project all use what they load.
    LoadProgramSettings(programFolder, args);
    RemoveAbandonedTempFolders();
    seenProjectUnchanged_ = 0;
    // While Language is 0 the language dialog comes before any caption is set.
    if (Language == 0) {
        TDlgLang dialog(this);
        dialog.exec();
    }
    SetLanguage();
    SelectHelpFile();
    BuildToolsMenu();
    ShowSplash();
    // The geometry is restored before the project opens, so its sheets are sized from the restored
    // area.
    RestoreGeometry();
    CheckFiles();
    LoadStartDevice();
    OpenLastProject();
    Action("AcGrid")->setChecked(EnvSettings.Grid);
    Action("AcShowNodes")->setChecked(EnvSettings.Nodes);
    UpdateActionStates();
}

void TMainForm::SelectHelpFile()
{
    // Language 1 selects "TOVIRADE.CHM" and any other value "TOVIRAEN.CHM". The help hook is made
    // once; later calls only point it at the new folder.
    helpFile_ = Language == 1 ? "TOVIRADE.CHM" : "TOVIRAEN.CHM";
    const QString folder = HelpFolder(QString::fromStdString(helpFile_));
    if (helpHook_)
        helpHook_->SetFolder(folder);
    else
        helpHook_ = new THookHelpSystem(folder, QString(), 0, this);
}

void TMainForm::ShowSplash()
{
    (new TDlgInfo(true, this))->show();
    palette_->setCurrentIndex(0);
    // Lets the splash paint before the slower start steps run.
    QCoreApplication::processEvents();
}

void TMainForm::RestoreGeometry()
{
    TMainWindowKeys keys;
    WithSettingsFile([&](TInfFile& ini) { keys = ReadMainWindowKeys(ini); });
    // Without a screen the stored keys are used unchecked.
    if (const QScreen* screen = this->screen())
        KeepReachable(keys, screen->availableGeometry().width(), screen->availableGeometry().height());
    setGeometry(keys.Left, keys.Top, keys.Width, keys.Height);
    if (keys.StartMaximized) {
        showMaximized();
        // The sheets opened next take their default size from the window
        // area as the maximized window has it.
        AwaitMaximized(*this, QSize(keys.Width, keys.Height));
    } else {
        show();
    }
}

// A first start gets the starter device file, so there are devices to pick.
void TMainForm::CheckFiles()
{
    // Both checks only give hints, so the start goes on without the files.
    if (!EnsureDeviceFile(DeviceIniPath))
        ShowError(85, mkHint, DeviceIniPath);
    if (!FileExists(ProgramFolder + "default.mcw"))
        ShowError(85, mkHint, ProgramFolder + "default.mcw\" !");
}

void TMainForm::LoadStartDevice()
{
    switch (LoadDevice(ProjectSettings.DeviceName)) {
    case ldMissing: ShowError(85, mkError, PicDatPath); break;
    case ldVersionMismatch: ShowError(94, mkError, PicDatPath + "\" !"); break;
    // Default config words are set only when the device loaded without either error.
    default: SetDefaultConfigWords(); break;
    }
}

void TMainForm::OpenLastProject()
{
    std::error_code error;
    // A missing last project leaves no name behind, so the first Save asks for one.
    if (ProjectFileName.empty() || !std::filesystem::exists(ProjectFileName, error)) {
        ProjectFileName.clear();
        return;
    }
    // A last project that cannot be read is skipped (its message names it),
    // so it cannot stop every start.
    if (!OpenProjectFile())
        return;
    setWindowTitle(ProjectCaption());
    std::vector<int> pages;
    WithSettingsFile([&](TInfFile& ini) { pages = RememberedOpenPages(ini); });
    // Every remembered page is reopened, and page 0 is opened as well.
    for (int page : pages)
        OpenSheetWindow(page);
    OpenSheetWindow(0);
}

void TMainForm::BuildToolsMenu()
{
    const QList<QAction*> items = toolsMenu_->actions();
    // The first two items of the Tools menu stay; each item from the third on is removed and
    // deleted before the list is rebuilt.
    for (qsizetype i = 2; i < items.size(); ++i) {
        toolsMenu_->removeAction(items[i]);
        delete items[i];
    }
    for (size_t i = 0; i < ToolSettings.Tools.size(); ++i) {
        QAction* item = toolsMenu_->addAction(FromUtf8(ToolSettings.Tools[i].Title));
        // Only the first two tools get keys: "F1" plus 1 gives "F11", and "F1" plus 2 gives "F12".
        if (i < 2)
            item->setShortcut(QKeySequence("F1" + QString::number(i + 1)));
        // The index is captured by value, so each item starts the tool at its own place in
        // ToolSettings.Tools.
        connect(item, &QAction::triggered, this, [this, i] { RunTool(i); });
    }
}

void TMainForm::ProjectRefresh()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // While the simulation runs, the plan is neither tidied nor laid out again; only the repaint,
    // the counters and the undo state are refreshed.
    BuildAborted = 0;
    if (!SimRunning) {
        TidyProject();
        AllocateRam();
        SourceViewLoad();
        if (VarWindow)
            VarWindow->viewport()->update();
        LayoutAllObjects();
    }
    RepaintSheetWindows();
    ShowResourceUsage();
    UpdateUndoState();
    QApplication::restoreOverrideCursor();
}

void TMainForm::ShowResourceUsage()
{
    devicePanel_->setText(FromUtf8(ProjectSettings.DeviceName));
    ramLabel_->setText(QString("RAM: %1 (%2)").arg(UsedRamBytes).arg(PicDevice.RamSize));
    // The boot loader's size counts as used ROM only when it is in use. For example,
    // ProgramCounter 1500 with BootLoaderSize 256 shows 1756.
    const int64_t usedRom = ProgramCounter + (BootLoaderUsed ? BootLoaderSize : 0);
    romLabel_->setText(QString("ROM: %1 (%2)").arg(usedRom).arg(PicDevice.ProgramSize));
}

void TMainForm::UpdateActionStates()
{
    // While running, the states stay as the simulation set them.
    if (SimRunning)
        return;
    Action("AcMacOpen")->setEnabled(!InMacro);
    Action("AcMacSave")->setEnabled(InMacro);
    Action("AcBuild")->setEnabled(!InMacro);
    palette_->UpdateStates(InMacro);
}

bool TMainForm::CloseProject()
{
    BuildAborted = 0;
    // The macro page is closed and the macro left before the question, so a Save here writes the
    // whole plan.
    CloseSheetWindow(MacroPage);
    MacroLeave();
    if (!ProjectUnchanged) {
        switch (ShowError(4, mkQuestion)) {
        case mrYes:
            AcSaveExecute();
            // A save that was cancelled or failed leaves the project modified, and closing stops.
            if (!ProjectUnchanged)
                return false;
            break;
        case mrNo: break;
        default: return false;
        }
    }
    ClearProject();
    // The next project starts from the device's own configuration, so it
    // assembles before the processor settings were ever opened.
    SetDefaultConfigWords();
    // Nothing of the closed project may come back through Undo, and its
    // messages no longer point at anything.
    UndoDeleteTempFiles();
    ClearFehlerWindow();
    ProjectUnchanged = 1;
    // Both dates become the current time and the version restarts at 1.0.0.
    ProjectSettings.Created = ProjectSettings.LastChange = NowAsDateTime();
    ProjectSettings.VersionMajor = 1;
    ProjectSettings.VersionMinor = 0;
    ProjectSettings.VersionBuild = 0;
    ProjectSettings.Password.clear();
    ProjectSettings.UserRamStart = 0;
    ProjectSettings.UserRamEnd = 0;
    // The next project writes no version into the ID locations unless it asks to.
    ProjectInfo.VersionAsUserId = 0;
    ProjectRefresh();
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A running simulation is stopped first, since the action toggles it.
    if (SimRunning)
        AcSimExecute();
    if (!CloseProject()) {
        event->ignore();
        return;
    }
    FormClose();
    // The help window goes with the main window, so the program ends.
    HHCloseAll();
    event->accept();
}

void TMainForm::FormClose()
{
    // Records which of the first RememberedPages pages have a window, before FormClose closes
    // them.
    std::vector<bool> pageOpen(RememberedPages);
    for (int page = 0; page < RememberedPages; ++page)
        pageOpen[static_cast<size_t>(page)] = SheetWindowExists(page);
    // normal holds only when no state flag is set at all.
    const bool normal = windowState() == Qt::WindowNoState;
    const TMainWindowKeys keys{y(), x(), width(), height(), isMaximized()};
    WithSettingsFile([&](TInfFile& ini) {
        WriteMainWindowKeys(ini, keys, normal);
        WriteOpenPages(ini, pageOpen);
        WriteEnvironmentOnClose(ini);
    });
    for (int page = 0; page < RememberedPages; ++page)
        CloseSheetWindow(page);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // With AutoFenster on, every resize arranges the sheet windows again.
    if (EnvSettings.AutoFenster)
        AcSpecialExecute();
}
