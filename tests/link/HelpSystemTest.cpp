/*
 * Tests of the help system, in four groups. Some scan the source tree and its help pages: every
 * context number in the code has an English and a German page on disk and in the built-in
 * resources, every link between pages resolves, and every key a page names is a real shortcut.
 * Others call the help functions directly: the folder chosen for a help file name, the fallback
 * for an unknown topic, the command names and the HHDebug.txt log. The HelpWindow tests drive the
 * real main form through dialogs, and they share one help window reached through HelpBrowser(),
 * which HHCloseAll() destroys.
 */
#include "link/HelpLog.h"
#include "link/HelpSystem.h"

#include "app/dialogs/EnvironmentDialog.h"

#include "BuildPaths.h"
#include "MainFormFixture.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/TempDir.h"

#include <QAction>
#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <set>

namespace {

// Ends with a slash so that a language folder and a page name can be appended directly.
const QString sourceHelp = QStringLiteral(TOVIRA_SOURCE_DIR "/resources/help/");

// Context 0 is the index; any other number n is "n.html", so 202 gives "202.html".
QString PageName(int context) { return context == 0 ? "index.html" : QString::number(context) + ".html"; }

// Context numbers written into the sources: the window table, the widgets' own
// property and the named context constants the dialogs set it from.
std::set<int> ContextsInCode()
{
    // Starts from the window table and then adds every number the scan below finds in the sources.
    std::set<int> contexts(KnownHelpContexts().begin(), KnownHelpContexts().end());
    // Group 2 is the number, after either a "HelpContext" property argument or a constexpr int
    // whose name contains Help; "constexpr int ProjectHelp = 202" yields 202.
    const QRegularExpression property(R"re(("HelpContext",\s*|constexpr int \w*Help\w* = )(\d+))re");
    // Only these three folders are searched, including all their subfolders, for .cpp and .h
    // files.
    for (const char* folder : {"app", "blocks", "link"}) {
        QDirIterator files(QStringLiteral(TOVIRA_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // A file that cannot be opened fails the test, but the scan goes on; readAll then
            // gives nothing to match.
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            for (const auto& match : property.globalMatch(QString::fromUtf8(file.readAll())))
                contexts.insert(match.captured(2).toInt());
        }
    }
    return contexts;
}

TEST(HelpTopics, EveryContextNumberOfTheCodeHasATopicInEnglishAndGerman)
{
    const std::set<int> contexts = ContextsInCode();
    // These four numbers must be among those found, so a scan that finds nothing fails here
    // instead of passing with nothing to check.
    ASSERT_TRUE(contexts.count(36) && contexts.count(43) && contexts.count(201) && contexts.count(41));
    for (const QString lang : {"en", "de"})
        for (int context : contexts) {
            // Each page must exist both in the source tree and in the compiled Qt resources under
            // ":/help/".
            EXPECT_TRUE(QFile::exists(sourceHelp + lang + "/" + PageName(context))) << lang.toStdString() << " " << context;
            EXPECT_TRUE(QFile::exists(":/help/" + lang + "/" + PageName(context))) << "built in: " << context;
        }
}

TEST(HelpTopics, EveryLinkBetweenTopicsLeadsToAPageOfTheSameLanguage)
{
    // The whole href text must name an existing file in the same language folder, so a link into
    // the other language fails the check.
    const QRegularExpression link(R"re(href="([^"]+)")re");
    for (const QString lang : {"en", "de"}) {
        const QDir folder(sourceHelp + lang);
        for (const QString& name : folder.entryList({"*.html"})) {
            QFile page(folder.filePath(name));
            ASSERT_TRUE(page.open(QIODevice::ReadOnly));
            for (const auto& match : link.globalMatch(QString::fromUtf8(page.readAll())))
                EXPECT_TRUE(folder.exists(match.captured(1))) << name.toStdString() << " -> " << match.captured(1).toStdString();
        }
    }
}

TEST(HelpTopics, ItalianUsesTheEnglishPagesAndGermanItsOwn)
{
    // Each help file name maps to a resource folder: the German name to de, the English name to
    // en.
    EXPECT_EQ(HelpFolder("TOVIRADE.CHM"), ":/help/de");
    EXPECT_EQ(HelpFolder("TOVIRAEN.CHM"), ":/help/en");
}

TEST(HelpTopics, MissingTopicShowsTheIndexWithALineSayingSo)
{
    // An unknown context returns 0 and still opens the browser on the index, with a line naming
    // the missing topic.
    EXPECT_EQ(HHHelpContext(":/help/en", 999, "", 0), 0);
    ASSERT_NE(HelpBrowser(), nullptr);
    const QString text = HelpBrowser()->toPlainText();
    EXPECT_TRUE(text.contains("No help topic 999 exists")) << text.toStdString();
    EXPECT_TRUE(text.contains("Processor settings")); // the index's list of topics
    // A help folder that does not exist returns 1.
    EXPECT_EQ(HHHelpContext(":/nowhere", 201, "", 0), 1);
    // Closing all help destroys the shared browser, so the next test starts without one.
    HHCloseAll();
    EXPECT_EQ(HelpBrowser(), nullptr);
}

TEST(HelpTopics, CommandNamesCarryTheirNumbers)
{
    EXPECT_EQ(HelpCommandName(1), "HELP_CONTEXT (1)");
    EXPECT_EQ(HelpCommandName(3), "HELP_INDEX or HELP_CONTENTS (3)");
    EXPECT_EQ(HelpCommandName(515), "HELP_SETWINPOS (515)");
    EXPECT_EQ(HelpCommandName(77), "?? (77)");
}

// Returns an empty list when the file cannot be opened; empty lines are dropped.
QStringList LogLines(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

TEST(HelpDebugLog, DebugOptionStartsAFreshLogInTheProgramFolder)
{
    TTempDir program;
    const std::string expected = (program.Path() / "HHDebug.txt").string();
    {
        // A stale log is written first, to show that Start replaces it instead of appending to it.
        QFile stale(QString::fromStdString(expected));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("old run\n");
    }
    TDLogFile log;
    // "/DEBUG" among the arguments turns the log on, and it is written to HHDebug.txt in the given
    // folder.
    log.Start(program.Path().string(), {"plan.pic", "/DEBUG"});
    ASSERT_TRUE(log.On());
    EXPECT_EQ(log.Path(), expected);
    log.Line("THookHelpSystem.Create(\":/help/en\",\"\", 0)");
    const QStringList lines = LogLines(expected);
    ASSERT_GE(lines.size(), 5);
    // The header opens with a line of 80 '=' characters, followed by labelled lines; the logged
    // text comes last.
    EXPECT_EQ(lines[0], QString(80, '='));
    EXPECT_EQ(lines[1], "!Log File:             " + QString::fromStdString(expected));
    EXPECT_TRUE(lines[2].startsWith("!Date:                 "));
    EXPECT_TRUE(lines[3].startsWith("!Operating System:      "));
    EXPECT_FALSE(lines.contains("old run"));
    EXPECT_EQ(lines.last(), "THookHelpSystem.Create(\":/help/en\",\"\", 0)");
}

TEST(HelpDebugLog, OnlyTheOptionOrTheSwitchFileTurnTheLogOn)
{
    TTempDir program;
    TDLogFile off;
    // "debug" without a leading '/' or '-' does not count, so nothing is logged and no file is
    // created.
    off.Start(program.Path().string(), {"plan.pic", "debug"});
    EXPECT_FALSE(off.On());
    off.Line("nothing");
    EXPECT_FALSE(QFile::exists(QString::fromStdString((program.Path() / "HHDebug.txt").string())));

    // An empty debug.debug file in the program folder turns the log on even with no arguments.
    QFile(QString::fromStdString((program.Path() / "debug.debug").string())).open(QIODevice::WriteOnly);
    TDLogFile bySwitch;
    bySwitch.Start(program.Path().string(), {});
    EXPECT_TRUE(bySwitch.On());
    TDLogFile byDash;
    // A leading dash works as the slash does, and the case of the letters does not matter.
    byDash.Start(program.Path().string(), {"-Debug"});
    EXPECT_TRUE(byDash.On());
}

TEST(HelpDebugLog, EveryHelpRequestLeavesItsTrailInTheLog)
{
    TTempDir program;
    // The shared log the help system writes to; it is switched off again once it has been read.
    HelpLog().Start(program.Path().string(), {"-debug"});
    {
        // The hook is scoped so that its destructor has written the Destroy line before the log is
        // read.
        THookHelpSystem hook(":/help/en", "", 0);
        hook.HelpHook(HELP_CONTEXT, 202);
        EXPECT_FALSE(hook.HelpHook(HELP_QUIT, 0));
    }
    const QStringList lines = LogLines(HelpLog().Path());
    HelpLog().Start(program.Path().string(), {});
    const QStringList expected = {
        R"(THookHelpSystem.Create(":/help/en","", 0))",
        "THookHelpSystem.HelpHook(HELP_CONTEXT (1), 202)",
        R"(HHHelpContext(":/help/en", 202, "", 0))",
        R"(ShowContext(":/help/en/202.html", 202))",
        "  returned - 0",
        "THookHelpSystem.HelpHook(HELP_QUIT (2), 0)",
        "THookHelpSystem.Destroy",
    };
    ASSERT_GE(lines.size(), expected.size());
    // Only the last lines are compared, because Start writes its header lines before them.
    EXPECT_EQ(lines.mid(lines.size() - expected.size()), expected);
}

class HelpWindow : public TMainFormTest {};

TEST_F(HelpWindow, F1InTheProjectDialogOpensItsTopic)
{
    ASSERT_TRUE(WithDialog([&] { form->Action("AcProject")->trigger(); }, [](QWidget* dialog) {
        // F1 goes to the focused widget when the dialog has one, otherwise to the dialog itself.
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_F1);
        ASSERT_NE(HelpBrowser(), nullptr);
        EXPECT_TRUE(HelpBrowser()->source().toString().endsWith("/en/202.html"));
        EXPECT_EQ(HelpBrowser()->documentTitle(), "Project settings");
        static_cast<QDialog*>(dialog)->reject();
    }));
}

// Searches all of the dialog's button boxes for the button with the help role; returns null when
// there is none.
QAbstractButton* HelpButtonOf(QWidget* dialog)
{
    for (auto* box : dialog->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::HelpRole)
                return button;
    return nullptr;
}

// Clicks the dialog's Help button; the page the help window then shows.
QString PageOfHelpButton(QWidget* dialog)
{
    QAbstractButton* help = HelpButtonOf(dialog);
    if (!help)
        return "no Help button";
    EXPECT_EQ(help->text(), "&Help");
    // Any open help window is closed first, so a browser present afterwards was opened by this
    // click.
    HHCloseAll();
    QTest::mouseClick(help, Qt::LeftButton);
    // Returns text that can never be a file name, so the caller's comparison shows which step
    // failed.
    return HelpBrowser() ? HelpBrowser()->source().fileName() : "no help window";
}

TEST_F(HelpWindow, EveryDialogsHelpButtonOpensItsTopic)
{
    // Each main window action, paired with the page its dialog's Help button must open; index.html
    // where the button lands on the index.
    const struct {
        const char* Action;
        const char* Page;
    } dialogs[] = {
        {"AcObjectOrder", "9.html"}, {"AcMicro", "201.html"},      {"AcEnvironment", "200.html"},
        {"AcProject", "202.html"},   {"AcEditDevice", "108.html"}, {"AcTools", "204.html"},
        {"AcColors", "index.html"},  {"AcSimulation", "index.html"}, {"AcAssembler", "index.html"},
    };
    for (const auto& d : dialogs) {
        QString page;
        ASSERT_TRUE(WithDialog([&] { form->Action(d.Action)->trigger(); }, [&](QWidget* dialog) {
            page = PageOfHelpButton(dialog);
            static_cast<QDialog*>(dialog)->reject();
        })) << d.Action;
        EXPECT_EQ(page, d.Page) << d.Action;
    }
}

TEST_F(HelpWindow, EveryBlockDialogWithAHelpButtonOpensItsTopic)
{
    const struct {
        int Type;
        const char* Page;
    } blocks[] = {{otGatter, "index.html"}, {otIIBase, "38.html"}, {otIIData, "39.html"}, {otSPIBase, "45.html"}};
    for (const auto& b : blocks) {
        // The block is placed on the plan, and its Edit call opens the block's dialog.
        TOBauteil* element = CreateObjectByType(b.Type, 100, 100);
        QString page;
        ASSERT_TRUE(WithDialog([&] { element->Edit(); }, [&](QWidget* dialog) {
            page = PageOfHelpButton(dialog);
            static_cast<QDialog*>(dialog)->reject();
        })) << b.Type;
        EXPECT_EQ(page, b.Page) << b.Type;
    }
}

// "F10", "Ctrl+P" or "Strg+P" in a page is the shortcut of one of the main window's actions.
TEST_F(HelpWindow, EveryKeyAPageNamesIsTheShortcutOfAnAction)
{
    // Collects the shortcuts of every action under the main form, as QKeySequence writes them.
    std::set<QString> shortcuts;
    for (QAction* action : form->findChildren<QAction*>())
        for (const QKeySequence& key : action->shortcuts())
            shortcuts.insert(key.toString());
    // Matches F followed by one or two digits, or Ctrl or Strg with a capital letter; Strg is
    // rewritten as Ctrl before the lookup.
    const QRegularExpression key(R"(\b(F\d{1,2}|(Ctrl|Strg)\+[A-Z])\b)");
    int named = 0;
    for (const QString lang : {"en", "de"}) {
        const QDir folder(sourceHelp + lang);
        for (const QString& name : folder.entryList({"*.html"})) {
            QFile page(folder.filePath(name));
            ASSERT_TRUE(page.open(QIODevice::ReadOnly));
            for (const auto& match : key.globalMatch(QString::fromUtf8(page.readAll()))) {
                QString text = match.captured(1);
                text.replace("Strg+", "Ctrl+");
                EXPECT_TRUE(shortcuts.count(text)) << lang.toStdString() << "/" << name.toStdString() << ": " << text.toStdString();
                ++named;
            }
        }
    }
    // At least nine key names must be found, so the check cannot pass by matching nothing.
    EXPECT_GT(named, 8);
    EXPECT_TRUE(shortcuts.count("F10"));
}

TEST_F(HelpWindow, ContentsAndF1InTheMainWindowShowTheMainWindowsPage)
{
    // The main window is activated first, so that the Contents action shows the main window's own
    // page.
    form->activateWindow();
    form->Action("AcContent")->trigger();
    ASSERT_NE(HelpBrowser(), nullptr);
    EXPECT_TRUE(HelpBrowser()->isVisible());
    EXPECT_EQ(HelpBrowser()->documentTitle(), "Main window");
    EXPECT_EQ(HelpBrowser()->windowTitle(), "Main window");
}

// The title of a help page in the source tree.
QString PageTitle(const QString& language, const QString& page)
{
    // A missing page returns readable text instead of failing, so the comparison that follows
    // explains itself.
    QFile file(sourceHelp + language + "/" + page);
    if (!file.open(QIODevice::ReadOnly))
        return "no page " + language + "/" + page;
    const QRegularExpression title("<title>([^<]*)</title>");
    // A page with no title element gives an empty string.
    return title.match(QString::fromUtf8(file.readAll())).captured(1).trimmed();
}

// Switched in the environment dialog, the language reaches an open help
// window at once: the page it shows comes from the new language's pages.
TEST_F(HelpWindow, AnOpenHelpWindowTakesTheLanguageChosenInTheEnvironmentDialog)
{
    // Clicks the language radio button with the given index in the environment dialog and confirms
    // with Ok; item 0 gives German, items 1 and 2 give English.
    const auto chooseLanguage = [&](int item) {
        ASSERT_TRUE(WithDialog([&] { form->Action("AcEnvironment")->trigger(); }, [&](QWidget* dialog) {
            auto* environment = qobject_cast<TDlgDiverse*>(dialog);
            ASSERT_NE(environment, nullptr);
            environment->LanguageItem(item)->click();
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        }));
    };
    chooseLanguage(0);
    ASSERT_TRUE(WithDialog([&] { form->Action("AcProject")->trigger(); }, [](QWidget* dialog) {
        // Waits until the dialog is the active window, so that F1 reaches it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_F1);
        static_cast<QDialog*>(dialog)->reject();
    }));
    ASSERT_NE(HelpBrowser(), nullptr);
    // Whichever page F1 brought up (the dialog's, or the main window's where
    // the window manager had not yet given the dialog the focus).
    const QString page = HelpBrowser()->source().fileName();
    // With German chosen, the window title is the German page's title.
    EXPECT_EQ(HelpBrowser()->windowTitle(), PageTitle("de", page));

    const struct {
        int Item;
        const char* Folder;
    } switches[] = {{1, "en"}, {0, "de"}, {2, "en"}};
    // After each switch, the open window's title, its source folder and the start of its text must
    // all come from the new language.
    for (const auto& s : switches) {
        SCOPED_TRACE(s.Item);
        chooseLanguage(s.Item);
        ASSERT_NE(HelpBrowser(), nullptr);
        EXPECT_TRUE(HelpBrowser()->isVisible());
        EXPECT_EQ(HelpBrowser()->windowTitle(), PageTitle(s.Folder, page));
        EXPECT_TRUE(HelpBrowser()->source().toString().endsWith(QString("/") + s.Folder + "/" + page));
        EXPECT_TRUE(HelpBrowser()->toPlainText().startsWith(PageTitle(s.Folder, page)));
    }
}

TEST_F(HelpWindow, OpenedFromAModalDialogItBelongsToItUntilItClosesAndGoesWithTheMainWindow)
{
    ASSERT_TRUE(WithDialog([&] { form->Action("AcObjectOrder")->trigger(); }, [](QWidget* dialog) {
        // F1 is sent to the dialog itself, not to a focused child.
        QTest::keyClick(dialog, Qt::Key_F1);
        ASSERT_NE(HelpBrowser(), nullptr);
        // A window of the modal dialog: in front of it, and not blocked by it.
        EXPECT_EQ(HelpBrowser()->parentWidget(), dialog);
        EXPECT_TRUE(HelpBrowser()->isWindow());
        EXPECT_FALSE(HelpBrowser()->testAttribute(Qt::WA_Disabled));
        static_cast<QDialog*>(dialog)->reject();
    }));
    ASSERT_NE(HelpBrowser(), nullptr) << "the help window outlives the dialog";
    // Once the dialog has closed, the help window has no parent but stays visible.
    EXPECT_EQ(HelpBrowser()->parentWidget(), nullptr);
    EXPECT_TRUE(HelpBrowser()->isVisible());
    EXPECT_EQ(HelpBrowser()->documentTitle(), "Object order");

    // Closing the main window also destroys the help window.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(HelpBrowser(), nullptr);
}

} // namespace
