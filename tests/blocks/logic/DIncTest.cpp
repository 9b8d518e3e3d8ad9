/*
 * Tests the include dialog, which edits a TOINC block's file name, length and phase. It covers how
 * the fields are shown and what their limits are, what OK writes back, and that Cancel changes
 * nothing. It also checks that the Edit button opens the file in the main window's editor. The
 * fixture starts from a block with file code.inc, length 12 and subroutine phase.
 */
#include "blocks/logic/DInc.h"

#include "MainFormFixture.h"

#include "app/output/IncludeEditor.h"
#include "blocks/logic/OINC.h"
#include "model/ObjList.h"
#include "model/ProjectHeaders.h"
#include "model/PlanGlobals.h"
#include "support/ElementFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <fstream>

#include <gtest/gtest.h>

namespace {

class IncludeDialog : public TElementTest {
protected:
    void SetUp() override
    {
        TElementTest::SetUp();
        block = static_cast<TOINC*>(CreateObjectByType(otINC, 0, 0));
        block->FileName = "code.inc";
        block->Length = 12;
        block->Phase = ipSubroutines;
    }

    TOINC* block = nullptr;
};

} // namespace

TEST_F(IncludeDialog, ShowsTheBlocksFieldsWithTheirLimits)
{
    TDlgInc dialog(*block);
    EXPECT_EQ(dialog.windowTitle(), "Include Info");
    EXPECT_EQ(dialog.Edit1->text(), "code.inc");
    EXPECT_EQ(dialog.Edit1->maxLength(), 255);
    EXPECT_EQ(dialog.Edit2->text(), "12");
    EXPECT_EQ(dialog.Edit2->maxLength(), 4);
    // The phase group has one button for each include phase.
    EXPECT_EQ(dialog.RadioGroup1->buttons().size(), IncludePhaseCount);
    EXPECT_EQ(dialog.RadioGroup1->checkedId(), ipSubroutines);
}

TEST_F(IncludeDialog, OkWritesTheFieldsBack)
{
    struct Row {
        const char* length;
        uint16_t stored;
    } rows[] = {{"345", 345}, {"x", 0}, {"-5", 0}, {"", 0}, {"9999", 9999}};
    for (const Row& row : rows) {
        TDlgInc dialog(*block);
        dialog.Edit1->setText("/lib/other.inc");
        dialog.Edit2->setText(row.length);
        dialog.RadioGroup1->button(ipInterrupt)->setChecked(true);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << row.length;
        EXPECT_EQ(block->FileName, "/lib/other.inc");
        EXPECT_EQ(block->Length, row.stored) << row.length;
        EXPECT_EQ(block->Phase, ipInterrupt);
    }
    // None of these inputs raises a message.
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(IncludeDialog, CancelKeepsTheBlock)
{
    TDlgInc dialog(*block);
    dialog.Edit1->setText("changed.inc");
    // Cancel discards the edited name, so the block keeps its earlier fields.
    dialog.reject();
    EXPECT_EQ(block->FileName, "code.inc");
    EXPECT_EQ(block->Length, 12);
}

// The editor lives in the main window's sheet area.
class IncludeDialogInMainWindow : public TMainFormTest {};

TEST_F(IncludeDialogInMainWindow, EditOpensTheFileInTheEditorAndStoresTheFields)
{
    // The project file sets the folder against which the relative name code.inc is resolved.
    ProjectFileName = folder.File("plan.pic");
    std::ofstream(folder.File("code.inc"), std::ios::binary) << "; mine\n\tnop\n";
    TOINC block(0, 0);
    block.FileName = "code.inc";
    TDlgInc dialog(block);
    dialog.Edit2->setText("7");
    dialog.RadioGroup1->button(ipMain)->setChecked(true);
    // Clicking Edit accepts the dialog, stores its fields and opens the file for editing.
    dialog.findChild<QPushButton*>("EditButton")->click();

    ASSERT_NE(EditorWindow, nullptr);
    EXPECT_EQ(EditorWindow->FileName(), folder.File("code.inc"));
    EXPECT_TRUE(EditorWindow->RichEdit()->toPlainText().startsWith("; mine"));
    EXPECT_FALSE(EditorWindow->RichEdit()->isReadOnly());
    // The text just loaded counts as unmodified.
    EXPECT_FALSE(EditorWindow->RichEdit()->document()->isModified());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(block.Length, 7);
    EXPECT_EQ(block.Phase, ipMain);
}
