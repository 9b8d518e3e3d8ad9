// The parameter line of a Tools-menu entry: "$" words and the arguments.

#include "model/ProjectHeaders.h"
#include "model/ToolParams.h"
#include "support/TempDir.h"

#include <fstream>

#include <gtest/gtest.h>

namespace {

// One row of the expansion table: the project file to set, the parameter line to expand, and the
// line that must come back.
struct TExpandRow {
    const char* Project;
    const char* Params;
    const char* Expected;
};

// In these rows a "$" word ends at a blank. Only "PATH" in capitals gives the project's folder,
// with its trailing slash. Any other word, in the case typed, replaces the project's extension. A
// result holding a blank comes back in quotes. A "$" followed by a blank stays as it is. In
// "$ASM$HEX" only the first word is replaced.
const TExpandRow expandRows[] = {
    {"/a/b.pic", "$HEX", "/a/b.HEX"},
    {"/a/b.pic", "$hex /nosplash", "/a/b.hex /nosplash"},
    {"/a/b.pic", "-f $PATH", "-f /a/"},
    {"/my plans/b.pic", "$PATH", "\"/my plans/\""},
    {"/my plans/b.pic", "$MCW /nosplash", "\"/my plans/b.MCW\" /nosplash"},
    {"/a/b.pic", "$Path", "/a/b.Path"},
    {"/a/b.pic", "cost $ 5", "cost $ 5"},
    {"/a/b.pic", "$ASM$HEX", "/a/b.ASM$HEX"},
    {"/a/b.pic", "", ""},
};

TEST(ToolParams, DollarWordsNameTheProjectFolderOrAFileBesideTheProject)
{
    // ProjectFileName is global, so it is saved here and put back after the loop; the loop keeps
    // going when a row fails, so the restore always runs.
    const std::string saved = ProjectFileName;
    for (const TExpandRow& row : expandRows) {
        ProjectFileName = row.Project;
        EXPECT_EQ(ExpandToolParams(row.Params), row.Expected) << row.Params;
    }
    ProjectFileName = saved;
}

TEST(ToolParams, DollarWordNamesTheFileTheBuildWroteWhateverItsCase)
{
    const std::string saved = ProjectFileName;
    // The files exist on disk so that the expansion can look for them, and their names differ in
    // case from the words asked for ("$lst" must find "b.Lst").
    TTempDir folder;
    for (const char* name : {"b.hex", "b.Lst", "b.ERR", "b.err"})
        std::ofstream(folder.File(name)) << "x";
    ProjectFileName = folder.File("b.pic");
    EXPECT_EQ(ExpandToolParams("$HEX"), folder.File("b.hex"));
    EXPECT_EQ(ExpandToolParams("$lst"), folder.File("b.Lst"));
    // Both b.ERR and b.err exist here, so the case-blind match alone could not choose between
    // them.
    EXPECT_EQ(ExpandToolParams("$ERR"), folder.File("b.ERR")) << "the exact name wins";
    EXPECT_EQ(ExpandToolParams("$COD"), folder.File("b.COD")) << "no such file: as typed";
    ProjectFileName = saved;
}

struct TSplitRow {
    const char* Line;
    std::vector<std::string> Args;
};

TEST(ToolParams, SplitsAtBlanksOutsideQuotes)
{
    // Blanks outside quotes separate arguments, and runs of blanks or blanks at the ends give no
    // empty argument. Quotes are dropped and join what touches them into one argument ("-o\"x
    // y\"z" gives "-ox yz"). A bare pair of quotes still gives one empty argument.
    const TSplitRow rows[] = {
        {"", {}},
        {"  a   b ", {"a", "b"}},
        {"\"/my plans/b.MCW\" /nosplash", {"/my plans/b.MCW", "/nosplash"}},
        {"-o\"x y\"z", {"-ox yz"}},
        {"\"\"", {""}},
    };
    for (const TSplitRow& row : rows)
        EXPECT_EQ(SplitToolParams(row.Line), row.Args) << row.Line;
}

} // namespace
