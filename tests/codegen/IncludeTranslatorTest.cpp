// The include-file translator: lines rebuilt, words counted, labels recorded,
// banks and pages selected, symbols renamed; hostile files refused calmly.

#include <gtest/gtest.h>

#include "EmitterText.h"
#include "codegen/GEN.h"
#include "codegen/IncludeTranslator.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "support/EmitterDevice.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <fstream>

namespace {

using TLines = std::vector<std::string>;

// One case of the table: the device loaded, the label prefix set, the include text, and the output
// lines and program counter it must give.
struct TTranslationRow {
    const char* Case;
    const char* Device;
    const char* Prefix;
    const char* Source;
    TLines Expected;
    int32_t Words; // program counter after the translation (bytes on PIC18)
};

// COUNT lies in bank 1 (bank 0 on PIC18, outside the access bank), FLAGS in
// the PIC18 access bank.
void PlaceVariables(TEmitterDevice& device)
{
    // On the 14-bit parts 0xA0 lies in bank 1 and 0x20 in bank 0, which is why the rows that touch
    // COUNT expect RP0 set and RP1 cleared.
    if (Core16Bit) {
        device.PlaceVariable("COUNT", 0x100);
        device.PlaceVariable("FLAGS", 0x20);
    } else {
        device.PlaceVariable("COUNT", 0xA0);
        device.PlaceVariable("FLAGS", 0x20);
    }
}

// Matches by the number at the end of the heading after a space, so message 197 is not taken for
// 97.
bool IsMessage(const TRecordedMessage& message, int n)
{
    return message.Heading.ends_with(" " + std::to_string(n));
}

struct TTranslated {
    TLines Lines;
    int32_t Counter = 0;
    std::vector<TRecordedMessage> Messages;
};

// Loads the device and its variables, calls GenClearLabels and GenClearRenames, starts a pass on
// page 0 and sets the prefix only for this translation, clearing it afterwards so later calls
// start without one.
TTranslated Translate(const std::string& device, const std::string& prefix, const std::string& source)
{
    TEmitterDevice loaded(device, true);
    EXPECT_TRUE(loaded.Loaded()) << device;
    PlaceVariables(loaded);
    TRecordingSink sink;
    GenClearLabels();
    GenClearRenames();
    StartEmitterPass();
    GenUpdatePage(0);
    IncLabelPrefix = prefix;
    TranslateIncludeText(source, "test.inc");
    IncLabelPrefix.clear();
    // The messages are copied out before the sink goes out of scope.
    return {TextLines(), ProgramCounter, sink.Messages};
}

TEST(IncludeTranslator, RebuildsLinesAndCountsWords)
{
    // Worked counts: the loop row is two bank lines, DECFSZ and GOTO, 4 words; DT "Ab", 0 is two
    // characters and one value, 3; $FF and %101 become 255 and 5 while 0x0F keeps its hex form; on
    // PIC18 the counter is in bytes, so MOVFF (4) plus DT 1,2 (4) gives 8, INCF FLAGS without a
    // destination gets no ,A suffix, and the PIC18F8722 row gives 2+2+2+4+2 = 12, with the call to
    // a near label emitted as RCALL.
    const TTranslationRow rows[] = {
        {"label, counting loop, jump back", "PIC16F887", "", "LOOP\n\tDECFSZ COUNT,F\n\tGOTO LOOP\n",
         {"LOOP:", "\tBSF STATUS,RP0\t; Bank 1", "\tBCF STATUS,RP1\t; Bank 1", "\tDECFSZ COUNT,F",
          "\tGOTO LOOP"},
         4},
        {"label with colon and instruction on its line", "PIC16F887", "", "start: nop\n",
         {"START:", "\tNOP"}, 1},
        {"DT counts a word per value", "PIC16F887", "", "\tdt 1, 2, 3\n", {"\tDT 1, 2, 3"}, 3},
        {"DT counts a word per character of a string", "PIC16F887", "", "\tDT \"Ab\", 0\n",
         {"\tDT \"Ab\", 0"}, 3},
        {"DE counts nothing", "PIC16F887", "", "\tDE 1, 2, 3\n", {"\tDE 1, 2, 3"}, 0},
        {"DATA counts a word per value", "PIC16F887", "", "\tDATA 7,8\n", {"\tDATA 7,8"}, 2},
        {"numbers in decimal, hexadecimal and binary", "PIC16F887", "",
         "\tMOVLW $FF\n\tIORLW %101\n\tANDLW 0x0F\n", {"\tMOVLW 255", "\tIORLW 5", "\tANDLW 0X0F"}, 3},
        {"#DEFINE of a bit operand", "PIC16F887", "", "#define LED PORTB,0\n\tbsf LED\n",
         {"\tBCF STATUS,RP0\t; Bank 0", "\tBCF STATUS,RP1\t; Bank 0", "\tBSF PORTB,0"}, 3},
        {"EQU defines no label and no code", "PIC16F887", "", "LIMIT EQU 10 ; top\n",
         {"LIMIT\tEQU 10\t; top"}, 0},
        {"comments kept as they stand", "PIC16F887", "", "; Hello World\n\tnop ; Wait Here\n",
         {"; Hello World", "\tNOP\t; Wait Here"}, 1},
        {"label prefix on labels and calls", "PIC16F887", "X_", "SUB\n\treturn\n\tcall SUB\n",
         {"X_SUB:", "\tRETURN", "\tCALL X_SUB"}, 2},
        {"numeric CALL and GOTO", "PIC16F887", "", "\tcall 5\n\tgoto 6\n", {"\tCALL 5", "\tGOTO 6"}, 2},
        {"relative GOTO", "PIC16F887", "", "\tgoto $+1\n\tnop\n", {"\tGOTO $+1", "\tNOP"}, 2},
        {"indented directive copied unchanged", "PIC16F887", "", "\tlist p=16f887\n", {"\tlist p=16f887"}, 0},
        {"PAGESEL copied, no words", "PIC16F887", "", "\tpagesel far\n", {"\tpagesel far"}, 0},
        {"END ends the translation", "PIC16F887", "", "\tnop\n\tend\n\tnop\n", {"\tNOP"}, 1},
        {"END after a label ends it too", "PIC16F887", "", "DONE end\n\tnop\n", {"DONE:"}, 0},
        {"skip keeps the next bank selection in front", "PIC16F887", "",
         "\tbtfss STATUS,2\n\tincf COUNT,F\n",
         {"\tBSF STATUS,RP0\t; Bank 1", "\tBCF STATUS,RP1\t; Bank 1", "\tBTFSS STATUS,2", "\tINCF COUNT,F"}, 4},
        {"baseline core: CALL and literals", "PIC12F509", "", "\tmovlw 3\n\tcall 0\n", {"\tMOVLW 3", "\tCALL 0"}, 2},
        {"PIC18: bytes counted, MOVFF two words", "PIC18F4520", "", "\tmovff COUNT,FLAGS\n\tdt 1,2\n",
         {"\tMOVFF COUNT,FLAGS", "\tDT 1,2"}, 8},
        {"PIC18: access suffix only where its place is free", "PIC18F4520", "",
         "\tincf FLAGS,F\n\tincf FLAGS\n\tmovwf FLAGS\n",
         {"\tINCF FLAGS,F,A", "\tINCF FLAGS", "\tMOVWF FLAGS,A"}, 6},
        {"PIC18: numeric CALL is two words", "PIC18F4520", "", "\tcall 0x100\n", {"\tCALL 0X100"}, 4},
        {"PIC18: branch to a prefixed label", "PIC18F4520", "P_", "L\n\tbra L\n", {"P_L:", "\tBRA P_L"}, 2},
        // CALL reaches all of program memory: no page selection in front of
        // the call or behind it, which would overwrite the W passed and returned.
        {"PIC18 above 64 KB: calls leave W alone", "PIC18F8722", "",
         "\tmovlw 5\n\tcall SUB\n\tmovwf FLAGS\n\tcall $10100\n\tmovwf FLAGS\nSUB\n",
         {"\tMOVLW 5", "\tRCALL SUB", "\tMOVWF FLAGS,A", "\tCALL 65792", "\tMOVWF FLAGS,A", "SUB:"}, 12},
    };
    // Each row must also translate without any message.
    for (const TTranslationRow& row : rows) {
        const TTranslated result = Translate(row.Device, row.Prefix, row.Source);
        EXPECT_EQ(result.Lines, row.Expected) << row.Case;
        EXPECT_EQ(result.Counter, row.Words) << row.Case;
        EXPECT_TRUE(result.Messages.empty()) << row.Case;
    }
}

// The first NOP takes word 0, so HERE is recorded at 1 under its prefixed name.
TEST(IncludeTranslator, RecordsLabelsAtTheirAddressWithPrefix)
{
    Translate("PIC16F887", "EOB_", "\tnop\nHERE\n\tnop\n");
    ASSERT_FALSE(LabelList.empty());
    EXPECT_EQ(LabelList.back().Name, "EOB_HERE");
    EXPECT_EQ(LabelList.back().Address, 1u);
}

// Translate runs GenClearLabels before translating, so an empty list shows the EQU name was not
// recorded.
TEST(IncludeTranslator, EquRecordsNoLabel)
{
    Translate("PIC16F887", "", "LIMIT EQU 10\n");
    EXPECT_TRUE(LabelList.empty());
}

// A second rename of A is ignored, keeping B, and 80-character names are cut to 64 on both sides;
// renames are cleared before and after so no other test sees them.
TEST(IncludeTranslator, RenamePairsKeepTheFirstAndAreCut)
{
    GenClearRenames();
    IncAddSymbol("A", "B");
    IncAddSymbol("A", "C");
    IncAddSymbol(std::string(80, 'N'), std::string(80, 'V'));
    ASSERT_EQ(IncRenameList.size(), 2u);
    EXPECT_EQ(IncRenameList[0].NewName, "B");
    EXPECT_EQ(IncRenameList[1].OldName.size(), 64u);
    EXPECT_EQ(IncRenameList[1].NewName.size(), 64u);
    GenClearRenames();
}

// The BANKSEL line gives message 77 naming its operand and produces no output, while the NOP after
// it is still translated.
TEST(IncludeTranslator, BankselWithParameterIsRefusedAndDropped)
{
    const TTranslated result = Translate("PIC16F887", "", "\tbanksel COUNT\n\tnop\n");
    EXPECT_EQ(result.Lines, TLines{"\tNOP"});
    ASSERT_EQ(result.Messages.size(), 1u);
    EXPECT_TRUE(IsMessage(result.Messages[0], 77));
    EXPECT_NE(result.Messages[0].Text.find("COUNT"), std::string::npos);
}

TEST(IncludeTranslator, BinaryBytesStopTheTranslationWithMessage97)
{
    const TTranslated result = Translate("PIC16F887", "", std::string("\tnop\n\tnop\x01\x02\n\tnop\n", 17));
    EXPECT_EQ(result.Lines, TLines{"\tNOP"});
    ASSERT_EQ(result.Messages.size(), 1u);
    EXPECT_TRUE(IsMessage(result.Messages[0], 97));
    EXPECT_NE(result.Messages[0].Text.find("line 2"), std::string::npos);
}

// A 100000-character comment and a 5000-digit operand: both lines are still emitted and counted as
// one word each, but each output line stays within IncludeOutputLimit.
TEST(IncludeTranslator, EndlessLinesAreCut)
{
    const TTranslated result =
        Translate("PIC16F887", "", "\tnop ;" + std::string(100000, 'x') + "\n\tmovlw " + std::string(5000, '1') + "\n");
    ASSERT_EQ(result.Lines.size(), 2u);
    for (const std::string& line : result.Lines)
        EXPECT_LE(line.size(), IncludeOutputLimit);
    EXPECT_EQ(result.Counter, 2);
}

TEST(IncludeTranslator, FilesMissingTooLargeOrFolders)
{
    TTempDir dir;
    TEmitterDevice device("PIC16F887", true);
    TRecordingSink sink;
    StartEmitterPass();
    // A missing file and a folder both return false and record no message.
    EXPECT_FALSE(TranslateIncludeFile((dir.Path() / "missing.inc").string()));
    EXPECT_FALSE(TranslateIncludeFile(dir.Path().string()));
    EXPECT_TRUE(sink.Messages.empty());

    const std::string large = (dir.Path() / "large.inc").string();
    std::ofstream(large) << std::string(IncludeFileLimit + 1, ' ');
    // One byte over IncludeFileLimit is still reported as handled, but with message 97 and nothing
    // written to AsmFile.
    EXPECT_TRUE(TranslateIncludeFile(large));
    EXPECT_TRUE(AsmFile.empty());
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_TRUE(IsMessage(sink.Messages[0], 97));

    const std::string truncated = (dir.Path() / "cut.inc").string();
    std::ofstream(truncated) << "\tnop\n\tmovlw";
    // A last line without a newline is still translated; MOVLW with no operand keeps its trailing
    // space, and both lines count, giving 2.
    EXPECT_TRUE(TranslateIncludeFile(truncated));
    EXPECT_EQ(TextLines(), (TLines{"\tNOP", "\tMOVLW "}));
    EXPECT_EQ(ProgramCounter, 2);
}

} // namespace
