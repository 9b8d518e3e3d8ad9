/*
 * Drives the whole main window through real starts and closes, then reads back the settings file
 * that each run writes. The fixture points HOME and XDG_CONFIG_HOME at a fresh temporary folder
 * and resets the language and project-name globals. Start builds a TMainForm and runs its start
 * sequence, and Settings returns the raw settings text. Tests either seed the settings through
 * TInfFile before Start, or let a first start and close write them, then start again and check
 * what was restored. Where no language is stored, AnswerLanguageDialogWithEnglish must be queued
 * before Start, because the modal language dialog blocks inside it.
 */
#include "app/mainwindow/Main.h"
#include "BuildPaths.h"

#include "app/ChildWindows.h"
#include "app/dialogs/LanguageDialog.h"
#include "app/mainwindow/AboutBox.h"
#include "app/output/FehlerWindow.h"
#include "app/output/IncludeEditor.h"
#include "app/sheet/SheetWindows.h"
#include "model/InfFiles.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/Settings.h"
#include "model/SettingsFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QScreen>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Passed to TMainForm::Start as the program folder; the example plan comes from the source tree
// instead.
const std::string programFolder = TOVIRA_BINARY_DIR;
const std::string examplePlan = std::string(TOVIRA_SOURCE_DIR) + "/examples/gates.pic";

// Answers the language dialog as a user would: a click on English, then OK.
void AnswerLanguageDialogWithEnglish(bool& asked)
{
    // A zero-delay single shot runs on the next event loop pass, which is the modal loop of the
    // language dialog once Start opens it; it must be queued before Start, since Start does not
    // return until that dialog closes.
    QTimer::singleShot(0, [&asked] {
        // When no language dialog is up as the timer fires, asked stays false; the restart test
        // relies on that to prove the dialog was not shown.
        auto* dialog = qobject_cast<TDlgLang*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        asked = true;
        // The radio item is selected before OK is pressed, so the dialog accepts with that choice;
        // the first test then expects Language to be 2.
        dialog->Item(1)->click();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
}

// Whether the image holds more than a handful of colours (not a blank window).
int CountColours(const QImage& image)
{
    // Samples every fifth pixel in each direction, so a 100 by 50 image gives 20 times 10, that is
    // 200 samples; collection stops at 100 distinct colours, which also bounds the linear contains
    // search.
    QList<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            if (!colours.contains(image.pixel(x, y)) && colours.size() < 100)
                colours.append(image.pixel(x, y));
    // The result is at most 100; the screenshot test only needs it above 5.
    return static_cast<int>(colours.size());
}

// config is declared before env, so env is destroyed first and puts the variables back before the
// temporary folder goes.
class MainFormTest : public ::testing::Test {
protected:
    MainFormTest()
    {
        // The first-start test expects no stored language, which is why both variables point at
        // the fresh folder before any form exists.
        env.Set("XDG_CONFIG_HOME", config.Path().string());
        env.Set("HOME", config.Path().string());
        // Language is a global; 0 is the state in which the first start asks for it, as the
        // restart test's message states.
        Language = 0;
    }
    ~MainFormTest() override
    {
        // Reset again on teardown, because the form under test changes these globals and the next
        // test in the same process would see them.
        Language = 0;
        ProjectFileName.clear();
    }

    std::unique_ptr<TMainForm> Start(const std::vector<std::string>& args)
    {
        auto form = std::make_unique<TMainForm>();
        form->Start(programFolder, args);
        // The splash closes itself; the tests need not wait for it.
        if (DlgInfo)
            DlgInfo->close();
        // Runs pending events, such as the language timer when no dialog appeared, before the test
        // checks anything.
        QApplication::processEvents();
        return form;
    }

    std::string Settings()
    {
        // Tests search this text for upper-case KEY=value lines such as STARTMAXIMIZED=1.
        std::ifstream in(GetProgramIniName());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TTempDir config;
    TScopedEnv env;
};

TEST_F(MainFormTest, FirstStartAsksTheLanguageAndOpensMaximizedAndClosingWritesTheSettings)
{
    bool asked = false;
    AnswerLanguageDialogWithEnglish(asked);
    auto form = Start({});
    EXPECT_TRUE(asked);
    EXPECT_EQ(Language, 2);
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(form->windowTitle(), "Tovira");
    EXPECT_EQ(form->Action("AcOpen")->text(), "Open...");
    EXPECT_EQ(form->HelpFile(), "TOVIRAEN.CHM");
    // No project is open on a first start: CurrentPage is -1 here, against 0 once a project with
    // its pages is restored.
    EXPECT_EQ(CurrentPage, -1);

    // The settings appear only after an accepted close, so they are read after it.
    EXPECT_TRUE(form->close());
    const std::string settings = Settings();
    EXPECT_NE(settings.find("[WINDOWS]"), std::string::npos);
    EXPECT_NE(settings.find("STARTMAXIMIZED=1"), std::string::npos);
    // The leading newline matches WIDTH= only at the start of a line, so a longer key ending in
    // WIDTH=, like an editor window width, cannot give a false hit.
    EXPECT_EQ(settings.find("\nWIDTH="), std::string::npos) << "geometry of a maximized window is not stored";
    EXPECT_NE(settings.find("LANG=2"), std::string::npos);
    EXPECT_NE(settings.find("LASTFILE="), std::string::npos);
}

TEST_F(MainFormTest, SecondStartOpensTheLastProjectWithItsPagesAndPageZeroLast)
{
    // The example is copied into the temporary folder so anything the program writes to the
    // project stays out of the source tree.
    const std::string plan = config.File("gates.pic");
    std::filesystem::copy_file(examplePlan, plan);
    bool asked = false;
    AnswerLanguageDialogWithEnglish(asked);
    {
        // This inner block destroys the first form before the second Start, so the two never exist
        // at once.
        auto form = Start({plan});
        EXPECT_EQ(form->windowTitle(), QString::fromStdString("Tovira - [" + plan + "]"));
        EXPECT_FALSE(ObjList.empty());
        // Pages 3 and 7 are opened by hand; the close must store them as WINDOWOPEN3 and
        // WINDOWOPEN7.
        OpenSheetWindow(3);
        OpenSheetWindow(7);
        ASSERT_TRUE(form->close());
    }
    // Lets the events queued by the close and the form's destruction run before the settings are
    // read.
    QApplication::processEvents();
    const std::string settings = Settings();
    EXPECT_NE(settings.find("WINDOWOPEN3=1"), std::string::npos);
    EXPECT_NE(settings.find("WINDOWOPEN7=1"), std::string::npos);

    // Queued again only to detect the dialog: with a stored language it must not appear, so asked
    // must stay false.
    asked = false;
    AnswerLanguageDialogWithEnglish(asked);
    auto form = Start({});
    EXPECT_FALSE(asked) << "the language is asked only while none was chosen";
    EXPECT_EQ(ProjectFileName, plan);
    EXPECT_FALSE(ObjList.empty());
    // Pages 0, 3 and 7 are expected open and every other page closed; CurrentPage 0 shows page 0
    // is current.
    for (int page = 0; page < SheetPages; ++page)
        EXPECT_EQ(SheetWindowExists(page), page == 0 || page == 3 || page == 7) << page;
    EXPECT_EQ(CurrentPage, 0);

    // The PNG is kept under tests/artefacts in the build folder for a look after the run; the
    // colour count guards against a blank grab.
    const QImage shot = form->grab().toImage();
    const std::string artefacts = std::string(TOVIRA_BINARY_DIR) + "/tests/artefacts";
    std::filesystem::create_directories(artefacts);
    shot.save(QString::fromStdString(artefacts + "/main-window.png"));
    EXPECT_GT(CountColours(shot), 5);
    form->close();
}

TEST_F(MainFormTest, ALastProjectThatIsGoneIsForgotten)
{
    {
        // Seeded before Start: a stored Lang keeps the modal language dialog from blocking, and
        // LastFile names a file that was never created.
        TInfFile ini;
        ini.IniLoad(GetProgramIniName());
        ini.IniWriteInteger("Umgebung", "Lang", 1);
        ini.IniWriteString("Umgebung", "LastFile", config.File("gone.pic"));
        ini.IniFlushAndFree();
    }
    auto form = Start({});
    // The missing last project leaves no project name, the bare title and no sheet.
    EXPECT_TRUE(ProjectFileName.empty());
    EXPECT_EQ(form->windowTitle(), "Tovira");
    // Lang 1 gives the menu text and help file checked here instead of the English ones.
    EXPECT_EQ(form->Action("AcOpen")->text(), "Ö&ffnen...");
    EXPECT_EQ(form->HelpFile(), "TOVIRADE.CHM");
    EXPECT_FALSE(SheetWindowExists(0));
    form->close();
}

TEST_F(MainFormTest, TheEditorAndTheOutputWindowsReappearWhereTheyWereLeftAfterARestart)
{
    {
        TInfFile ini;
        ini.IniLoad(GetProgramIniName());
        ini.IniWriteInteger("Umgebung", "Lang", 2);
        ini.IniFlushAndFree();
    }
    // Chosen to differ from both first places checked below, so a restored geometry cannot pass by
    // chance.
    const QRect editorPlace(40, 30, 500, 300);
    const QRect messagesPlace(60, 70, 300, 200);
    {
        auto form = Start({});
        QWidget* editor = OuterOf(OpenEditorWindow());
        // OuterOf gives the widget that carries the window geometry; the editor first opens at
        // 100,100 with 1024 by 768.
        EXPECT_EQ(editor->geometry(), QRect(100, 100, 1024, 768)) << "the editor's first place";
        editor->setGeometry(editorPlace);
        QWidget* messages = OuterOf(ShowFehlerWindow());
        // Only the width and y are compared: the messages window opens 500 wide at the top, while
        // its x depends on the area width.
        EXPECT_EQ(QPoint(messages->width(), messages->y()), QPoint(500, 0)) << "first shown at the right edge";
        messages->setGeometry(messagesPlace);
        form->close();
    }
    {
        // Read from section Default; -1 as default makes a missing key fail. editorPlace
        // 40,30,500,300 maps to Left 40, Top 30, Width 500, Height 300, with state 0 for the
        // normal state.
        TInfFile ini;
        ini.IniLoad(GetProgramIniName());
        const std::pair<const char*, int> stored[] = {{"EditorWindowTop", 30}, {"EditorWindowLeft", 40},
                                                      {"EditorWindowWidth", 500}, {"EditorWindowHeight", 300},
                                                      {"EditorWindowState", 0}};
        for (const auto& [key, value] : stored)
            EXPECT_EQ(ini.IniReadInteger("Default", key, -1), value) << key;
    }

    // Third start: both windows must reopen at the places set before the close, not at their first
    // places.
    auto form = Start({});
    EXPECT_EQ(OuterOf(OpenEditorWindow())->geometry(), editorPlace);
    EXPECT_EQ(OuterOf(ShowFehlerWindow())->geometry(), messagesPlace);
    form->close();
}

// A last project that is there but cannot be read (a huge file, a folder)
// must not stop every start: it is named in a message and skipped.
TEST_F(MainFormTest, ALastProjectThatCannotBeReadIsSkippedWithItsMessage)
{
    // Two unreadable last projects: a file resized to 64 << 30 bytes, that is 68,719,476,736, and
    // a folder carrying a .pic name.
    const std::string huge = config.File("huge.pic");
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, uintmax_t{64} << 30);
    const std::string folder = config.File("folder.pic");
    std::filesystem::create_directory(folder);
    const struct {
        std::string Path;
        QString Message;
    } rows[] = {{huge, "The file is too large!"}, {folder, "This is not a file!"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Path);
        {
            TInfFile ini;
            ini.IniLoad(GetProgramIniName());
            ini.IniWriteInteger("Umgebung", "Lang", 2);
            ini.IniWriteString("Umgebung", "LastFile", row.Path);
            // WindowOpen3 is stored as well, so the test also sees that no page of the skipped
            // project is reopened.
            ini.IniWriteInteger("Windows", "WindowOpen3", 1);
            ini.IniFlushAndFree();
        }
        auto form = Start({});
        ASSERT_NE(FehlerWindow, nullptr);
        EXPECT_TRUE(FehlerWindow->Text().contains(QString::fromStdString(row.Path))) << FehlerWindow->Text().toStdString();
        EXPECT_TRUE(FehlerWindow->Text().contains(row.Message)) << FehlerWindow->Text().toStdString();
        EXPECT_TRUE(ProjectFileName.empty());
        EXPECT_EQ(form->windowTitle(), "Tovira");
        EXPECT_FALSE(SheetWindowExists(0));
        EXPECT_FALSE(SheetWindowExists(3));
        form->close();
        // Closed before the next row's start, which must show the messages window again with its
        // own path.
        CloseFehlerWindow();
    }
}

// A damaged size in the settings must not give a window whose title bar
// lies off the screen; what is written back at close is the cut size.
TEST_F(MainFormTest, OffScreenGeometryFromTheSettingsIsCutToTheScreen)
{
    {
        TInfFile ini;
        ini.IniLoad(GetProgramIniName());
        ini.IniWriteInteger("Umgebung", "Lang", 2);
        // Width and height far beyond any screen and a negative Top; StartMaximized false keeps
        // the stored geometry in use instead of maximizing.
        ini.IniWriteInteger("Windows", "Width", 100000);
        ini.IniWriteInteger("Windows", "Height", 100000);
        ini.IniWriteInteger("Windows", "Top", -50);
        ini.IniWriteBool("Windows", "StartMaximized", false);
        ini.IniFlushAndFree();
    }
    auto form = Start({});
    // availableGeometry leaves out the desktop's panels; width, height and top are checked against
    // it.
    const QRect screen = form->screen()->availableGeometry();
    EXPECT_LE(form->width(), screen.width());
    EXPECT_LE(form->height(), screen.height());
    EXPECT_GE(form->y(), 0);
    // The close writes the geometry back, and the values read must be the cut ones, not 100000.
    ASSERT_TRUE(form->close());
    TInfFile ini;
    ini.IniLoad(GetProgramIniName());
    EXPECT_LE(ini.IniReadInteger("Windows", "Width", 0), screen.width());
    EXPECT_LE(ini.IniReadInteger("Windows", "Height", 0), screen.height());
}

} // namespace
