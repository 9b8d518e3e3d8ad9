// Error lines of the assembler decoded to the file and line they point at.

#include "codegen/AsmErrorLine.h"

#include <gtest/gtest.h>

namespace {

struct TErrorLineRow {
    const char* Case;
    const char* Line;
    const char* FileName;
    int LineNumber;
};

const TErrorLineRow errorLineRows[] = {
    {"drive and blank in the path", "Error[113]   C:\\Work Dir\\main.asm 42 : Symbol not previously defined", "C:\\Work Dir\\main.asm", 42},
    {"include file as gpasm writes it", "Error[181]   faulty.inc 3 : Unknown opcode: \"NOPE_OP\"", "faulty.inc", 3},
    {"several blanks in a folder", "Error[113]   /home/u/my  plan/a b.asm 7 : text: with colon", "/home/u/my  plan/a b.asm", 7},
    {"warning with one blank of padding", "Warning[231] /p/x.asm 12 : Found lower case match", "/p/x.asm", 12},
    {"four-digit number with less padding", "Error[1234]  x.asm 9 : text", "x.asm", 9},
    {"no line number before the colon", "Error[113]   main.asm: text", "", 1},
    {"number that is no number", "Error[113]   main.asm abc : text", "main.asm", 1},
    {"empty line", "", "", 1},
    {"no bracket: path from column 14", "Message      C:\\a.asm 5 : text", "C:\\a.asm", 5},
};

// The rows with blanks inside the path show that the file name runs from its start column to the
// blank before the number. This holds whether the heading is padded to that column or, without a
// bracket, the path starts at column 14.
TEST(AsmErrorLine, GivesTheFileAndTheNumberBetweenTheLastTwoBlanksBeforeTheColon)
{
    for (const TErrorLineRow& row : errorLineRows) {
        const TAsmErrorPlace place = ParseAsmErrorLine(row.Line);
        EXPECT_EQ(place.FileName, row.FileName) << row.Case;
        EXPECT_EQ(place.LineNumber, row.LineNumber) << row.Case;
    }
}

} // namespace
