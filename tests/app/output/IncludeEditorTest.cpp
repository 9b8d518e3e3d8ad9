// The include editor writes Windows-1252, as the assembler reads it: a
// character outside it is refused, never saved as another one. A save that
// cannot be made keeps the old file.

#include "MainFormFixture.h"

#include "app/output/IncludeEditor.h"
#include "model/FileErrors.h"
#include "support/FileText.h"

#include <QPlainTextEdit>

#include <filesystem>
#include <fstream>

namespace {

using TIncludeEditorTest = TMainFormTest;

TEST_F(TIncludeEditorTest, ACharacterOutsideWindows1252IsRefusedAndTheFileKept)
{
    const std::string path = folder.File("limits.inc");
    std::ofstream(path) << "; old\n";
    TEditorWindow* editor = OpenEditorWindow();
    ASSERT_TRUE(editor->LoadFile(path));

    editor->RichEdit()->setPlainText(QString::fromUtf8("; T ≤ 5 °C\n"));
    EXPECT_FALSE(editor->Save());
    EXPECT_TRUE(Shown(UnstorableTextMessage));
    EXPECT_EQ(FileText(path), "; old\n");

    editor->RichEdit()->setPlainText(QString::fromUtf8("; T < 5 °C\n"));
    EXPECT_TRUE(editor->Save());
    EXPECT_EQ(FileText(path), "; T < 5 \xB0" "C\n");
}

TEST_F(TIncludeEditorTest, ASaveThatCannotBeMadeKeepsTheOldFile)
{
    const std::string path = folder.File("protected.inc");
    std::ofstream(path) << "; old\n";
    // Write-protected by its owner: refused even for root, who could write it.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    TEditorWindow* editor = OpenEditorWindow();
    ASSERT_TRUE(editor->LoadFile(path));

    editor->RichEdit()->setPlainText("; new\n");
    EXPECT_FALSE(editor->Save());
    EXPECT_TRUE(Shown(5));
    EXPECT_EQ(FileText(path), "; old\n");
}

} // namespace
