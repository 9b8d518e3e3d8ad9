// Building from the main window: F10 on the example plan with the real
// gpasm, the assembler-error window leading into the include-file editor,
// the editor's keys and save question, the messages window, the source and
// variable views, and the Tools menu.

#include "app/output/AsmErrWindow.h"
#include "BuildPaths.h"
#include "PlanWiring.h"
#include "app/mainwindow/AboutBox.h"
#include "app/mainwindow/Main.h"
#include "app/output/FehlerWindow.h"
#include "app/output/IncludeEditor.h"
#include "app/output/SourceView.h"
#include "app/output/VarWindow.h"
#include "app/sheet/SheetWindows.h"
#include "blocks/logic/OData.h"
#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OMathe.h"
#include "blocks/logic/OSPL.h"
#include "blocks/logic/OPulsin.h"
#include "blocks/logic/OTabelle.h"
#include "blocks/periph/OLCDBase.h"
#include "blocks/periph/OLCDText.h"
#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/InfFiles.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/PicDevice.h"
#include "model/ProjectFile.h"
#include "model/Settings.h"
#include "model/SettingsFile.h"
#include "support/FakeToolRunner.h"
#include "support/FileText.h"
#include "support/Pic18ListingRun.h"
#include "support/PicSim.h"
#include "support/ScopedEnv.h"
#include "support/StackPlan.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const std::string programFolder = TOVIRA_BINARY_DIR;
const std::string examplePlan = std::string(TOVIRA_SOURCE_DIR) + "/examples/gates.pic";

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Answers the next modal message box with the given button.
void AnswerNextMessageBox(QMessageBox::StandardButton button, bool& asked)
{
    QTimer::singleShot(0, [button, &asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = true;
            box->button(button)->click();
        }
    });
}

// The example plan copied into a folder with a blank in its name, its free
// pins on ports, at version 1.0.255 with auto increment on.
class BuildActionTest : public ::testing::Test {
protected:
    BuildActionTest()
    {
        PicDatPath = programFolder + "/PIC.DAT";
        env.Set("XDG_CONFIG_HOME", config.Path().string());
        env.Set("HOME", config.Path().string());
        TInfFile ini;
        ini.IniLoad(GetProgramIniName());
        ini.IniWriteInteger("Umgebung", "Lang", 2);
        ini.IniWriteInteger("Umgebung", "StartMaximized", 0);
        ini.IniFlushAndFree();

        fs::create_directories(folder);
        EXPECT_EQ(ReadProjectFile(examplePlan), prLoaded);
        WirePortsToFreePins();
        ProjectSettings.VersionMajor = 1;
        ProjectSettings.VersionMinor = 0;
        ProjectSettings.VersionBuild = 255;
        ProjectSettings.AutoIncrement = 1;
        WriteProjectFile(plan);
    }
    ~BuildActionTest() override
    {
        if (form) {
            ProjectUnchanged = 1;
            if (EditorWindow)
                EditorWindow->RichEdit()->document()->setModified(false);
            form->close();
        }
        form.reset();
        QApplication::processEvents();
        Language = 0;
        ProjectFileName.clear();
        PicDatPath = savedPicDat;
        SimRunning = false;
    }

    TMainForm& Start()
    {
        form = std::make_unique<TMainForm>();
        form->Start(programFolder, {plan});
        if (DlgInfo)
            DlgInfo->close();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QApplication::processEvents();
        return *form;
    }

    std::string Stem() const { return folder + "/gates"; }

    // Writes the plan, starts the program and presses F10 on a plan that
    // Check refuses: the assembler never runs. Result: the message window's text.
    std::string RefusedBuildMessages()
    {
        WriteProjectFile(plan);
        TMainForm& main = Start();
        TFakeToolRunner runner;
        QTest::keyClick(&main, Qt::Key_F10);
        EXPECT_TRUE(runner.Runs.empty()) << "the assembler ran";
        return FehlerWindow ? FehlerWindow->Text().toStdString() : std::string("no message window");
    }

    // The HEX file is made, and neither the assembler nor the build reported anything.
    void ExpectCleanBuild() const
    {
        ASSERT_TRUE(fs::is_regular_file(Stem() + ".hex")) << FileText(Stem() + ".err")
                                                          << (FehlerWindow ? FehlerWindow->Text().toStdString() : "");
        EXPECT_EQ(fs::file_size(Stem() + ".err"), 0u);
        EXPECT_EQ(ErrorCount, 0u);
    }

    // The assembler becomes a script that assembles a source including an
    // include file with two faulty lines and hands in that error file.
    void UseAssemblerWithIncludeErrors()
    {
        WriteText(folder + "/faulty.asm", "\tPROCESSOR 16F887\n\tINCLUDE \"p16f887.inc\"\n\tINCLUDE \"faulty.inc\"\n\tEND\n");
        WriteText(folder + "/faulty.inc", "; one\n; two\n\tNOPE_OP 1\n\tgoto NOWHERE\n");
        const std::string script = config.File("assembler.sh");
        WriteText(script, "#!/bin/sh\n"
                          "gpasm -k -i -w 1 faulty.asm >/dev/null\n"
                          "cp faulty.err \"$(basename \"$5\" .asm).err\"\n"
                          "exit 1\n");
        fs::permissions(script, fs::perms::owner_all);
        ToolSettings.AssemblerPath = script;
    }

    void DoubleClickLine(QPlainTextEdit* memo, int line)
    {
        const QTextBlock block = memo->document()->findBlockByNumber(line);
        QTextCursor cursor(block);
        const QPoint point = memo->cursorRect(cursor).center() + QPoint(4, 0);
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, point);
    }

    const std::string savedPicDat = PicDatPath;
    TTempDir config;
    TScopedEnv env;
    const std::string folder = config.File("my plan");
    const std::string plan = folder + "/gates.pic";
    std::unique_ptr<TMainForm> form;
};

TEST_F(BuildActionTest, F10AssemblesTheExamplePlanWritesTheSideFilesAndRaisesTheVersion)
{
    TMainForm& main = Start();
    QTest::keyClick(&main, Qt::Key_F10);

    EXPECT_TRUE(fs::is_regular_file(Stem() + ".asm"));
    ASSERT_TRUE(fs::is_regular_file(Stem() + ".hex")) << FileText(Stem() + ".err");
    EXPECT_EQ(FileText(Stem() + ".hex").rfind(":00000001FF"), FileText(Stem() + ".hex").size() - 12);
    ASSERT_TRUE(fs::is_regular_file(Stem() + ".err"));
    EXPECT_EQ(fs::file_size(Stem() + ".err"), 0u);
    for (const char* side : {"/CleanUp.bat", "/gates.mcp", "/gates.wtch", "/gates.mcw"})
        EXPECT_TRUE(fs::is_regular_file(folder + side)) << side;
    EXPECT_EQ(AssErrWindow, nullptr);
    EXPECT_EQ(ErrorCount, 0u);

    EXPECT_EQ(ProjectSettings.VersionMajor, 1);
    EXPECT_EQ(ProjectSettings.VersionMinor, 1);
    EXPECT_EQ(ProjectSettings.VersionBuild, 0);
    EXPECT_EQ(ProjectUnchanged, 0) << "the raised number is to be saved";
    EXPECT_TRUE(main.findChild<QLabel*>("RomLabel")->text().startsWith("ROM: "));
    EXPECT_FALSE(main.findChild<QLabel*>("RomLabel")->text().startsWith("ROM: 0 "));

    // The Save action follows the modified flag on the main window's 500 ms timer.
    QTRY_VERIFY(main.Action("AcSave")->isEnabled());
    main.Action("AcSave")->trigger();
    ProjectSettings.VersionMinor = 0;
    ASSERT_EQ(ReadProjectFile(plan), prLoaded);
    EXPECT_EQ(ProjectSettings.VersionMinor, 1);
    EXPECT_EQ(ProjectSettings.VersionBuild, 0);
}

namespace {

// A one-input AND: its output follows its input.
TOGatter* AddBuffer(int x, int y)
{
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, x, y));
    gate->Function = gfAnd;
    gate->InputCount = 1;
    gate->Layout();
    return gate;
}

void Link(TOBauteil* from, TOBauteil* to)
{
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 200, 200));
    NodeConnect(node, from);
    NodeConnect(node, to);
}

} // namespace

// A source label inside a macro, its target on another sheet outside: the
// plan saved, opened and built with F10 assembles, the target's net being
// the variable of the source's.
TEST_F(BuildActionTest, F10BuildsALabelCarriedOutOfAMacro)
{
    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 600, 600));
    {
        TMacroScope scope(*macro);
        TOGatter* inner = AddBuffer(100, 100);
        inner->Inputs[0]->SetSignalName("RB.6");
        auto* source = static_cast<TOSPL*>(CreateObjectByType(otSPL, 300, 100));
        source->SetName("OUTOFMACRO");
        Link(inner->Output, source->Pin);
    }
    CurrentPage = 1;
    auto* target = static_cast<TOSPL*>(CreateObjectByType(otSPL, 100, 100));
    target->SetRole(lrTarget);
    target->SetName("OUTOFMACRO");
    TOGatter* outer = AddBuffer(300, 100);
    outer->Output->SetSignalName("RD.7");
    Link(target->Pin, outer->Inputs[0]);
    CurrentPage = 0;
    TidyProject();
    WriteProjectFile(plan);

    TMainForm& main = Start();
    QTest::keyClick(&main, Qt::Key_F10);

    ASSERT_NO_FATAL_FAILURE(ExpectCleanBuild());
    // The opened plan: the outer gate reads the variable the inner one writes.
    std::string written, read;
    for (const auto& element : ObjList) {
        if (auto* opened = dynamic_cast<TOMacro*>(element.get()))
            for (const auto& inner : opened->Inner)
                if (auto* gate = dynamic_cast<TOGatter*>(inner.get()))
                    written = gate->Output->Name;
        if (auto* gate = dynamic_cast<TOGatter*>(element.get()); gate && gate->Output->Name == "RD.7")
            read = gate->Inputs[0]->Name;
    }
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(read, written);
}

// F10 on a 12-bit device with a one-line LCD module: Check refuses the
// module with its numbered message in the message window, and the
// assembler never runs.
TEST_F(BuildActionTest, AOneLineLcdOnATwelveBitDeviceIsRefusedBeforeTheAssembler)
{
    ProjectSettings.DeviceName = "PIC16F57";
    static_cast<TOLCDBase*>(CreateObjectByType(otLCDBase, 400, 400))->Lines = 1;
    WriteProjectFile(plan);
    TMainForm& main = Start();
    ASSERT_TRUE(Core12Bit);
    TFakeToolRunner runner;
    QTest::keyClick(&main, Qt::Key_F10);

    EXPECT_TRUE(runner.Runs.empty()) << "the assembler ran";
    EXPECT_FALSE(fs::exists(Stem() + ".hex"));
    ASSERT_NE(FehlerWindow, nullptr);
    EXPECT_TRUE(FehlerWindow->Text().contains("LCD module on 12-bit PICs only with 2 to 4 lines")) << FehlerWindow->Text().toStdString();
    EXPECT_TRUE(FehlerWindow->Text().endsWith("HEX-File not updated !"));
}

// F10 with the boot loader block on a device that reads its program memory
// but cannot write it: the build names the block, the reason and the device,
// and neither the assembler runs nor a HEX file is made.
TEST_F(BuildActionTest, ABootLoaderOnADeviceWithoutSelfWriteIsRefusedBeforeTheAssembler)
{
    ProjectSettings.DeviceName = "PIC16F917";
    LoadProjectDevice();
    CreateObjectByType(otBoot, 400, 400);
    WriteProjectFile(plan);
    TMainForm& main = Start();
    TFakeToolRunner runner;
    QTest::keyClick(&main, Qt::Key_F10);

    EXPECT_TRUE(runner.Runs.empty()) << "the assembler ran";
    EXPECT_FALSE(fs::exists(Stem() + ".hex"));
    ASSERT_NE(FehlerWindow, nullptr);
    const std::string text = FehlerWindow->Text().toStdString();
    EXPECT_NE(text.find("Error 621"), std::string::npos) << text;
    const std::regex line("\nBoot-Loader[0-9]*: PIC16F917 This PIC cannot write its own program memory: no bootloader!\n");
    EXPECT_TRUE(std::regex_search(text, line)) << text;
}

// F10 on a 12-bit plan whose interrupt routine calls a subroutine: main ->
// SYS_INTERRUPT -> routine -> subroutine needs three levels of a stack of
// two. It assembles, but the build names the chain and keeps no HEX file.
TEST_F(BuildActionTest, ACallChainDeeperThanTheStackIsRefusedAfterTheAssembler)
{
    ProjectSettings.DeviceName = "PIC16F505";
    LoadProjectDevice(); // the external object is made for the device's core
    ObjList.Clear();
    AddDeepInterruptPlan("EO1");
    WriteProjectFile(plan);
    TMainForm& main = Start();
    QTest::keyClick(&main, Qt::Key_F10);

    ASSERT_NE(FehlerWindow, nullptr);
    const std::string text = FehlerWindow->Text().toStdString();
    ASSERT_TRUE(fs::exists(Stem() + ".err")) << text;
    EXPECT_EQ(fs::file_size(Stem() + ".err"), 0u) << FileText(Stem() + ".err");
    EXPECT_FALSE(fs::exists(Stem() + ".hex"));
    EXPECT_NE(text.find("EO1: SYS_INTERRUPT -> EO1_TICK_INTERRUPT -> EO1_COUNT_UP (3 / 2): Call chain deeper than the "
                        "stack of this PIC!"),
              std::string::npos)
        << text;
    EXPECT_TRUE(FehlerWindow->Text().endsWith("HEX-File not updated !"));
}

// F10 on a plan whose variables the RAM cannot hold: the build says so and
// does not call the block that reads a variable left out an unknown one.
TEST_F(BuildActionTest, APlanBeyondTheRamIsReportedAsSuchBeforeTheAssembler)
{
    ProjectSettings.DeviceName = "PIC16F54";
    for (int i = 0; i < 9; ++i) {
        auto* data = static_cast<TOData*>(CreateObjectByType(otData, 100, 100 * (i + 1)));
        data->DataType = dtUser;
        data->ByteLength = 4;
        data->SetName("BIG" + std::to_string(i));
    }
    auto* sum = static_cast<TOMathe*>(CreateObjectByType(otMathe, 400, 400));
    sum->DataWidth = 3;
    sum->Layout();
    sum->A->SetSignalName("BIG8");
    sum->B->SetSignalName("1");
    sum->Out->SetSignalName("BIG7");
    WriteProjectFile(plan);
    TMainForm& main = Start();
    TFakeToolRunner runner;
    QTest::keyClick(&main, Qt::Key_F10);

    EXPECT_TRUE(runner.Runs.empty()) << "the assembler ran";
    ASSERT_NE(FehlerWindow, nullptr);
    const std::string text = FehlerWindow->Text().toStdString();
    EXPECT_NE(text.find("No adequately large memory block free!"), std::string::npos) << text;
    EXPECT_EQ(text.find("unknown Variable"), std::string::npos) << text;
}

// F10 on a 12-bit device with one LCD module and one text: the text's
// table, which behind the main loop would lie beyond the first 256 words of
// page 0, finds a place the driver reaches, and the HEX file is made.
TEST_F(BuildActionTest, F10BuildsTheSmallestLcdPlanOnATwelveBitDevice)
{
    ProjectSettings.DeviceName = "PIC16F57";
    ObjList.Clear();
    auto* module = static_cast<TOLCDBase*>(CreateObjectByType(otLCDBase, 400, 400));
    module->SetName("LCD");
    module->Lines = 2;
    auto* text = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 400, 600));
    text->DisplayName = "LCD";
    text->Texts[0] = "Hello";
    text->Trigger->SetSignalName("RA.0");
    WriteProjectFile(plan);
    TMainForm& main = Start();
    ASSERT_TRUE(Core12Bit);
    QTest::keyClick(&main, Qt::Key_F10);

    ASSERT_NO_FATAL_FAILURE(ExpectCleanBuild());
}

// F10 on a 12-bit device with the arithmetic library ahead of the LCD
// driver, which pushes the driver's routines past the first 256 words of
// page 0: the calls go through vectors and the HEX file is made.
TEST_F(BuildActionTest, F10BuildsAnLcdPlanWhoseRoutinesLiePastTheFirstHalfOfAPage)
{
    ProjectSettings.DeviceName = "PIC16F57";
    ObjList.Clear();
    int y = 200;
    for (const auto& [name, bytes] : {std::pair{"A8", 1}, std::pair{"A16", 2}}) {
        auto* data = static_cast<TOData*>(CreateObjectByType(otData, 100, y += 100));
        data->DataType = dtUser;
        data->ByteLength = static_cast<uint8_t>(bytes);
        data->SetName(name);
    }
    int n = 0;
    for (const auto& [width, operand] : {std::pair{0, "A8"}, std::pair{1, "A16"}})
        for (const uint8_t function : {mfMultiply, mfDivide}) {
            auto* block = static_cast<TOMathe*>(CreateObjectByType(otMathe, 400, y += 100));
            block->Function = function;
            block->DataWidth = static_cast<uint8_t>(width);
            block->Layout();
            block->A->SetSignalName(operand);
            block->B->SetSignalName("7");
            block->Out->SetSignalName("R" + std::to_string(++n));
        }
    auto* module = static_cast<TOLCDBase*>(CreateObjectByType(otLCDBase, 700, 400));
    module->SetName("LCD");
    module->Lines = 2;
    auto* value = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 700, 600));
    value->DisplayName = "LCD";
    value->Mode = lmDecimal;
    value->Layout();
    value->Trigger->SetSignalName("RA.0");
    value->Val->SetSignalName("R1");
    WriteProjectFile(plan);
    TMainForm& main = Start();
    ASSERT_TRUE(Core12Bit);
    QTest::keyClick(&main, Qt::Key_F10);

    ASSERT_NO_FATAL_FAILURE(ExpectCleanBuild());
    EXPECT_NE(FileText(Stem() + ".asm").find("CALL SYSCALL_0"), std::string::npos);
}

// F10 on a 16F505 with two LCD texts of 150 characters and nothing else:
// the display driver runs across the start of page 1, where the second text
// can only go; the code jumps over it there and the HEX file is made.
TEST_F(BuildActionTest, F10BuildsTwoLongLcdTextsOnATwelveBitDeviceOfTwoPages)
{
    ProjectSettings.DeviceName = "PIC16F505";
    ObjList.Clear();
    auto* module = static_cast<TOLCDBase*>(CreateObjectByType(otLCDBase, 400, 400));
    module->SetName("LCD");
    module->Lines = 2;
    module->Port = "RC";
    module->RSPin = "RC.4";
    module->EPin = "RC.5";
    for (int i = 0; i < 2; ++i) {
        auto* text = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 400, 600 + 200 * i));
        text->DisplayName = "LCD";
        text->Texts[0] = std::string(150, static_cast<char>('A' + i));
        text->Trigger->SetSignalName("RB.0");
    }
    WriteProjectFile(plan);
    TMainForm& main = Start();
    ASSERT_TRUE(Core12Bit);
    QTest::keyClick(&main, Qt::Key_F10);

    ASSERT_NO_FATAL_FAILURE(ExpectCleanBuild());
    EXPECT_NE(FileText(Stem() + ".asm").find("GOTO START_PAGE_1"), std::string::npos);
}

namespace {

// A 16-bit data block that reads the A/D channel of its name ("ADC0").
void AddAdcRead(const std::string& name)
{
    auto* channel = static_cast<TOData*>(CreateObjectByType(otData, 400, 400));
    channel->DataType = dtUser;
    channel->ByteLength = 2;
    channel->SetName(name);
}

} // namespace

// The 16F707's header calls the converter's start bit GO_NOT_DONE: F10 on a
// plan that reads an A/D channel makes the HEX file.
TEST_F(BuildActionTest, F10BuildsAnAdcReadWhereTheStartBitHasAnotherName)
{
    ProjectSettings.DeviceName = "PIC16F707";
    AddAdcRead("ADC0");
    WriteProjectFile(plan);
    TMainForm& main = Start();
    ASSERT_EQ(PicDevice.Name, "PIC16F707");
    QTest::keyClick(&main, Qt::Key_F10);

    ASSERT_NO_FATAL_FAILURE(ExpectCleanBuild());
    EXPECT_NE(FileText(Stem() + ".asm").find("ADCON0,GO_NOT_DONE"), std::string::npos);
}

// F10 on a 28-pin 16F873 with a data block for AN7, which only the 40-pin
// parts bring out: Check refuses the channel in the message window, no
// source is written and the assembler never runs.
TEST_F(BuildActionTest, AnAdcChannelThePackageLacksIsRefusedBeforeTheAssembler)
{
    ProjectSettings.DeviceName = "PIC16F873";
    AddAdcRead("ADC7");
    WriteProjectFile(plan);
    TMainForm& main = Start();
    TFakeToolRunner runner;
    QTest::keyClick(&main, Qt::Key_F10);

    EXPECT_TRUE(runner.Runs.empty()) << "the assembler ran";
    EXPECT_FALSE(fs::exists(Stem() + ".asm"));
    ASSERT_NE(FehlerWindow, nullptr);
    const std::string text = FehlerWindow->Text().toStdString();
    // The message has its German text in every language.
    EXPECT_NE(text.find("ADC7: Analog-Eingang nicht vorhanden!"), std::string::npos) << text;
}

// F10 on a 16F684 (ports A and C, change interrupt on port A only) with a
// pulse input on RB4: Check refuses it naming the block and the pin, no
// source is written and the assembler never runs.
TEST_F(BuildActionTest, APulseInputWithoutChangeInterruptIsRefusedBeforeTheAssembler)
{
    ProjectSettings.DeviceName = "PIC16F684";
    ObjList.Clear();
    CreateObjectByType(otPulsin, 400, 400);
    const std::string text = RefusedBuildMessages();
    EXPECT_FALSE(fs::exists(Stem() + ".asm"));
    EXPECT_NE(text.find("PI1: RB4"), std::string::npos) << text;
    EXPECT_NE(text.find("interrupt-on-change"), std::string::npos) << text;
}

// F10 on an 18F67J94 reading ADC0: its converter is one the read does not
// drive, and Check says so rather than that it has none.
TEST_F(BuildActionTest, AnAdcReadOnAnUnsupportedConverterIsRefusedAsSuch)
{
    ProjectSettings.DeviceName = "PIC18F67J94";
    AddAdcRead("ADC0");
    const std::string text = RefusedBuildMessages();
    EXPECT_NE(text.find("ADC0: The A/D converter of this PIC is not supported!"), std::string::npos) << text;
    EXPECT_EQ(text.find("no A/D-Converter"), std::string::npos) << text;
}

// F10 on a PIC18F8722 whose LCD text lies above 64 KB, behind tables that
// fill the first 64 KB: the build makes the HEX file, and the chip's run of
// the text output, read from the build's listing, hands the whole text to
// the display.
TEST_F(BuildActionTest, F10BuildsAnLcdTextAbove64KBThatTheChipPrintsWhole)
{
    ProjectSettings.DeviceName = "PIC18F8722";
    LoadProjectDevice();
    SetDefaultConfigWords(); // the example's words are a 16F887's
    for (int n = 0; n < 8; ++n) {
        auto* filler = static_cast<TOTabelle*>(CreateObjectByType(otTabelle, 600, 100 + 60 * n));
        filler->SetName("FILL" + std::to_string(n));
        filler->Length = TOTabelle::MaxLength;
        filler->Is16Bit = 1;
    }
    auto* module = static_cast<TOLCDBase*>(CreateObjectByType(otLCDBase, 800, 100));
    module->SetName("LCD");
    module->Port = "RD";
    module->RSPin = "RD.4";
    module->EPin = "RD.5";
    auto* text = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 800, 300));
    text->SetName("FAR");
    text->DisplayName = "LCD";
    text->Texts = {"Far away", "", "", ""};
    text->Layout();
    text->Trigger->SetSignalName("RC.0");
    WriteProjectFile(plan);
    TMainForm& main = Start();
    ASSERT_EQ(PicDevice.Name, "PIC18F8722");
    QTest::keyClick(&main, Qt::Key_F10);

    ASSERT_TRUE(fs::is_regular_file(Stem() + ".hex")) << FileText(Stem() + ".err");
    EXPECT_EQ(ErrorCount, 0u);
    TAssembly assembly;
    assembly.Listing = FileText(Stem() + ".lst");
    assembly.Symbols = ListingSymbols(assembly.Listing);
    ASSERT_GE(assembly.Symbols["FAR_TEXT1"], 0x10000);
    const TPic18Run run = RunLcdTextOutput(assembly, "LCD", "FAR_TEXT1");
    EXPECT_EQ(std::string(run.Outputs.begin(), run.Outputs.end()), "Far away") << run.Fault;
}

TEST_F(BuildActionTest, AnAssemblerThatEndsWithoutAHexFileIsNoSuccess)
{
    TMainForm& main = Start();
    WriteText(Stem() + ".hex", ":00000001FF\n");
    TFakeToolRunner runner;
    runner.ExitCode = -1; // killed by a signal before it wrote anything
    main.AcBuildExecute();

    EXPECT_FALSE(fs::exists(Stem() + ".hex")) << "a HEX file of an earlier run stays no longer";
    EXPECT_EQ(ProjectSettings.VersionBuild, 255);
    EXPECT_EQ(ProjectUnchanged, 1);
    ASSERT_NE(FehlerWindow, nullptr);
    EXPECT_TRUE(FehlerWindow->Text().contains("File not found!"));
    EXPECT_TRUE(FehlerWindow->Text().endsWith("HEX-File not updated !"));
}

TEST_F(BuildActionTest, IncludeFileErrorsAreListedAndADoubleClickOpensTheEditorAtTheLine)
{
    TMainForm& main = Start();
    UseAssemblerWithIncludeErrors();
    QTest::keyClick(&main, Qt::Key_F10);

    ASSERT_NE(AssErrWindow, nullptr);
    EXPECT_EQ(AssErrWindow->windowTitle(), "gates.err");
    EXPECT_EQ(AssErrWindow->Memo()->document()->blockCount(), 2);
    EXPECT_TRUE(AssErrWindow->Memo()->toPlainText().startsWith("Error[181]   faulty.inc 3 :"));
    EXPECT_EQ(BuildAborted, 1);
    EXPECT_EQ(ProjectSettings.VersionBuild, 255) << "no increment after errors";
    EXPECT_FALSE(fs::exists(Stem() + ".hex"));

    DoubleClickLine(AssErrWindow->Memo(), 1);
    ASSERT_NE(EditorWindow, nullptr);
    const std::string include = folder + "/faulty.inc";
    EXPECT_EQ(EditorWindow->FileName(), include);
    EXPECT_EQ(EditorWindow->windowTitle(), QString::fromStdString("Tovira - Editor [" + include + "]"));
    EXPECT_TRUE(EditorWindow->RichEdit()->isReadOnly());
    EXPECT_EQ(EditorWindow->RichEdit()->textCursor().selectedText(), "\tgoto NOWHERE");

    DoubleClickLine(AssErrWindow->Memo(), 0);
    EXPECT_EQ(EditorWindow->RichEdit()->textCursor().selectedText(), "\tNOPE_OP 1");
    EXPECT_EQ(main.SheetArea()->activeSubWindow()->widget(), EditorWindow);
}

TEST_F(BuildActionTest, TheEditorsKeysWinWhileItIsActiveAndTheMainWindowGetsThemBack)
{
    TMainForm& main = Start();
    WriteText(folder + "/my.inc", "; first\n");
    TEditorWindow* editor = OpenEditorWindow();
    ASSERT_TRUE(editor->LoadFile(folder + "/my.inc"));
    main.SheetArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(editor->parentWidget()));
    EXPECT_FALSE(main.Action("AcSave")->shortcuts().contains(QKeySequence("Ctrl+S")));
    EXPECT_FALSE(main.Action("AcBuild")->shortcuts().contains(QKeySequence("F10")));
    EXPECT_TRUE(main.Action("AcRueckgaengig")->shortcuts().contains(QKeySequence("Alt+Backspace")));

    const auto planTime = fs::last_write_time(plan);
    editor->RichEdit()->setFocus();
    editor->RichEdit()->moveCursor(QTextCursor::End);
    editor->RichEdit()->insertPlainText("; second\n");
    QTest::keyClick(editor->RichEdit(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(FileText(folder + "/my.inc"), "; first\n; second\n");
    EXPECT_EQ(fs::last_write_time(plan), planTime) << "the main window's Save stayed still";

    QTest::keyClick(editor->RichEdit(), Qt::Key_F10);
    EXPECT_TRUE(fs::is_regular_file(Stem() + ".hex")) << "F10 in the editor builds";

    OpenSheetWindow(0);
    EXPECT_TRUE(main.Action("AcSave")->shortcuts().contains(QKeySequence("Ctrl+S")));
    EXPECT_TRUE(main.Action("AcBuild")->shortcuts().contains(QKeySequence("F10")));

    main.SheetArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(editor->parentWidget()));
    QTest::keyClick(editor->RichEdit(), Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(EditorWindow, nullptr);
    EXPECT_TRUE(main.Action("AcSave")->shortcuts().contains(QKeySequence("Ctrl+S")));
}

TEST_F(BuildActionTest, TheEditorsSaveQuestionLetsNoBuildAndCancelStop)
{
    TMainForm& main = Start();
    WriteText(folder + "/my.inc", "; first\n");
    TEditorWindow* editor = OpenEditorWindow();
    ASSERT_TRUE(editor->LoadFile(folder + "/my.inc"));
    editor->RichEdit()->insertPlainText("; changed\n");

    bool asked = false;
    AnswerNextMessageBox(QMessageBox::Cancel, asked);
    main.AcBuildExecute();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(fs::exists(Stem() + ".asm")) << "cancel stops before any file is written";
    EXPECT_TRUE(editor->RichEdit()->document()->isModified());

    asked = false;
    AnswerNextMessageBox(QMessageBox::No, asked);
    main.AcBuildExecute();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(fs::exists(Stem() + ".hex"));
    EXPECT_FALSE(editor->RichEdit()->document()->isModified());
    EXPECT_EQ(FileText(folder + "/my.inc"), "; first\n") << "no drops the change unsaved";
}

TEST_F(BuildActionTest, EditorTabStopsAndSavingAFileThatIsGoneAsksForAName)
{
    Start();
    TEditorWindow* editor = OpenEditorWindow();
    EXPECT_FALSE(editor->RichEdit()->isReadOnly()) << "a new editor is editable";
    EXPECT_EQ(editor->windowTitle(), "Tovira - Editor");
    const qreal width = EnvSettings.FontCharWidth;
    EXPECT_EQ(editor->RichEdit()->document()->defaultTextOption().tabArray(), (QList<qreal>{15 * width, 40 * width, 60 * width}));
    EXPECT_EQ(editor->Item("EdBuild")->shortcut(), QKeySequence("F10"));
    EXPECT_EQ(editor->Item("EdSaveAs")->text(), "Save as...");

    WriteText(folder + "/gone.inc", "x\n");
    ASSERT_TRUE(editor->LoadFile(folder + "/gone.inc"));
    fs::remove(folder + "/gone.inc");
    bool dialogShown = false;
    QTimer::singleShot(0, [&dialogShown] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialogShown = true;
            dialog->reject();
        }
    });
    EXPECT_FALSE(editor->Save());
    EXPECT_TRUE(dialogShown);
}

TEST_F(BuildActionTest, AClickOnAMessageLineShowsTheElementButNotWhileSimulating)
{
    Start();
    TOBauteil* gate = ObjList.at(0);
    gate->Value = 0;
    CloseFehlerWindow();
    ShowError(17, mkError, gate->Name);
    ASSERT_NE(FehlerWindow, nullptr);
    EXPECT_EQ(FehlerWindow->windowTitle(), "Hints and error-messages");
    QTextEdit* edit = FehlerWindow->RichEdit();
    ASSERT_EQ(edit->document()->findBlockByNumber(1).text().toStdString(), gate->Name + ": output must connected!");
    const auto clickLine = [edit](int line) {
        const QPoint point = edit->cursorRect(QTextCursor(edit->document()->findBlockByNumber(line))).center();
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, point + QPoint(4, 0));
    };

    SimRunning = true;
    clickLine(1);
    EXPECT_EQ(gate->Value, 0u);
    SimRunning = false;
    clickLine(0);
    EXPECT_EQ(gate->Value, 0u) << "the heading has no colon";
    clickLine(1);
    EXPECT_EQ(gate->Value, 1u);
}

TEST_F(BuildActionTest, TheSourceViewNumbersTheLinesAndTakesItsFileAlongWhenClosed)
{
    TMainForm& main = Start();
    main.AcViewSourceExecute();
    ASSERT_NE(SourceViewWindow, nullptr);
    EXPECT_EQ(SourceViewWindow->windowTitle(), "Source");
    EXPECT_FALSE(SourceViewWindow->Busy());
    EXPECT_GT(SourceViewWindow->LineCount(), 50);
    EXPECT_TRUE(SourceViewWindow->DisplayLine(0).startsWith("    1 : ;"));
    EXPECT_TRUE(SourceViewWindow->DisplayLine(9).startsWith("   10 : "));
    const std::string temp = SourceViewFile();
    EXPECT_TRUE(fs::exists(temp));
    EXPECT_NE(AsmFileName, temp) << "the build's source name is kept";

    const QImage shot = SourceViewWindow->grab().toImage();
    EXPECT_GT(shot.width(), 0);

    main.AcUsedVarsExecute();
    ASSERT_NE(VarWindow, nullptr);
    EXPECT_EQ(VarWindow->windowTitle(), "Variable");

    qobject_cast<QMdiSubWindow*>(SourceViewWindow->parentWidget())->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SourceViewWindow, nullptr);
    EXPECT_FALSE(fs::exists(temp));
}

TEST_F(BuildActionTest, AToolRunsWithItsParametersExpandedAndAFailureNamesCommandAndReason)
{
    TMainForm& main = Start();
    ToolSettings.Tools = {{"Burn", "/opt/burner", "-f $HEX -d $PATH"}};
    main.BuildToolsMenu();
    QAction* item = main.ToolsMenu()->actions().last();
    ASSERT_EQ(item->text(), "Burn");
    {
        TFakeToolRunner runner;
        item->trigger();
        ASSERT_EQ(runner.Runs.size(), 1u);
        EXPECT_EQ(runner.Runs[0].Program, "/opt/burner");
        EXPECT_EQ(runner.Runs[0].Args, (std::vector<std::string>{"-f", Stem() + ".HEX", "-d", folder + "/"}));
        EXPECT_FALSE(runner.Runs[0].Wait);
    }
    {
        // Once built, "$HEX" names the file the build wrote.
        std::ofstream(Stem() + ".hex") << ":00000001FF\n";
        TFakeToolRunner runner;
        item->trigger();
        ASSERT_EQ(runner.Runs.size(), 1u);
        EXPECT_EQ(runner.Runs[0].Args[1], Stem() + ".hex");
        fs::remove(Stem() + ".hex");
    }

    // The operating system's own runner, for a program that does not exist.
    ToolSettings.Tools[0].Program = folder + "/no-such-burner";
    item->trigger();
    ASSERT_NE(FehlerWindow, nullptr);
    const QString expected = QString::fromStdString(folder + "/no-such-burner -f \"" + Stem() + ".HEX\" -d \""
        + folder + "/\": (No such file or directory) Couldn't start!");
    EXPECT_TRUE(FehlerWindow->Text().contains(expected)) << FehlerWindow->Text().toStdString();
    ToolSettings.Tools.clear();
}

} // namespace
