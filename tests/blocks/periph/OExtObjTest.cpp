/*
 * Covers external objects and the block that shows them. Their text files have marked sections
 * that parse into info lines, init and interrupt calls, subroutines, a main part and declared
 * variables. Parsing either fills a TExtObjContent completely, or refuses the text with a fault
 * message and leaves the content as it was. TakeContent turns INP_ and OUTP_ variables into pins,
 * sizes the body, and keeps the wiring of pins that survive a reload. Save and Load carry the
 * content and pins, Check compares the core, and code generation writes constants as EQU lines.
 */
#include "blocks/periph/OExtObj.h"

#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "support/EmitterDevice.h"
#include "support/PlanFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// In this sample file, text between sections is ignored. Under each ;#SUB the first line is the
// routine's label. Under ;#VARS each comment line declares one variable, and other lines are
// skipped.
const char* const objectText =
    "; a sample object\r\n"
    ";#INFO_BEGIN\r\n"
    "Blinks a bit.\r\n"
    "Second line.\r\n"
    ";#INFO_END\r\n"
    "ignored between sections\r\n"
    ";#SUB\r\n"
    "INIT_BLINK\r\n"
    "\tCLRF COUNT\r\n"
    "\tRETURN\r\n"
    ";#SUB\r\n"
    "TMR_INTERRUPT\r\n"
    "\tRETURN\r\n"
    ";#SUB\r\n"
    "RX_INTERRUPT\r\n"
    "\tRETURN\r\n"
    ";#SUB\r\n"
    "HELPER\r\n"
    "\tNOP\r\n"
    "\tRETURN\r\n"
    ";#SUB\r\n"
    "BLINK__MAIN\r\n"
    "\tINCF COUNT,F\r\n"
    ";#VARS\r\n"
    "; LIMIT : CONST 100;\r\n"
    "; COUNT : INT8 PUBLIC;\r\n"
    "; WIDE : INT16;\r\n"
    "; BUF : ARRAY 5;\r\n"
    "; DONE : BOOLEAN;\r\n"
    "; FIXED : INT8 ABSOLUTE 112;\r\n"
    "; NEXT : INT8 ABSOLUTE BUF+2;\r\n"
    "; INP_EN : BOOLEAN;\r\n"
    "; INP_LEVEL : INT8;\r\n"
    "; OUTP_LED : BOOLEAN;\r\n"
    "; OUTP_SUM : INT16;\r\n"
    "no declaration here\r\n";

// Fails the running test, with the parser's fault text, when the text is refused.
TExtObjContent Parsed(const std::string& text)
{
    TExtObjContent content;
    std::string fault;
    EXPECT_TRUE(ParseExtObjText(text, content, fault)) << fault;
    return content;
}

class ExtObj : public TPlanTest {
protected:
    TOExtObj* NewObject(const std::string& text)
    {
        auto* object = static_cast<TOExtObj*>(CreateObjectByType(otEXTOBJ, 100, 100));
        object->Name = "EOB";
        object->ObjectName = "BLINK";
        object->TakeContent(Parsed(text));
        return object;
    }
    std::vector<TOAnschluss*> Pins(TOExtObj& object)
    {
        std::vector<TOAnschluss*> pins;
        // Every child of the block is taken as a pin, in the order the block keeps them.
        for (TOBauteil* child = object.FirstChild; child; child = child->NextSibling)
            pins.push_back(static_cast<TOAnschluss*>(child));
        return pins;
    }
};

} // namespace

TEST_F(ExtObj, FileSectionsGiveInfoCallsRoutinesMainAndVariables)
{
    const TExtObjContent content = Parsed(objectText);
    EXPECT_EQ(content.Info, (std::vector<std::string>{"Blinks a bit.", "Second line."}));
    // INIT_BLINK is called at init, and the two _INTERRUPT routines are called from the interrupt
    // code in file order. HELPER is kept only as a subroutine.
    EXPECT_EQ(content.Init, (std::vector<std::string>{"\tCALL INIT_BLINK"}));
    EXPECT_EQ(content.Interrupt, (std::vector<std::string>{"\tCALL TMR_INTERRUPT", "\tCALL RX_INTERRUPT"}));
    EXPECT_EQ(content.Subroutines,
              (std::vector<std::string>{"INIT_BLINK", "\tCLRF COUNT", "\tRETURN", "TMR_INTERRUPT", "\tRETURN",
                                        "RX_INTERRUPT", "\tRETURN", "HELPER", "\tNOP", "\tRETURN"}));
    EXPECT_EQ(content.Main, (std::vector<std::string>{"\tINCF COUNT,F"})) << "the main label line is not kept";
    // CONST 100 puts 100 in the fourth field. There INT8, INT16 and ARRAY 5 give 1, 2 and 5, and
    // BOOLEAN gives 0. ABSOLUTE 112 sets the third field to 112. BUF+2 leaves it at -1 and records
    // BUF and 2. PUBLIC sets the last field.
    const std::vector<TExtVar> vars = {
        {"LIMIT", evConstant, 0, 100, "", 0, 0},   {"COUNT", evVariable, 0, 1, "", 0, 1},
        {"WIDE", evVariable, 0, 2, "", 0, 0},      {"BUF", evVariable, 0, 5, "", 0, 0},
        {"DONE", evVariable, 0, 0, "", 0, 0},      {"FIXED", evAbsolute, 112, 1, "", 0, 0},
        {"NEXT", evAbsolute, -1, 1, "BUF", 2, 0},  {"INP_EN", evVariable, 0, 0, "", 0, 0},
        {"INP_LEVEL", evVariable, 0, 1, "", 0, 0}, {"OUTP_LED", evVariable, 0, 0, "", 0, 0},
        {"OUTP_SUM", evVariable, 0, 2, "", 0, 0},
    };
    // The trailing line with no declaration adds no variable: eleven declarations give eleven
    // entries.
    EXPECT_EQ(content.Vars, vars);
}

TEST_F(ExtObj, DamagedFilesAreRefusedAndChangeNothing)
{
    // A name too long to be taken.
    const std::string longName(65, 'N');
    // Each text breaks one rule: a constant that is not a number or is too big; an array of 0,
    // 70000 or -3 cells; an address of 70000 or -1; an offset that is not a number or is negative;
    // a pin variable with no type or declared as an array; a name too long; a NUL byte in the
    // text, kept by the explicit length 17; or a file over the size limit.
    const std::string damaged[] = {
        ";#VARS\n; X : CONST abc;\n",
        ";#VARS\n; X : CONST 99999999999;\n",
        ";#VARS\n; X : ARRAY 0;\n",
        ";#VARS\n; X : ARRAY 70000;\n",
        ";#VARS\n; X : INT8 ABSOLUTE 70000;\n",
        ";#VARS\n; X : INT8 ABSOLUTE BUF+x;\n",
        ";#VARS\n; X : INT8 ABSOLUTE BUF+-2;\n", // a project could not hold it again
        ";#VARS\n; X : INT8 ABSOLUTE -1;\n",
        ";#VARS\n; X : ARRAY -3;\n",
        ";#VARS\n; INP_A : ;\n",
        ";#VARS\n; OUTP_A : ARRAY 6;\n",
        ";#VARS\n:X\n",
        ";#VARS\n; " + longName + " : INT8;\n",
        std::string(";#INFO_BEGIN\nab\0cd\n", 17),
        std::string(ExtObjFileLimit + 1, 'x'),
    };
    for (const std::string& text : damaged) {
        // Filled from the sample first, so the test can show that a refused parse leaves every
        // field untouched.
        TExtObjContent content = Parsed(objectText);
        const TExtObjContent before = content;
        std::string fault;
        EXPECT_FALSE(ParseExtObjText(text, content, fault)) << text.substr(0, 60);
        EXPECT_FALSE(fault.empty());
        EXPECT_EQ(content, before);
    }
    std::string manyVars = ";#VARS\n";
    // One variable more than ExtObjMaxVars is refused.
    for (size_t i = 0; i <= ExtObjMaxVars; ++i)
        manyVars += "; V" + std::to_string(i) + " : INT8;\n";
    TExtObjContent content;
    std::string fault;
    EXPECT_FALSE(ParseExtObjText(manyVars, content, fault));
    // A file that cannot be opened is also a refusal.
    EXPECT_FALSE(ReadExtObjFile("/nonexistent/object.c14", content, fault));
}

TEST_F(ExtObj, LinesAreCutAt255Characters)
{
    // A 300-character line keeps only its first 255 characters.
    const TExtObjContent content = Parsed(";#INFO_BEGIN\n" + std::string(300, 'a') + "\n");
    ASSERT_EQ(content.Info.size(), 1u);
    EXPECT_EQ(content.Info[0].size(), 255u);
}

TEST_F(ExtObj, PinVariablesBecomePinsInColumnsAndSizeTheBody)
{
    // A fixed character width makes the body width a known number.
    EnvSettings.FontCharWidth = 8;
    TOExtObj* object = NewObject(objectText);
    const std::vector<TOAnschluss*> pins = Pins(*object);
    ASSERT_EQ(pins.size(), 4u);
    struct TExpected {
        uint8_t Type, Kind;
        const char* Description;
        int CentreY;
    } expected[] = {{otInput, pkBit, "EN", 50}, {otInput, pk8, "LEVEL", 70}, {otOutput, pkBit, "LED", 50},
                    {otOutput, pk16, "SUM", 70}};
    // INP_ variables give inputs and OUTP_ variables give outputs, named without the prefix.
    // BOOLEAN gives a bit pin, INT8 an 8-bit pin and INT16 a 16-bit pin. Each column's second pin
    // lies 20 below its first.
    for (size_t i = 0; i < pins.size(); ++i) {
        EXPECT_EQ(pins[i]->Typ, expected[i].Type) << i;
        EXPECT_EQ(pins[i]->Kind, expected[i].Kind) << i;
        EXPECT_EQ(pins[i]->Description, expected[i].Description) << i;
        EXPECT_EQ(pins[i]->Y + 5, expected[i].CentreY) << i;
    }
    // (5 for "LEVEL" + 3 for "SUM") * 8 = 64, rounded to 60, + 50.
    EXPECT_EQ(object->Width, 110);
    EXPECT_EQ(pins[0]->X + 10, 10);
    EXPECT_EQ(pins[3]->X + 10, object->Width - 10);
    // Two pins per column give a height of 90.
    EXPECT_EQ(object->Height, 90);
}

TEST_F(ExtObj, ReloadingKeepsTheWiringOfPinsThatStayAndDropsTheOthers)
{
    TOExtObj* object = NewObject(objectText);
    // Before the reload, LEVEL gets a signal name and LED gets a wire to a node.
    Pins(*object)[1]->SetSignalName("LVL");
    TOKnoten* node = Node(20, 20);
    Wire({Pins(*object)[2], node});
    // The new content keeps INP_LEVEL, drops every other pin variable and adds INP_NEW.
    object->TakeContent(Parsed(";#VARS\n; INP_LEVEL : INT8;\n; INP_NEW : BOOLEAN;\n"));
    const std::vector<TOAnschluss*> pins = Pins(*object);
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0]->Description, "LEVEL");
    // The surviving pin keeps its signal name.
    EXPECT_EQ(pins[0]->Name, "LVL");
    EXPECT_EQ(pins[1]->Description, "NEW");
    // All four links of the node are empty, so the wire to the dropped LED pin went with the pin.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(node->Links[i], nullptr) << "the dropped LED pin left the node";
}

TEST_F(ExtObj, RecordRoundTripIsByteIdenticalAndRefusesCorruptCounts)
{
    TOExtObj* object = NewObject(objectText);
    Pins(*object)[0]->SetSignalName("RB.0");
    Pins(*object)[3]->SetSignalName("TOTAL");
    TPrjWriter out;
    object->Save(out);
    TOExtObj back(0, 0);
    TPrjReader in(out.Bytes());
    back.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(back.ObjectName, "BLINK");
    EXPECT_EQ(back.Content, object->Content);
    EXPECT_EQ(Pins(back)[0]->Name, "RB.0");
    EXPECT_EQ(Pins(back)[3]->Name, "TOTAL");
    TPrjWriter again;
    back.Save(again);
    // A second save of the loaded copy gives the same bytes.
    EXPECT_EQ(again.Bytes(), out.Bytes());

    // Object name "BLINK", core word, then the variable count.
    const size_t varCount = 1 + 5 + 2;
    std::vector<uint8_t> bad = out.Bytes();
    // The 4-byte count starts at 8. Setting its byte 3 to 0x7F makes a count far beyond what the
    // record holds, and Load throws.
    bad[varCount + 3] = 0x7F;
    TPrjReader badVars(bad);
    TOExtObj target(0, 0);
    EXPECT_THROW(target.Load(badVars), PrjIOError);
    // The kind of the first variable.
    bad = out.Bytes();
    // After the 4-byte count come the first name, LIMIT (1 + 5 bytes), and its kind byte; 7 is not
    // a valid kind.
    bad[varCount + 4 + 1 + 5] = 7;
    TPrjReader badKind(bad);
    EXPECT_THROW(target.Load(badKind), PrjIOError);
    // The main list's line count (the last list, one line).
    bad = out.Bytes();
    // The main list ends the record: a 4-byte count, then the line "\tINCF COUNT,F" as a length
    // byte and 13 characters.
    const size_t mainCount = bad.size() - (1 + 13) - 4;
    ASSERT_EQ(bad[mainCount], 1);
    // Setting byte 2 of the count to 0x10 turns 1 into 0x100001 lines, more than the record holds.
    bad[mainCount + 2] = 0x10;
    TPrjReader badLines(bad);
    EXPECT_THROW(target.Load(badLines), PrjIOError);
}

TEST_F(ExtObj, CheckRefusesAnotherCoreAndOpenPins)
{
    TEmitterDevice device("PIC18F4520", false);
    ASSERT_TRUE(device.Loaded());
    TOExtObj* object = NewObject(objectText);
    object->Check();
    // With PIC18F4520 loaded, messages 18 and 17 show, but the wrong-core message does not.
    EXPECT_TRUE(Shown(18));
    EXPECT_TRUE(Shown(17));
    EXPECT_FALSE(Shown(ExtObjWrongCoreMessage));
    // With PIC16F887 loaded next, Check on the same object reports the wrong core.
    TEmitterDevice midRange("PIC16F887", false);
    object->Check();
    EXPECT_TRUE(Shown(ExtObjWrongCoreMessage));
}

TEST_F(ExtObj, ConstantsBecomeEquLines)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    TOExtObj* object = NewObject(";#VARS\n; LIMIT : CONST 100;\n; X : INT8;\n");
    StartEmitterPass();
    object->GenDefinitions();
    // Only the constant gives a line; the INT8 variable writes nothing here.
    EXPECT_EQ(AsmFile, "LIMIT" + AsmIndent + "EQU" + AsmIndent + "100\r\n");
}

TEST_F(ExtObj, FileIsReadFromDisk)
{
    TTempDir dir;
    const std::string path = (dir.Path() / "BLINK.c14").string();
    // Written in binary mode so the CRLF line ends reach the file unchanged.
    std::ofstream(path, std::ios::binary) << objectText;
    TExtObjContent content;
    std::string fault;
    ASSERT_TRUE(ReadExtObjFile(path, content, fault)) << fault;
    EXPECT_EQ(content, Parsed(objectText));
}
