// The main window's actions: one table gives each action its menu, tool-bar
// place, shortcut, captions and slot; the caption routine reads it again for
// every change of language.

#include "app/mainwindow/Main.h"

#include "link/HelpSystem.h"

#include "app/DialogSupport.h"
#include "app/dialogs/DEditDevice.h"
#include "app/dialogs/DFarben.h"
#include "app/dialogs/DFarbens.h"
#include "app/download/BootPanel.h"
#include "app/mainwindow/AboutBox.h"
#include "app/mainwindow/Palette.h"
#include "app/output/FehlerWindow.h"
#include "app/output/IncludeEditor.h"
#include "app/output/SourceView.h"
#include "app/output/VarWindow.h"
#include "app/platform/QtLanguage.h"
#include "app/sheet/SheetWindows.h"
#include "app/sheet/WorkWin.h"
#include "link/KCOMPort.h"
#include "model/DFehler.h"
#include "model/Paths.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <filesystem>

namespace {

// Indexes the menus in the order of menuEntries, because CreateActions keeps them in a vector in
// that order and looks one up as menus[Menu]. mnNone equals the number of menus, so it is no valid
// index and marks an action that only goes on the tool bar.
enum TMenuId { mnFile, mnEdit, mnView, mnSettings, mnTools, mnWindow, mnHelp, mnNone };

// Name is both the menu's object name and its key in menus_; Caption holds the title in the three
// languages that Text() picks from.
struct TMenuEntry {
    const char* Name;
    TCaption Caption;
};

// The order must match TMenuId: each row becomes the menu at that enum's index.
constexpr TMenuEntry menuEntries[] = {
    {"MenuFile", {"&Datei", "&File", "&File"}},
    {"MenuEdit", {"&Bearbeiten", "&Edit", "&Modifica"}},
    {"MenuView", {"&Ansicht", "&View", "&Visualizza"}},
    {"MenuSettings", {"&Einstellungen", "&Settings", "&Impostazioni"}},
    {"MenuTools", {"&Tools", "&Tools", "&Tools"}},
    {"MenuWindow", {"&Fenster", "&Window", "Fi&nestra"}},
    {"MenuHelp", {"&Hilfe", "&Help", "&Aiuto"}},
};

// Name keys actions_. SeparatorBefore counts for both the menu and the tool bar. An empty Shortcut
// gives an empty key sequence, meaning no shortcut. An empty Hint makes SetLanguage use the
// Caption as tool tip and leave the status tip empty. Slot is connected to triggered.
struct TActionEntry {
    const char* Name;
    TMenuId Menu;
    bool SeparatorBefore;
    bool OnToolBar;
    const char* Shortcut;
    TCaption Caption;
    TCaption Hint;
    void (TMainForm::*Slot)();
};

// The Hint of every action without its own hint.
constexpr TCaption noText{"", "", ""};
// Tool tip of devicePanel_, set in SetLanguage.
constexpr TCaption devicePanelHint{"Aktuelle Prozessor-Einstellungen", "Current processor-settings", "Impostazioni attuali del processore"};
// Tool tip of romLabel_, set in SetLanguage.
constexpr TCaption romPanelHint{"Klicken zum aktualisieren des ROM-Status", "Click to update ROM-Status", "Clicca per aggiornare lo stato della ROM"};

// Row order is the order inside each menu and on the tool bar. For example, AcBuild is in the File
// menu and on the tool bar with SeparatorBefore, so it gets a separator after Print-less Save in
// the menu and one after AcSave on the tool bar. The tool bar holds, in order: New, Open, Save,
// Build, Simulation, Grid, Nodes, Names, and the three zoom buttons.
const TActionEntry actionEntries[] = {
    {"AcNeu", mnFile, false, true, "Ctrl+N", {"Neu...", "New...", "Nuovo..."}, {"Neues Projekt", "New project", "Nuovo progetto"}, &TMainForm::AcNeuExecute},
    {"AcOpen", mnFile, false, true, "Ctrl+O", {"Ö&ffnen...", "Open...", "Apri..."}, {"Projekt öffnen", "Open project", "Apri progetto"}, &TMainForm::AcOpenExecute},
    {"AcSave", mnFile, false, true, "Ctrl+S", {"Speichern", "Save", "Salva"}, {"Projekt speichern", "Save project", "Salva progetto"}, &TMainForm::AcSaveExecute},
    {"AcSaveAs", mnFile, false, false, "", {"Speichern unter...", "Save as...", "Salva con nome..."}, noText, &TMainForm::AcSaveAsExecute},
    {"AcMacOpen", mnFile, true, false, "", {"Macro laden...", "Load macro...", "Carica macro..."}, noText, &TMainForm::AcMacOpenExecute},
    {"AcMacSave", mnFile, false, false, "", {"Macro speichern...", "Save macro...", "Salva macro..."}, noText, &TMainForm::AcMacSaveExecute},
    {"AcBuild", mnFile, true, true, "F10", {"Build HEX-File...", "Build HEX-File...", "Build HEX-File..."}, {"Build HEX-File", "Build HEX-File", "Build HEX-File"}, &TMainForm::AcBuildExecute},
    {"AcSaveSource", mnFile, false, false, "", {"Quelltext erzeugen", "Generate source", "Genera sorgente"}, noText, &TMainForm::AcSaveSourceExecute},
    {"AcPrint", mnFile, true, false, "Ctrl+P", {"&Drucken...", "Print...", "Stampa..."}, noText, &TMainForm::AcPrintExecute},
    {"AcPrinterSettings", mnFile, false, false, "", {"Drucker einrichten...", "Printer settings...", "Impostazioni stampante..."}, noText, &TMainForm::AcPrinterSettingsExecute},
    {"AcClose", mnFile, true, false, "Alt+F4", {"B&eenden", "&Close", "&Esci"}, noText, &TMainForm::AcCloseExecute},
    {"AcRueckgaengig", mnEdit, false, false, "Ctrl+Z", {"Rückgängig", "Undo", "Annulla"}, noText, &TMainForm::AcRueckgaengigExecute},
    {"AcWiederherstellen", mnEdit, false, false, "Ctrl+Y", {"Wiederherstellen", "Redo", "Ripristina"}, noText, &TMainForm::AcWiederherstellenExecute},
    {"AcCut", mnEdit, true, false, "Ctrl+X", {"Ausschneiden", "Cut", "Taglia"}, noText, &TMainForm::AcCutExecute},
    {"AcCopy", mnEdit, false, false, "Ctrl+C", {"&Kopieren", "Copy", "Copia"}, noText, &TMainForm::AcCopyExecute},
    {"AcInsert", mnEdit, false, false, "Ctrl+V", {"Einfügen", "Insert", "Incolla"}, noText, &TMainForm::AcInsertExecute},
    {"AcDelete", mnEdit, false, false, "Ctrl+D", {"Löschen", "Delete", "Elimina"}, noText, &TMainForm::AcDeleteExecute},
    {"AcSelectAll", mnEdit, true, false, "Ctrl+A", {"Alles auswählen", "Select all", "Seleziona tutto"}, noText, &TMainForm::AcSelectAllExecute},
    {"AcSearch", mnEdit, false, false, "Ctrl+F", {"Suchen...", "Search...", "Cerca..."}, noText, &TMainForm::AcSearchExecute},
    {"AcObjectOrder", mnEdit, false, false, "Ctrl+R", {"Objekt-Reihenfolge", "Object order", "Ordine oggetti"}, noText, &TMainForm::AcObjectOrderExecute},
    {"AcOpenPage", mnView, false, false, "", {"Funktions-Plan Seite...", "Sheet Page...", "Pagina del piano..."}, noText, &TMainForm::AcOpenPageExecute},
    {"AcUsedVars", mnView, true, false, "", {"Benutzte Variablen", "Used variable", "Variabili usate"}, noText, &TMainForm::AcUsedVarsExecute},
    {"AcViewSource", mnView, false, false, "", {"&Quelltext anzeigen", "Show source", "Mostra sorgente"}, noText, &TMainForm::AcViewSourceExecute},
    {"AcMicro", mnSettings, false, false, "", {"Microcontroller...", "Microcontroller...", "Microcontroller..."}, noText, &TMainForm::AcMicroExecute},
    {"AcProject", mnSettings, false, false, "", {"Projekt...", "Project...", "Progetto..."}, noText, &TMainForm::AcProjectExecute},
    {"AcEnvironment", mnSettings, true, false, "", {"Umgebung...", "Environment...", "Ambiente..."}, noText, &TMainForm::AcEnvironmentExecute},
    {"AcColors", mnSettings, false, false, "", {"Farben...", "Colors...", "Colori..."}, noText, &TMainForm::AcColorsExecute},
    {"AcSimulation", mnSettings, false, false, "", {"Simulation...", "Simulation...", "Simulazione..."}, noText, &TMainForm::AcSimulationExecute},
    {"AcAssembler", mnSettings, false, false, "", {"Assembler...", "Assembler...", "Assembler..."}, noText, &TMainForm::AcAssemblerExecute},
    {"AcEditDevice", mnSettings, false, false, "", {"I2C/SPI-Device...", "I2C/SPI-Device...", "I2C/SPI-Device..."}, noText, &TMainForm::AcEditDeviceExecute},
    {"AcTools", mnTools, false, false, "", {"T&ools konfigurieren...", "T&ools configuration...", "Configura t&ools..."}, noText, &TMainForm::AcToolsExecute},
    {"AcSpecial", mnWindow, false, false, "", {"&Spezial", "&Special", "&Speciale"}, noText, &TMainForm::AcSpecialExecute},
    {"AcCascade", mnWindow, false, false, "", {"Ü&berlappend", "&Cascade", "A &cascata"}, noText, &TMainForm::AcCascadeExecute},
    {"AcTile", mnWindow, false, false, "", {"&Nebeneinander", "&Tile", "A&ffianca"}, noText, &TMainForm::AcTileExecute},
    {"AcArrangeIcon", mnWindow, false, false, "", {"S&ymbole anordnen", "&Arrange icons", "Disponi &icone"}, noText, &TMainForm::AcArrangeIconExecute},
    {"AcMinimize", mnWindow, false, false, "", {"&Alle verkleinern", "&Minimize all", "&Riduci tutto"}, noText, &TMainForm::AcMinimizeExecute},
    {"AcContent", mnHelp, false, false, "F1", {"&Inhalt...", "Content...", "Sommario..."}, noText, &TMainForm::AcContentExecute},
    {"AcInfo", mnHelp, false, false, "", {"I&nfo...", "I&nfo...", "I&nfo..."}, noText, &TMainForm::AcInfoExecute},
    {"AcSim", mnNone, true, true, "", {"Simulation", "Simulation", "Simulazione"}, {"Simulation ein/aus", "Simulation on/off", "Simulazione on/off"}, &TMainForm::AcSimExecute},
    {"AcGrid", mnNone, true, true, "", {"Gitter", "Grid", "Griglia"}, {"Gitter ein/aus", "Grid on/off", "Griglia on/off"}, &TMainForm::AcGridExecute},
    {"AcShowNodes", mnNone, false, true, "", {"Knoten", "Nodes", "Nodi"}, {"Verbindungspunkte anzeigen ein/aus", "Show connection points on/off", "Mostra punti di connessione on/off"}, &TMainForm::AcShowNodesExecute},
    {"AcToggleNames", mnNone, false, true, "", {"Namen", "Names", "Nomi"}, {"Objekt-Namen, Netz-Namen anzeigen Ein/Aus", "Show object names, net names on/off", "Mostra nomi oggetti, nomi reti on/off"}, &TMainForm::AcToggleNamesExecute},
    {"AcZoomOut", mnNone, true, true, "", {"-", "-", "-"}, {"Verkleinern", "Zoom out", "Riduci"}, &TMainForm::AcZoomOutExecute},
    {"AcZoom1To1", mnNone, false, true, "", {"1:1", "1:1", "1:1"}, {"Standard", "Standard", "Standard"}, &TMainForm::AcZoom1To1Execute},
    {"AcZoomIn", mnNone, false, true, "", {"+", "+", "+"}, {"Vergrössern", "Zoom in", "Ingrandisci"}, &TMainForm::AcZoomInExecute},
};

} // namespace

// Must run before SetLanguage, which looks every menu and action up by name. Menus and actions are
// created here without text; SetLanguage gives them their captions.
void TMainForm::CreateActions()
{
    // Indexed by TMenuId, while menus_ is keyed by name.
    std::vector<QMenu*> menus;
    for (const TMenuEntry& entry : menuEntries) {
        QMenu* menu = menuBar()->addMenu(QString());
        menu->setObjectName(entry.Name);
        menus_[entry.Name] = menu;
        menus.push_back(menu);
    }
    toolsMenu_ = menus[mnTools];
    toolBar_ = addToolBar(QString());
    toolBar_->setObjectName("ToolBar1");
    toolBar_->setMovable(false);

    // Each action is parented to the main window and stored in actions_, whether or not it sits in
    // a menu.
    for (const TActionEntry& entry : actionEntries) {
        auto* action = new QAction(this);
        action->setObjectName(entry.Name);
        action->setShortcut(QKeySequence(entry.Shortcut));
        // The triggered signal's bool argument is dropped, since the slots take none.
        connect(action, &QAction::triggered, this, entry.Slot);
        actions_[entry.Name] = action;
        if (entry.Menu != mnNone) {
            if (entry.SeparatorBefore)
                menus[entry.Menu]->addSeparator();
            menus[entry.Menu]->addAction(action);
        }
        if (entry.OnToolBar) {
            // A separator is never placed first on the tool bar, even when the first tool-bar row
            // asks for one.
            if (entry.SeparatorBefore && !toolBar_->actions().isEmpty())
                toolBar_->addSeparator();
            toolBar_->addAction(action);
        }
    }
    // The Tools menu keeps its configure item and this separator; the user
    // tools follow.
    toolsMenu_->addSeparator();
    // AcSim is made checkable later, in AcSimExecute. AcToggleNames steps through four states, so
    // it stays a plain button.
    for (const char* name : {"AcGrid", "AcShowNodes"})
        actions_[name]->setCheckable(true);
    // The undo ring keeps no way forward, so Redo is offered greyed.
    actions_["AcWiederherstellen"]->setEnabled(false);
    // This replaces the table's single Ctrl+Z with a pair of shortcuts.
    actions_["AcRueckgaengig"]->setShortcuts({QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")});
}

namespace {

// A language switched at run time reaches the windows already open.
void RecaptionOpenWindows()
{
    // Empty slots in WorkWindows are skipped. Each window pointer below is checked, because only
    // some of these windows may be open.
    for (TWorkWin* sheet : WorkWindows)
        if (sheet)
            sheet->SetLanguage(Language);
    if (FehlerWindow)
        FehlerWindow->SetLanguage();
    if (SourceViewWindow)
        SourceViewWindow->SetLanguage();
    if (VarWindow)
        VarWindow->SetLanguage();
    if (EditorWindow)
        EditorWindow->SetLanguage();
}

} // namespace

// Every menu title and action text is read again from the tables. For example, AcSaveAs has noText
// as its hint, so in English its tool tip is "Save as..." and its status tip is empty.
void TMainForm::SetLanguage()
{
    UseLanguageInQt(Language);
    for (const TMenuEntry& entry : menuEntries)
        menus_[entry.Name]->setTitle(Text(entry.Caption));
    for (const TActionEntry& entry : actionEntries) {
        QAction* action = actions_[entry.Name];
        action->setText(Text(entry.Caption));
        action->setToolTip(Text(entry.Hint).isEmpty() ? Text(entry.Caption) : Text(entry.Hint));
        action->setStatusTip(Text(entry.Hint));
    }
    palette_->SetLanguage();
    // The port takes the language as a byte.
    comPort1_->Language = static_cast<uint8_t>(Language);
    bootPanel_->SetLanguage();
    devicePanel_->setToolTip(Text(devicePanelHint));
    romLabel_->setToolTip(Text(romPanelHint));
    RecaptionOpenWindows();
}

namespace {

// Lets window messages run until the about box is gone.
void WaitForAboutBox()
{
    // Returns at once when no about box exists.
    if (!DlgInfo)
        return;
    // The nested loop keeps handling window messages, and so keeps this call waiting, until the
    // object DlgInfo names sends destroyed.
    QEventLoop loop;
    QObject::connect(DlgInfo, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

void TMainForm::AcCloseExecute() { close(); }

void TMainForm::AcCascadeExecute() { sheetArea_->cascadeSubWindows(); }
void TMainForm::AcTileExecute() { sheetArea_->tileSubWindows(); }

// The loop walks the MDI area's list from last to first.
void TMainForm::AcMinimizeExecute()
{
    const QList<QMdiSubWindow*> windows = sheetArea_->subWindowList();
    for (qsizetype i = windows.size() - 1; i >= 0; --i)
        windows[i]->showMinimized();
}

// The first wait lets an about box that is already open finish first. The second wait only blocks
// if DlgInfo names a box by then; the new box itself is shown without exec.
void TMainForm::AcInfoExecute()
{
    WaitForAboutBox();
    auto* about = new TDlgInfo(false, this);
    about->show();
    WaitForAboutBox();
}

void TMainForm::AcGridExecute()
{
    // A checkable action has already changed its checked state when triggered fires, so this reads
    // the new state. StopSimulation restores Grid from the same check mark.
    EnvSettings.Grid = Action("AcGrid")->isChecked();
    ProjectRefresh();
}

void TMainForm::AcShowNodesExecute()
{
    // The stored flag is flipped directly; it is not read from the action's check mark.
    EnvSettings.Nodes = !EnvSettings.Nodes;
    ProjectRefresh();
}

void TMainForm::AcToggleNamesExecute()
{
    // The current display mode is treated as two bits and advanced by one, wrapping from 3 to 0:
    // bit 0 sets ShowNames and bit 1 sets ShowNetNames. For example, 1 becomes 2 (object names
    // off, net names on), and 3 becomes 0 (both off).
    const int mode = (EnvSettings.DisplayMode() + 1) & 3;
    EnvSettings.ShowNames = (mode & 1) != 0;
    EnvSettings.ShowNetNames = (mode & 2) != 0;
    ProjectRefresh();
}

void TMainForm::AcColorsExecute()
{
    // Runs modally; no refresh follows here.
    TDlgFarbenEinstellen dialog(this);
    dialog.exec();
}

void TMainForm::AcSimulationExecute()
{
    TDlgSimFarbenEinstellen dialog(this);
    dialog.exec();
}

// The data blocks show the pins of their functions: a changed device file
// lays them out anew.
void TMainForm::AcEditDeviceExecute()
{
    TDlgEditDevice dialog(this);
    dialog.exec();
    // The refresh follows the dialog whether it was confirmed or cancelled.
    ProjectRefresh();
}
void TMainForm::AcContentExecute()
{
    // Without a help hook, F1 does nothing.
    if (helpHook_)
        helpHook_->HelpForFocus();
}
