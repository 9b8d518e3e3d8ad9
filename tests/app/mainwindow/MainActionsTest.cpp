/*
 * Drives the main window's actions the way a user does and checks the project state that each one
 * leaves behind: shortcuts and captions in three languages, edit and view commands, the page,
 * search and object-order dialogs, creating, saving and opening projects, saving and loading
 * macros, and the arrangement of child windows. Modal dialogs are handled through the fixture's
 * WithDialog, which runs an action and hands any dialog that opens to a callback. The checks read
 * shared globals such as ObjList, ProjectUnchanged, ProjectFileName and CurrentPage, and each test
 * sets these up itself before triggering actions on `form`. Messages shown to the user are
 * captured in `sink`.
 */
#include "MainFormFixture.h"

#include "SheetTestSupport.h"

#include "app/dialogs/NewProjectDialog.h"
#include "app/dialogs/ObjectOrderDialog.h"
#include "app/dialogs/OpenPageDialog.h"
#include "app/dialogs/SearchDialog.h"
#include "app/platform/FileDialogs.h"
#include "app/sheet/SheetWindows.h"
#include "app/sheet/UndoRing.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OINC.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OText.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/RecordStream.h"
#include "model/Settings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <utility>

namespace {

using TMainActionsTest = TMainFormTest;

// Writes the bytes in binary mode, so no line-ending translation happens, and replaces any
// existing file at the path.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Each action's shortcut must stay the same in every language, while its caption follows Language.
TEST_F(TMainActionsTest, ShortcutsAndCaptionsInThreeLanguages)
{
    struct TRow {
        const char* action;
        const char* shortcut;
        const char* de;
        const char* en;
        const char* it;
    };
    const TRow rows[] = {
        {"AcNeu", "Ctrl+N", "Neu...", "New...", "Nuovo..."},
        {"AcOpen", "Ctrl+O", "Ö&ffnen...", "Open...", "Apri..."},
        {"AcSave", "Ctrl+S", "Speichern", "Save", "Salva"},
        {"AcSaveAs", "", "Speichern unter...", "Save as...", "Salva con nome..."},
        {"AcMacOpen", "", "Macro laden...", "Load macro...", "Carica macro..."},
        {"AcMacSave", "", "Macro speichern...", "Save macro...", "Salva macro..."},
        {"AcBuild", "F10", "Build HEX-File...", "Build HEX-File...", "Build HEX-File..."},
        {"AcPrint", "Ctrl+P", "&Drucken...", "Print...", "Stampa..."},
        {"AcPrinterSettings", "", "Drucker einrichten...", "Printer settings...", "Impostazioni stampante..."},
        {"AcClose", "Alt+F4", "B&eenden", "&Close", "&Esci"},
        {"AcRueckgaengig", "Ctrl+Z", "Rückgängig", "Undo", "Annulla"},
        {"AcWiederherstellen", "Ctrl+Y", "Wiederherstellen", "Redo", "Ripristina"},
        {"AcSelectAll", "Ctrl+A", "Alles auswählen", "Select all", "Seleziona tutto"},
        {"AcCopy", "Ctrl+C", "&Kopieren", "Copy", "Copia"},
        {"AcInsert", "Ctrl+V", "Einfügen", "Insert", "Incolla"},
        {"AcCut", "Ctrl+X", "Ausschneiden", "Cut", "Taglia"},
        {"AcDelete", "Ctrl+D", "Löschen", "Delete", "Elimina"},
        {"AcSearch", "Ctrl+F", "Suchen...", "Search...", "Cerca..."},
        {"AcObjectOrder", "Ctrl+R", "Objekt-Reihenfolge", "Object order", "Ordine oggetti"},
        {"AcOpenPage", "", "Funktions-Plan Seite...", "Sheet Page...", "Pagina del piano..."},
        {"AcSpecial", "", "&Spezial", "&Special", "&Speciale"},
        {"AcArrangeIcon", "", "S&ymbole anordnen", "&Arrange icons", "Disponi &icone"},
        {"AcContent", "F1", "&Inhalt...", "Content...", "Sommario..."},
    };
    // Language 1 selects German, 2 English and 3 Italian captions, matching the caption choice in
    // the loop below.
    for (int language = 1; language <= 3; ++language) {
        Language = language;
        form->SetLanguage();
        for (const TRow& row : rows) {
            QAction* action = form->Action(row.action);
            ASSERT_NE(action, nullptr) << row.action;
            EXPECT_EQ(action->shortcut(), QKeySequence(row.shortcut)) << row.action;
            const char* caption = language == 1 ? row.de : language == 2 ? row.en : row.it;
            EXPECT_EQ(action->text(), QString::fromUtf8(caption)) << row.action << " language " << language;
        }
    }
    // QAction::shortcut() returns only the first key sequence, so the second Undo shortcut is
    // looked for in the full list.
    EXPECT_TRUE(form->Action("AcRueckgaengig")->shortcuts().contains(QKeySequence("Alt+Backspace")));
    // English is restored so that later caption checks in the run see the same language.
    Language = 2;
    form->SetLanguage();
}

TEST_F(TMainActionsTest, ShortcutsRunTheirActions)
{
    AddGate(0, 100, 100);
    OpenSheetWindow(0);
    // The form must be the active window for QTest's key sequences to reach its shortcuts.
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    QSignalSpy selectAll(form->Action("AcSelectAll"), &QAction::triggered);
    QTest::keySequence(form.get(), QKeySequence("Ctrl+A"));
    EXPECT_EQ(selectAll.count(), 1);
    // Selection is stored in Value, where 1 means selected.
    EXPECT_EQ(ObjList.Head()->Value, 1);
    QSignalSpy remove(form->Action("AcDelete"), &QAction::triggered);
    QTest::keySequence(form.get(), QKeySequence("Ctrl+D"));
    EXPECT_EQ(remove.count(), 1);
    EXPECT_EQ(CountOnPage(0), 0);
}

// Edit and view actions: state before, the action, state after.
TEST_F(TMainActionsTest, EditAndViewActions)
{
    // Each row gives an action name, a setup run before the action is triggered and the checks run
    // after it.
    struct TRow {
        const char* action;
        std::function<void()> before;
        std::function<void()> after;
    };
    const std::vector<TRow> rows = {
        {"AcSelectAll", [] { AddGate(0, 100, 100); AddGate(1, 100, 100); },
         [this] {
             EXPECT_EQ(ObjList.at(0)->Value, 1);
             EXPECT_EQ(ObjList.at(1)->Value, 0) << "other pages keep their selection";
             EXPECT_EQ(ProjectUnchanged, 1);
         }},
        {"AcDelete", [] { AddGate(0, 100, 100)->Value = 1; AddGate(0, 300, 100); },
         [this] {
             EXPECT_EQ(CountOnPage(0), 1);
             EXPECT_EQ(ProjectUnchanged, 0);
             EXPECT_TRUE(form->Action("AcRueckgaengig")->isEnabled());
         }},
        {"AcDelete", [] { AddGate(0, 100, 100); },
         [] {
             EXPECT_EQ(CountOnPage(0), 1) << "nothing selected, nothing deleted";
             EXPECT_EQ(ProjectUnchanged, 1);
         }},
        {"AcCut", [] { AddGate(0, 100, 100)->Value = 1; },
         [this] {
             EXPECT_EQ(CountOnPage(0), 0);
             EXPECT_EQ(ProjectUnchanged, 0);
             EXPECT_TRUE(form->Action("AcRueckgaengig")->isEnabled());
         }},
        {"AcInsert", [this] { AddGate(0, 100, 100)->Value = 1; form->AcCopyExecute(); },
         [] {
             EXPECT_EQ(CountOnPage(0), 2);
             EXPECT_EQ(ProjectUnchanged, 0);
         }},
        {"AcRueckgaengig", [this] { AddGate(0, 100, 100)->Value = 1; form->AcDeleteExecute(); ProjectUnchanged = 1; },
         [] {
             EXPECT_EQ(CountOnPage(0), 1);
             EXPECT_EQ(ProjectUnchanged, 0);
         }},
        {"AcWiederherstellen", [] { AddGate(0, 100, 100); },
         [] {
             EXPECT_EQ(CountOnPage(0), 1);
             EXPECT_EQ(ProjectUnchanged, 1);
         }},
        {"AcZoomIn", [] { CurrentWorkWindow()->SheetSetZoom(4000); }, [] { EXPECT_EQ(CurrentWorkWindow()->Zoom(), 3000); }},
        {"AcZoomOut", [] { CurrentWorkWindow()->SheetSetZoom(4000); }, [] { EXPECT_EQ(CurrentWorkWindow()->Zoom(), 5000); }},
        {"AcZoom1To1", [] { CurrentWorkWindow()->SheetSetZoom(7000); },
         [] { EXPECT_EQ(CurrentWorkWindow()->Zoom(), 4000); }},
        {"AcShowNodes", [] { EnvSettings.Nodes = false; }, [] { EXPECT_TRUE(EnvSettings.Nodes); }},
        {"AcToggleNames", [] { EnvSettings.ShowNames = true; EnvSettings.ShowNetNames = true; },
         [] {
             EXPECT_FALSE(EnvSettings.ShowNames);
             EXPECT_FALSE(EnvSettings.ShowNetNames);
         }},
    };
    // Every row starts from an empty plan, no undo files, page 0 open and an unchanged project, so
    // no row depends on the ones before it.
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.action);
        ObjList.Clear();
        UndoDeleteTempFiles();
        OpenSheetWindow(0);
        ProjectUnchanged = 1;
        row.before();
        form->Action(row.action)->trigger();
        row.after();
    }
}

TEST_F(TMainActionsTest, PageDialogOpensTheNumberedPageAndOtherNumbersOpenPageZero)
{
    struct TRow {
        const char* text;
        int page;
    };
    // The typed number counts pages from 1, so "5" opens page 4 and "254" opens page 253. Zero,
    // negative numbers, non-numbers and "300" all open page 0.
    for (const TRow row : {TRow{"5", 4}, TRow{"1", 0}, TRow{"254", 253}, TRow{"300", 0}, TRow{"0", 0},
                           TRow{"x", 0}, TRow{"-3", 0}}) {
        CloseAllSheetWindows();
        EXPECT_TRUE(WithDialog([&] { form->AcOpenPageExecute(); },
                               [&](QWidget* dialog) {
                                   auto* page = qobject_cast<TDlgOpenPage*>(dialog);
                                   ASSERT_NE(page, nullptr);
                                   page->Number()->setText(row.text);
                                   page->accept();
                               }));
        EXPECT_TRUE(SheetWindowExists(row.page)) << row.text;
        EXPECT_EQ(CurrentPage, row.page) << row.text;
    }
    CloseAllSheetWindows();
    // Because all sheets were closed just before, a cancelled dialog leaves CurrentPage at -1.
    WithDialog([&] { form->AcOpenPageExecute(); }, Cancel);
    EXPECT_EQ(CurrentPage, -1) << "a cancelled page dialog opens nothing";
}

TEST_F(TMainActionsTest, SearchFindsOneMatchPerClickInListOrder)
{
    // Each gate is placed 100 further right than the previous one, using the list size as its
    // index.
    for (const char* name : {"TR1", "LG1", "TR2", "TRX"})
        AddGate(0, 100 + 100 * static_cast<int>(ObjList.size()), 100)->Name = name;
    std::vector<std::string> found;
    WithDialog([&] { form->AcSearchExecute(); },
               [&](QWidget* dialog) {
                   auto* search = qobject_cast<TDlgSuchen*>(dialog);
                   search->Field()->setText("TR*");
                   // Each click selects one match and clears the earlier one, so the names are
                   // collected after every click. There are four clicks for three matches: the
                   // fourth adds nothing, and the search does not start over.
                   for (int click = 0; click < 4; ++click) {
                       search->SearchButton()->click();
                       for (const auto& element : ObjList)
                           if (element->Value)
                               found.push_back(element->Name);
                   }
                   search->reject();
               });
    EXPECT_EQ(found, (std::vector<std::string>{"TR1", "TR2", "TRX"}));
    EXPECT_EQ(SearchText, "TR*");
    // These calls show that a name without a wildcard must match exactly and that the match is
    // case-sensitive.
    EXPECT_TRUE(SearchNameMatches("LG1", "LG1"));
    EXPECT_FALSE(SearchNameMatches("LG12", "LG1"));
    EXPECT_FALSE(SearchNameMatches("lg1", "LG*"));
}

TEST_F(TMainActionsTest, ObjectOrderMarksTheProjectModifiedOnlyWhenSomethingMoved)
{
    AddGate(0, 100, 100)->Name = "A";
    AddGate(0, 300, 100)->Name = "B";
    ProjectUnchanged = 1;
    // Accepting without moving anything leaves the project unchanged.
    WithDialog([&] { form->AcObjectOrderExecute(); }, [](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->accept(); });
    EXPECT_EQ(ProjectUnchanged, 1);
    WithDialog([&] { form->AcObjectOrderExecute(); },
               [](QWidget* dialog) {
                   auto* order = qobject_cast<TDlgObRf*>(dialog);
                   // Moving row 1 to the top puts "B" first in the list and moves both list
                   // selections to row 0.
                   order->Names()->setCurrentRow(1);
                   order->ToTop()->click();
                   EXPECT_EQ(order->Names()->currentRow(), 0);
                   EXPECT_EQ(order->Numbers()->currentRow(), 0);
                   order->accept();
               });
    EXPECT_EQ(ObjList.Head()->Name, "B");
    EXPECT_EQ(ProjectUnchanged, 0);
}

TEST_F(TMainActionsTest, ObjectOrderListsAnIncludeBlockByItsFileName)
{
    AddGate(0, 100, 100)->Name = "A";
    auto* include = static_cast<TOINC*>(CreateObjectByType(otINC, 300, 100));
    // An include block appears in the dialog under its FileName, and it can be moved to the top
    // like a gate.
    include->FileName = "delays.inc";
    QStringList names;
    WithDialog([&] { form->AcObjectOrderExecute(); }, [&](QWidget* dialog) {
        auto* order = qobject_cast<TDlgObRf*>(dialog);
        order->Names()->setCurrentRow(1);
        order->ToTop()->click();
        for (int row = 0; row < order->Names()->count(); ++row)
            names << order->Names()->item(row)->text();
        order->reject();
    });
    EXPECT_EQ(names, (QStringList{"delays.inc", "A"}));
}

TEST_F(TMainActionsTest, TheSaveActionFollowsTheModifiedStateWithinHalfASecond)
{
    ProjectUnchanged = 0;
    // Save is enabled by a timer, not at once, so the test waits up to 600 ms for it to follow
    // each ProjectUnchanged value.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Action("AcSave")->isEnabled(); }, 600));
    ProjectUnchanged = 1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Action("AcSave")->isEnabled(); }, 600));
}

TEST_F(TMainActionsTest, NewProjectGetsAFolderOfItsOwnAndStartsModified)
{
    // A 100-character name is limited to 45. The path is base/name/name.pic, a missing trailing
    // separator is added, and an empty name gives an empty path.
    EXPECT_EQ(NewProjectNameMaximum(std::string(100, 'x')), 45);
    EXPECT_EQ(NewProjectPath("/b/", "P"), "/b/P/P.pic");
    EXPECT_EQ(NewProjectPath("/b", "P"), "/b/P/P.pic");
    EXPECT_EQ(NewProjectPath("/b/", ""), "");

    const std::string expected = folder.File("Plant/Plant.pic");
    EXPECT_TRUE(WithDialog([&] { form->AcNeuExecute(); },
                           [&](QWidget* dialog) {
                               auto* neu = qobject_cast<TDlgNeu*>(dialog);
                               ASSERT_NE(neu, nullptr);
                               EXPECT_EQ(neu->ProjectName()->text(), "Noname");
                               neu->ProjectName()->setText("Plant");
                               EXPECT_EQ(neu->Path()->text().toStdString(), expected);
                               EXPECT_TRUE(neu->Warning()->text().isEmpty());
                               static_cast<QDialog*>(neu)->accept();
                           }));
    EXPECT_EQ(ProjectFileName, expected);
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("Plant")));
    // The title has the " - " form here, while the project is still unsaved and modified.
    EXPECT_EQ(form->windowTitle().toStdString(), "Tovira - [" + expected + "]");
    EXPECT_TRUE(SheetWindowExists(0));
    EXPECT_EQ(ProjectUnchanged, 0);

    // A base folder typed without its trailing separator still holds the project.
    ProjectUnchanged = 1;
    // The trailing separators are removed so the base folder is typed as a user would type it. The
    // last check shows that the name was not simply appended to it, as in "...Lamp".
    std::string typedBase = folder.File("");
    while (typedBase.back() == '/')
        typedBase.pop_back();
    EXPECT_TRUE(WithDialog([&] { form->AcNeuExecute(); },
                           [&](QWidget* dialog) {
                               auto* neu = qobject_cast<TDlgNeu*>(dialog);
                               ASSERT_NE(neu, nullptr);
                               neu->BaseFolder()->clear();
                               QTest::keyClicks(neu->BaseFolder(), QString::fromStdString(typedBase));
                               neu->ProjectName()->clear();
                               QTest::keyClicks(neu->ProjectName(), "Lamp");
                               QTest::keyClick(neu->ProjectName(), Qt::Key_Return);
                           }));
    EXPECT_EQ(ProjectFileName, folder.File("Lamp/Lamp.pic"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("Lamp")));
    EXPECT_FALSE(std::filesystem::exists(typedBase + "Lamp"));

    // Even a cancelled New dialog leaves the project unnamed and the title bare.
    ProjectUnchanged = 1;
    WithDialog([&] { form->AcNeuExecute(); }, Cancel);
    EXPECT_TRUE(ProjectFileName.empty());
    EXPECT_EQ(form->windowTitle(), "Tovira");
}

TEST_F(TMainActionsTest, SaveOfAnUnnamedProjectProposesNonameAndACancelLeavesItUnnamed)
{
    AddGate(0, 100, 100);
    ProjectUnchanged = 0;
    QString proposed;
    // Save on an unnamed project opens a file dialog that proposes NONAME.PIC in the fixture
    // folder.
    EXPECT_TRUE(WithDialog([&] { form->AcSaveExecute(); },
                           [&](QWidget* dialog) {
                               auto* files = qobject_cast<QFileDialog*>(dialog);
                               proposed = files->selectedFiles().value(0);
                               Cancel(dialog);
                           }));
    EXPECT_EQ(proposed.toStdString(), folder.File("NONAME.PIC"));
    EXPECT_TRUE(ProjectFileName.empty()) << "a cancelled Save As names nothing";
    EXPECT_EQ(ProjectUnchanged, 0);
    EXPECT_FALSE(Exists(folder.File("NONAME.PIC")));

    const std::string target = folder.File("plan.pic");
    EXPECT_TRUE(WithDialog([&] { form->AcSaveExecute(); },
                           [&](QWidget* dialog) { ChooseFile(dialog, QString::fromStdString(target)); }));
    EXPECT_EQ(ProjectFileName, target);
    EXPECT_TRUE(Exists(target));
    EXPECT_EQ(ProjectUnchanged, 1);
    // After a successful save the title has no " - " before the path.
    EXPECT_EQ(form->windowTitle().toStdString(), "Tovira [" + target + "]");
    // Only the file name is kept as the last save name, not the whole path.
    EXPECT_EQ(LastSaveFileName(), "plan.pic");
}

TEST_F(TMainActionsTest, SaveAsThatCannotWriteKeepsTheOldNameAndReportsIt)
{
    const std::string plan = OpenExample();
    ProjectUnchanged = 0;
    const std::string blocked = folder.File("missing/plan.pic");
    // The folder is created just long enough for the dialog to accept the path and is removed
    // straight after, so it is the write that fails.
    WithDialog([&] { form->AcSaveAsExecute(); },
               [&](QWidget* dialog) {
                   auto* files = qobject_cast<QFileDialog*>(dialog);
                   files->selectFile(QString::fromStdString(blocked));
                   // The dialog refuses folders that do not exist; the
                   // write is what fails here.
                   std::filesystem::create_directories(folder.File("missing"));
                   static_cast<QDialog*>(files)->accept();
                   std::filesystem::remove_all(folder.File("missing"));
               });
    EXPECT_TRUE(Shown(6)) << "the message says the folder is missing";
    EXPECT_EQ(ProjectFileName, plan);
    EXPECT_EQ(form->windowTitle().toStdString(), "Tovira - [" + plan + "]");
    EXPECT_EQ(ProjectUnchanged, 0);
}

TEST_F(TMainActionsTest, OpenStopsWhenClosingTheCurrentProjectIsCancelled)
{
    const std::string plan = OpenExample();
    AddGate(0, 600, 600);
    ProjectUnchanged = 0;
    const size_t before = ObjList.size();
    // The prepared answer cancels the prompt about closing the modified project, so the open
    // dialog never appears and WithDialog returns false.
    sink->Answers = {mrCancel};
    EXPECT_FALSE(WithDialog([&] { form->AcOpenExecute(); }, Cancel)) << "no open dialog after the cancel";
    EXPECT_EQ(ObjList.size(), before);
    EXPECT_EQ(ProjectFileName, plan);
    EXPECT_EQ(ProjectUnchanged, 0);
}

TEST_F(TMainActionsTest, OpenListsProjectFilesInEitherLetterCaseAndShowsOnlyPageZero)
{
    const std::string plan = OpenExample("UPPER.PIC");
    OpenSheetWindow(4);
    std::ofstream(folder.File("lower.pic")) << "x";
    QStringList listed;
    EXPECT_TRUE(WithDialog([&] { form->AcOpenExecute(); },
                           [&](QWidget* dialog) {
                               auto* files = qobject_cast<QFileDialog*>(dialog);
                               QStringList patterns;
                               const QString filter = files->selectedNameFilter();
                               // The patterns between the parentheses of the selected filter are
                               // split at spaces and applied with QDir, which shows that both
                               // upper- and lowercase names are listed.
                               const QString inside = filter.section('(', 1).section(')', 0, 0);
                               patterns = inside.split(' ', Qt::SkipEmptyParts);
                               listed = QDir(QString::fromStdString(folder.Path().string()))
                                            .entryList(patterns, QDir::Files, QDir::Name);
                               ChooseFile(dialog, QString::fromStdString(plan));
                           }));
    EXPECT_EQ(listed, (QStringList{"UPPER.PIC", "lower.pic"}));
    EXPECT_EQ(ProjectFileName, plan);
    EXPECT_FALSE(ObjList.empty());
    // Opening a project closes the page 4 sheet that was open before and shows only page 0.
    for (int page = 0; page < SheetPages; ++page)
        EXPECT_EQ(SheetWindowExists(page), page == 0) << page;
}

TEST_F(TMainActionsTest, ACancelledOpenDialogLeavesTheClosedProjectUnnamed)
{
    // Opening closes the current project before the file dialog appears, so a cancel leaves
    // nothing open.
    OpenExample();
    WithDialog([&] { form->AcOpenExecute(); }, Cancel);
    EXPECT_TRUE(ObjList.empty());
    EXPECT_TRUE(ProjectFileName.empty());
    EXPECT_EQ(form->windowTitle(), "Tovira");
}

// A refused read forgets the file's name: the next Save asks for a name
// instead of overwriting the file that could not be read.
TEST_F(TMainActionsTest, ARefusedReadClearsNameAndCaptionWithItsMessage)
{
    // Two images of the same one-gate plan are built, one without and one with a password. The
    // password is cleared afterwards, so later writes are unprotected.
    std::vector<uint8_t> open, locked;
    {
        ObjList.Clear();
        AddGate(0, 100, 100);
        open = WriteProjectBytes();
        ProjectSettings.Password = "secret";
        locked = WriteProjectBytes();
        ProjectSettings.Password.clear();
        ObjList.Clear();
    }
    struct TRow {
        const char* name;
        std::vector<uint8_t> bytes;
        int message;
    };
    // Neither a few bytes that are not a project nor a file cut 10 bytes short can be read.
    std::vector<uint8_t> banner = {5, 'H', 'e', 'l', 'l', 'o'};
    std::vector<uint8_t> truncated(open.begin(), open.end() - 10);
    // The password prompt is answered with Cancel.
    TRecordingOpener opener;
    SetDialogOpener(&opener);
    const std::vector<TRow> rows = {
        {"banner.pic", banner, 99},
        {"password.pic", locked, 9},
        {"truncated.pic", truncated, DamagedFileMessage},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        sink->Messages.clear();
        const std::string path = folder.File(row.name);
        WriteBytes(path, row.bytes);
        // The size taken before the attempt shows that the cancelled Save that follows did not
        // touch the file.
        const auto before = std::filesystem::file_size(path);
        EXPECT_TRUE(WithDialog([&] { form->AcOpenExecute(); },
                               [&](QWidget* dialog) { ChooseFile(dialog, QString::fromStdString(path)); }));
        EXPECT_TRUE(Shown(row.message));
        EXPECT_TRUE(ProjectFileName.empty());
        EXPECT_EQ(form->windowTitle(), "Tovira");
        EXPECT_TRUE(ObjList.empty());
        AddGate(0, 100, 100);
        ProjectUnchanged = 0;
        // With the name forgotten, Save opens a file dialog instead of writing, and WithDialog
        // returns true.
        EXPECT_TRUE(WithDialog([&] { form->AcSaveExecute(); }, Cancel)) << "Save asks for a name";
        EXPECT_EQ(std::filesystem::file_size(path), before);
        ProjectUnchanged = 1;
    }
    SetDialogOpener(nullptr);
}

TEST_F(TMainActionsTest, OpenRefusesAHugeFileByNameAndKeepsItsBytes)
{
    const std::string huge = folder.File("huge.pic");
    std::ofstream(huge).close();
    // A file of 64 << 30 bytes (64 GiB) is created by resizing, and the open is refused with a
    // message that names the path.
    std::filesystem::resize_file(huge, uintmax_t{64} << 30);
    EXPECT_TRUE(WithDialog([&] { form->AcOpenExecute(); },
                           [&](QWidget* dialog) { ChooseFile(dialog, QString::fromStdString(huge)); }));
    ASSERT_EQ(sink->Messages.size(), 1u);
    EXPECT_EQ(sink->Messages[0].Heading, "Error 234");
    EXPECT_NE(sink->Messages[0].Text.find(huge), std::string::npos);
    EXPECT_TRUE(ProjectFileName.empty());
    EXPECT_TRUE(ObjList.empty());
    EXPECT_EQ(std::filesystem::file_size(huge), uintmax_t{64} << 30);
}

// Ctrl+S on a file the user made read-only: every press says so, also after
// the fifth, and the file keeps its content and protection.
TEST_F(TMainActionsTest, EveryFailedSaveOfAReadOnlyProjectIsReported)
{
    const std::string plan = OpenExample();
    const auto before = std::filesystem::file_size(plan);
    // Mode 0444 makes the file read-only for everyone.
    std::filesystem::permissions(plan, static_cast<std::filesystem::perms>(0444));
    AddGate(0, 600, 600);
    ProjectUnchanged = 0;
    // The Save action follows the modified state on a half-second timer.
    for (int wait = 0; wait < 100 && !form->Action("AcSave")->isEnabled(); ++wait)
        QTest::qWait(10);
    // Eleven presses must produce eleven messages, so a repeated failure is never silenced.
    for (int press = 0; press < 11; ++press)
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(sink->Messages.size(), 11u);
    for (const TRecordedMessage& message : sink->Messages) {
        EXPECT_EQ(message.Heading, "Error 232");
        EXPECT_NE(message.Text.find(plan), std::string::npos);
    }
    EXPECT_EQ(ProjectUnchanged, 0);
    EXPECT_EQ(std::filesystem::file_size(plan), before);
    EXPECT_EQ(std::filesystem::status(plan).permissions() & std::filesystem::perms::mask,
              static_cast<std::filesystem::perms>(0444));
    // Write permission is given back so the fixture can remove the folder.
    std::filesystem::permissions(plan, std::filesystem::perms::owner_all);
}

// A comment font from a hand-edited settings file reaches the plan without
// a dialog; Save refuses it by its character and the file stays.
TEST_F(TMainActionsTest, SaveRefusesATextTheFileCannotHoldAndKeepsTheFile)
{
    const std::string plan = OpenExample();
    const std::vector<uint8_t> before = ReadWholeFile(plan);
    // The text object takes its font from EnvSettings when it is created; std::exchange swaps the
    // font in for that one call, and it is restored right after.
    const std::string font = std::exchange(EnvSettings.CommentFont, "文泉驛");
    CreateObjectByType(otText, 600, 600);
    EnvSettings.CommentFont = font;
    ProjectUnchanged = 0;
    form->AcSaveExecute();
    ASSERT_EQ(sink->Messages.size(), 1u);
    EXPECT_EQ(sink->Messages[0].Heading, "Error 541");
    // The message names the file and quotes the first character that cannot be saved together with
    // its code point.
    EXPECT_NE(sink->Messages[0].Text.find(plan + ": \"文\" (U+6587)"), std::string::npos) << sink->Messages[0].Text;
    EXPECT_EQ(ReadWholeFile(plan), before);
    EXPECT_EQ(ProjectUnchanged, 0);
}

TEST_F(TMainActionsTest, MacroSaveAndLoadWithUndoAndAFailedLoadThatChangesNothing)
{
    OpenSheetWindow(0);
    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 100, 100));
    MacroEnter(macro);
    AddGate(MacroPage, 100, 100);
    form->UpdateActionStates();
    // Inside a macro, saving the macro is offered and loading one is not.
    EXPECT_TRUE(form->Action("AcMacSave")->isEnabled());
    EXPECT_FALSE(form->Action("AcMacOpen")->isEnabled());
    const std::string file = folder.File("New macro.mac");
    QString proposed;
    EXPECT_TRUE(WithDialog([&] { form->AcMacSaveExecute(); },
                           [&](QWidget* dialog) {
                               proposed = qobject_cast<QFileDialog*>(dialog)->selectedFiles().value(0);
                               qobject_cast<QDialog*>(dialog)->accept();
                           }));
    // The save dialog proposes "New macro.mac" in the fixture folder; accepting it writes the file
    // and leaves the macro open for editing.
    EXPECT_EQ(proposed.toStdString(), file);
    EXPECT_TRUE(Exists(file));
    EXPECT_TRUE(InMacro) << "the macro is still being edited";
    MacroLeave();
    form->UpdateActionStates();

    ObjList.Clear();
    UndoDeleteTempFiles();
    ProjectUnchanged = 1;
    EXPECT_TRUE(WithDialog([&] { form->AcMacOpenExecute(); },
                           [&](QWidget* dialog) { ChooseFile(dialog, QString::fromStdString(file)); }));
    // The loaded macro arrives as the only object, selected, at X 20. It marks the project
    // modified and can be undone.
    ASSERT_EQ(ObjList.size(), 1u);
    EXPECT_EQ(ObjList.Head()->Typ, otMacro);
    EXPECT_EQ(ObjList.Head()->Value, 1) << "selected";
    EXPECT_EQ(ObjList.Head()->X, 20);
    EXPECT_EQ(ProjectUnchanged, 0);
    EXPECT_TRUE(form->Action("AcRueckgaengig")->isEnabled());
    form->AcRueckgaengigExecute();
    EXPECT_TRUE(ObjList.empty()) << "undo takes the loaded macro back";

    const std::string broken = folder.File("broken.mac");
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Half of the saved macro file is kept to make a file that cannot be read completely.
    bytes.resize(bytes.size() / 2);
    WriteBytes(broken, bytes);
    AddGate(0, 300, 300);
    ProjectUnchanged = 1;
    UndoDeleteTempFiles();
    EXPECT_TRUE(WithDialog([&] { form->AcMacOpenExecute(); },
                           [&](QWidget* dialog) { ChooseFile(dialog, QString::fromStdString(broken)); }));
    // The failed load leaves the one gate, the unchanged state and an empty undo history as they
    // were.
    EXPECT_TRUE(Shown(8));
    EXPECT_EQ(ObjList.size(), 1u) << "nothing half-read stays in the plan";
    EXPECT_EQ(ProjectUnchanged, 1);
    EXPECT_FALSE(UndoAvailable());
}

TEST_F(TMainActionsTest, SpecialLayoutPutsTheOutputWindowsAtTheRightEdge)
{
    form->resize(1400, 900);
    // Adds an empty child window with the given object name; the layout finds the output windows
    // by these names.
    auto add = [&](const char* name) {
        auto* content = new QWidget;
        content->setObjectName(name);
        QMdiSubWindow* frame = form->SheetArea()->addSubWindow(content);
        frame->show();
        return frame;
    };
    QMdiSubWindow* vars = add("VarWindow");
    QMdiSubWindow* source = add("QWindow");
    form->AcSpecialExecute();
    const int width = form->MainClientWidth();
    // VarWindow takes the rightmost 250 pixels and QWindow the 600 to its left, so QWindow starts
    // at width − 850. With VarWindow gone, QWindow moves to width − 600.
    EXPECT_EQ(vars->geometry(), QRect(width - 250, 0, 250, form->MainClientHeight()));
    EXPECT_EQ(source->geometry(), QRect(width - 850, 0, 600, form->MainClientHeight()));
    delete vars;
    form->AcSpecialExecute();
    EXPECT_EQ(source->geometry().left(), width - 600);
    delete source;
}

TEST_F(TMainActionsTest, MinimizedWindowsAreArrangedAlongTheBottomEdge)
{
    OpenSheetWindow(0);
    OpenSheetWindow(1);
    form->AcMinimizeExecute();
    form->AcArrangeIconExecute();
    QList<QMdiSubWindow*> frames = form->SheetArea()->subWindowList();
    ASSERT_GE(frames.size(), 2);
    // Minimized frames are arranged from x 0, each starting where the previous one ends, and they
    // share one bottom edge.
    int left = 0;
    for (QMdiSubWindow* frame : frames) {
        EXPECT_TRUE(frame->isMinimized());
        EXPECT_EQ(frame->x(), left);
        EXPECT_EQ(frame->geometry().bottom(), frames[0]->geometry().bottom());
        left += frame->width();
    }
}

} // namespace
