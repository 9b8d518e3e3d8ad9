/*
 * Drives the tool list dialog, the single-tool dialog and the programs dialog through their
 * buttons and fields. It checks the global ToolSettings they change and the "Tools" keys they
 * write. Answer replaces the editor that Add and Edit would open, so those clicks return at once
 * with a scripted tool or a cancel. Tests fill ToolSettings before they make a dialog, and after
 * accept they read the file back through Stored or ReadSettingsFile.
 */
#include "SettingsFolderFixture.h"

#include "app/dialogs/ProgramsDialog.h"
#include "app/dialogs/ToolsDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

class ToolsDialogTest : public TSettingsFolderTest {
protected:
    // A key absent from the "Tools" section comes back as "<missing>", which the removal check
    // further down relies on.
    static std::string Stored(const std::string& key) { return TSettingsFolderTest::Stored("Tools", key); }

    // The dialog's editor answers with tool (or cancels when cancel).
    static void Answer(TDlgTools& dialog, const TToolEntry& tool, bool confirm = true)
    {
        // The lambda holds its own copies of tool and confirm, so a braced temporary passed in
        // stays usable at each later click; on cancel, edited is left as the dialog gave it.
        dialog.SetToolEditor([tool, confirm](TToolEntry& edited, QWidget*) {
            if (confirm)
                edited = tool;
            return confirm;
        });
    }

    static void Select(TDlgTools& dialog, int row)
    {
        QListWidget* list = dialog.List();
        // Both the current row and the click signal are set, so the dialog sees the same selection
        // a mouse click would give.
        list->setCurrentRow(row);
        emit list->itemClicked(list->item(row));
    }
};

TEST_F(ToolsDialogTest, AddTakesOnlyToolsWithTitleAndProgramAndStopsAtTen)
{
    TDlgTools dialog;
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
    EXPECT_FALSE(dialog.EditButton()->isEnabled());
    // One tool lacks a title and the other a program; the second has parameters, so only title and
    // program decide.
    for (const TToolEntry& refused : {TToolEntry{"", "/bin/true", ""}, TToolEntry{"True", "", "-x"}}) {
        Answer(dialog, refused);
        dialog.AddButton()->click();
    }
    // A valid tool that the editor cancels must stay out as well.
    Answer(dialog, {"Cancelled", "/bin/true", ""}, false);
    dialog.AddButton()->click();
    EXPECT_TRUE(ToolSettings.Tools.empty());

    // Add stays enabled before each of the MaxTools additions and turns off after the tenth, so
    // the limit is kept through the button.
    for (int i = 0; i < MaxTools; ++i) {
        EXPECT_TRUE(dialog.AddButton()->isEnabled()) << i;
        Answer(dialog, {"T" + std::to_string(i), "/bin/p" + std::to_string(i), "$HEX"});
        dialog.AddButton()->click();
    }
    EXPECT_EQ(ToolSettings.Tools.size(), 10u);
    EXPECT_FALSE(dialog.AddButton()->isEnabled());
    EXPECT_EQ(dialog.List()->count(), 10);
    EXPECT_EQ(dialog.List()->item(9)->text(), "T9");
}

TEST_F(ToolsDialogTest, EditAndDeleteActOnTheSelectedRowEvenWithEqualTitles)
{
    // Row 1 shares its title with row 0, so going by title would hit row 0; the unchanged Tools[0]
    // shows that both actions go by row.
    ToolSettings.Tools = {{"Burn", "/bin/a", ""}, {"Burn", "/bin/b", ""}, {"Other", "/bin/c", ""}};
    TDlgTools dialog;
    Select(dialog, 1);
    EXPECT_TRUE(dialog.EditButton()->isEnabled());
    Answer(dialog, {"Burn 2", "/bin/b2", "$PATH"});
    dialog.EditButton()->click();
    EXPECT_EQ(ToolSettings.Tools[0].Program, "/bin/a");
    EXPECT_EQ(ToolSettings.Tools[1].Title, "Burn 2");
    EXPECT_EQ(ToolSettings.Tools[1].Params, "$PATH");
    EXPECT_EQ(dialog.List()->item(1)->text(), "Burn 2");

    // The title is restored in the settings and the list alike, so the deletion again faces two
    // equal titles.
    ToolSettings.Tools[1].Title = "Burn";
    dialog.List()->item(1)->setText("Burn");
    Select(dialog, 1);
    dialog.DeleteButton()->click();
    ASSERT_EQ(ToolSettings.Tools.size(), 2u);
    EXPECT_EQ(ToolSettings.Tools[0].Program, "/bin/a");
    EXPECT_EQ(ToolSettings.Tools[1].Program, "/bin/c");
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled()) << "no row is selected after a deletion";
}

TEST_F(ToolsDialogTest, OkWritesTheWholeListAndItReadsBack)
{
    ToolSettings.AssemblerPath = "/usr/bin/gpasm";
    ToolSettings.LinkerPath = "/usr/bin/gplink";
    ToolSettings.Tools = {{"One", "/bin/1", "a"}, {"Two", "/bin/2", "b"}, {"Three", "/bin/3", "c"}};
    {
        TDlgTools dialog;
        dialog.accept();
    }
    EXPECT_EQ(Stored("Count"), "3");
    // Keys are numbered per tool from 0, so the third tool's title sits under "Titel2".
    EXPECT_EQ(Stored("Titel2"), "Three");
    EXPECT_EQ(Stored("Program1"), "/bin/2");
    EXPECT_EQ(Stored("Param0"), "a");

    // With the first tool gone, Two and Three move to 0 and 1, so the earlier "Titel2" must be
    // removed on the rewrite.
    ToolSettings.Tools.erase(ToolSettings.Tools.begin());
    {
        TDlgTools dialog;
        dialog.accept();
    }
    EXPECT_EQ(Stored("Count"), "2");
    EXPECT_EQ(Stored("Titel2"), "<missing>") << "keys of removed tools go";
    const TToolSettings written = ToolSettings;
    // Settings are cleared and read from the file, so the checks see what was written and not what
    // stayed in memory; the assembler path, which this dialog does not edit, must survive the
    // rewrite.
    ToolSettings = TToolSettings();
    ReadSettingsFile();
    ASSERT_EQ(ToolSettings.Tools.size(), 2u);
    EXPECT_EQ(ToolSettings.Tools[1].Title, "Three");
    EXPECT_EQ(ToolSettings.Tools[1].Params, "c");
    EXPECT_EQ(ToolSettings.AssemblerPath, written.AssemblerPath);
}

TEST_F(ToolsDialogTest, ChoosingAProgramNamesTheTool)
{
    struct TRow {
        const char* Program;
        const char* Title;
        const char* Params;
    };
    // A program named MPLAB, in any case and with either separator, becomes "&Mplab" with the
    // parameters "$MCW /nosplash". Any other program takes its file name without extension, first
    // letter upper and the rest lower, so "PICKIT2.exe" gives "Pickit2", and it keeps its
    // parameters.
    const TRow rows[] = {
        {"C:/Program Files/Microchip/MPLAB.EXE", "&Mplab", "$MCW /nosplash"},
        {"/usr/bin/mplab", "&Mplab", "$MCW /nosplash"},
        {"/opt/tools/PICKIT2.exe", "Pickit2", "kept"},
        {"/usr/local/bin/avrdude", "Avrdude", "kept"},
    };
    for (const TRow& row : rows) {
        // Each row gets a fresh dialog, so no row sees what the one before set.
        TDlgTools2 dialog({"old", "/old", "kept"});
        dialog.TakeProgram(row.Program);
        EXPECT_EQ(dialog.Program()->text(), row.Program);
        EXPECT_EQ(dialog.Title()->text(), row.Title) << row.Program;
        EXPECT_EQ(dialog.Params()->text(), row.Params) << row.Program;
    }
}

TEST_F(ToolsDialogTest, CaptionsInEachLanguage)
{
    struct TRow {
        int Language;
        const char* Tools;
        const char* Add;
        const char* Properties;
        const char* Title;
        const char* Programs;
        const char* Cancel;
    };
    const TRow rows[] = {
        {1, "Tools", "Hin&zufügen", "Tools Eigenschaften", "Titel", "Externe-Programme", "&Abbruch"},
        {2, "Tools", "&Add", "Tools properties", "Title", "External programs", "&Cancel"},
        {3, "Strumenti", "&Aggiungi", "Propriet", "Nomina", "Programmi ausiliari", "&Annulla"},
    };
    for (const TRow& row : rows) {
        Language = row.Language;
        TDlgTools tools;
        EXPECT_EQ(tools.windowTitle(), row.Tools);
        EXPECT_EQ(tools.AddButton()->text(), row.Add);
        TDlgTools2 tool({});
        EXPECT_EQ(tool.windowTitle(), row.Properties);
        QStringList labels;
        // Every child label is searched, so the check holds wherever the title caption sits.
        for (const QLabel* label : tool.findChildren<QLabel*>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(row.Title));
        TDlgProgs programs;
        EXPECT_EQ(programs.windowTitle(), row.Programs);
        QStringList buttons;
        for (const QPushButton* button : programs.findChildren<QPushButton*>())
            buttons << button->text();
        EXPECT_TRUE(buttons.contains(row.Cancel)) << buttons.join("|").toStdString();
    }
}

TEST_F(ToolsDialogTest, ProgramsDialogTakesTheLinkerBesideTheAssemblerAndStoresAllThree)
{
    ToolSettings.Tools = {{"Keep", "/bin/k", ""}};
    TDlgProgs dialog;
    // The linker is found beside the assembler: "/opt/gputils/bin/gpasm" gives
    // "/opt/gputils/bin/gplink".
    dialog.TakeAssembler("/opt/gputils/bin/gpasm");
    EXPECT_EQ(dialog.Linker()->text(), "/opt/gputils/bin/gplink");
    dialog.Ide()->setText(" /opt/mplabx/mplab_ide ");
    dialog.accept();
    EXPECT_EQ(ToolSettings.AssemblerPath, "/opt/gputils/bin/gpasm");
    EXPECT_EQ(ToolSettings.LinkerPath, "/opt/gputils/bin/gplink");
    EXPECT_EQ(Stored("Assembler"), "/opt/gputils/bin/gpasm");
    EXPECT_EQ(Stored("Linker"), "/opt/gputils/bin/gplink");
    EXPECT_EQ(Stored("IDE"), "/opt/mplabx/mplab_ide");
    EXPECT_EQ(Stored("Titel0"), "Keep") << "the tool list is written along";

    ToolSettings = TToolSettings();
    ReadSettingsFile();
    EXPECT_EQ(ToolSettings.IdePath, "/opt/mplabx/mplab_ide");
    EXPECT_EQ(ToolSettings.LinkerPath, "/opt/gputils/bin/gplink");
}

} // namespace
