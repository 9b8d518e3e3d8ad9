/*
 * Checks the external-object dialog: loading a .c14 file fills the name and description fields,
 * and only OK copies the name, path, code lines and pins into the block and stores the file's
 * folder in the settings. A file that fails to load is reported with ExtObjFileMessage and leaves
 * the block as it was, as does Cancel after a good load. A negative offset is refused with file
 * and line, and the project saved afterwards reads back. The fixture writes a good and a damaged
 * file into a temporary folder, creates one block and restores the external-object path
 * afterwards.
 */
#include "blocks/periph/DExtObj.h"

#include "app/platform/QtDialogOpener.h"
#include "blocks/periph/OExtObj.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/Settings.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The info section becomes the description and the two lines under ADD__MAIN become the block's
// main code. The test expects two pins after OK, matching the two declarations under ;#VARS.
const char* const objectText = ";#INFO_BEGIN\nAdds two bytes.\n;#INFO_END\n;#SUB\nADD__MAIN\n\tmovf INP_A,W\n"
                               "\tmovwf OUTP_S\n;#VARS\n; INP_A : INT8;\n; OUTP_S : INT8;\n";

class ExtObjDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        CurrentPage = 0;
        savedPath_ = EnvSettings.ExtObjPath;
        block = static_cast<TOExtObj*>(CreateObjectByType(otEXTOBJ, 0, 0));
        good = dir.File("ADDER.c14");
        // Binary mode writes the \n line ends unchanged on every platform.
        std::ofstream(good, std::ios::binary) << objectText;
        damaged = dir.File("BROKEN.c14");
        std::ofstream(damaged, std::ios::binary) << ";#VARS\n; INP_A : ARRAY 0;\n";
    }
    void TearDown() override
    {
        ClearProject();
        EnvSettings.ExtObjPath = savedPath_;
    }
    // Matches the catalogue text of message n anywhere inside each recorded message, not a number
    // in the heading.
    bool Shown(int n) const
    {
        for (const TRecordedMessage& m : sink.Messages)
            if (m.Text.find(MessageText(n)) != std::string::npos)
                return true;
        return false;
    }
    int PinCount() const
    {
        int n = 0;
        for (TOBauteil* child = block->FirstChild; child; child = child->NextSibling)
            ++n;
        return n;
    }

    TOExtObj* block = nullptr;
    TTempDir dir;
    std::string good;
    std::string damaged;
    TRecordingSink sink;

private:
    std::string savedPath_;
};

// Through the dialog opener, as a release of the right button over the block opens it.
TEST_F(ExtObjDialog, LoadingAFileAndOkGiveTheBlockItsNamePinsAndText)
{
    TQtDialogOpener opener(nullptr);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TDlgExtObj*>(QApplication::activeModalWidget())) {
            shown = true;
            // The name field gets ADDER, the file name ADDER.c14 without its extension, and the
            // description is the text between the INFO markers.
            EXPECT_TRUE(dialog->LoadFile(QString::fromStdString(good)));
            EXPECT_EQ(dialog->Edit1->text().toStdString(), "ADDER");
            EXPECT_EQ(dialog->Memo1->toPlainText().toStdString(), "Adds two bytes.");
            EXPECT_EQ(PinCount(), 0) << "nothing changes before OK";
            dialog->accept();
        }
    });
    block->Edit();
    ASSERT_TRUE(shown);
    EXPECT_EQ(block->ObjectName, "ADDER");
    EXPECT_EQ(block->FilePath, good);
    EXPECT_EQ(block->Content.Main, (std::vector<std::string>{"\tmovf INP_A,W", "\tmovwf OUTP_S"}));
    EXPECT_EQ(PinCount(), 2);
    EXPECT_EQ(EnvSettings.ExtObjPath, dir.Path().string());
}

TEST_F(ExtObjDialog, ADamagedFileIsReportedAndCancelKeepsTheBlockAsItWas)
{
    {
        TDlgExtObj dialog(*block);
        ASSERT_TRUE(dialog.LoadFile(QString::fromStdString(good)));
        dialog.accept();
    }
    // Copy of the content after the first good load; every later step must leave the block's
    // content equal to it.
    const TExtObjContent before = block->Content;
    {
        TDlgExtObj dialog(*block);
        // The failed load keeps the name field at the previously loaded ADDER, and OK afterwards
        // leaves the content as it was.
        EXPECT_FALSE(dialog.LoadFile(QString::fromStdString(damaged)));
        EXPECT_TRUE(Shown(ExtObjFileMessage));
        EXPECT_EQ(dialog.Edit1->text().toStdString(), "ADDER");
        dialog.accept();
    }
    EXPECT_EQ(block->Content, before);
    EXPECT_EQ(PinCount(), 2);
    {
        TDlgExtObj dialog(*block);
        std::ofstream(dir.File("OTHER.c14"), std::ios::binary) << ";#VARS\n; INP_B : BOOLEAN;\n";
        ASSERT_TRUE(dialog.LoadFile(QString::fromStdString(dir.File("OTHER.c14"))));
        dialog.reject();
    }
    EXPECT_EQ(block->Content, before);
    EXPECT_EQ(block->ObjectName, "ADDER");
}

// A declaration the project could not hold again (a negative offset) is
// refused when the file is read, naming file and line, so the project the
// user saves next still opens.
TEST_F(ExtObjDialog, NegativeOffsetIsRefusedAtReadingAndTheSavedProjectOpensAgain)
{
    const std::string negative = dir.File("NEG.c14");
    std::ofstream(negative, std::ios::binary) << ";#VARS\n; X : INT8 ABSOLUTE BUF+-2;\n";
    TQtDialogOpener opener(nullptr);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TDlgExtObj*>(QApplication::activeModalWidget())) {
            shown = true;
            EXPECT_FALSE(dialog->LoadFile(QString::fromStdString(negative)));
            dialog->accept();
        }
    });
    block->Edit();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(Shown(ExtObjFileMessage));
    const std::string& text = sink.Messages.back().Text;
    EXPECT_NE(text.find(negative), std::string::npos) << text;
    EXPECT_NE(text.find("line 2"), std::string::npos) << text;
    EXPECT_TRUE(block->Content.Vars.empty());

    // Writing, clearing and reading the project back must succeed and bring back the one block.
    const std::string project = dir.File("plan.pic");
    WriteProjectFile(project);
    ClearProject();
    EXPECT_EQ(ReadProjectFile(project), prLoaded);
    EXPECT_EQ(ObjList.size(), 1u);
}

} // namespace
