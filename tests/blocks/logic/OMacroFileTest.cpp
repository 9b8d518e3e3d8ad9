/*
 * Tests saving a macro block to a file of its own and loading it into another project. A loaded
 * macro must save back to the same bytes. A save is refused for a text the file cannot hold, and a
 * load is refused while a macro is being edited, for every truncation, for hostile records, and
 * for a missing, huge or folder path. The fixture builds a small macro and raw records for these
 * cases, and Shown checks which numbered message came up.
 */
#include "blocks/logic/OMacroFile.h"

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OMacro.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "support/PlanFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class MacroFiles : public TPlanTest {
protected:
    // A macro with two inputs and one output; input 1 runs through two
    // inner nodes to the output, input 2 into an inner gate.
    TOMacro* BuildMacro()
    {
        // TMacroScope makes the macro's inner list the current one. CurrentPage is set to
        // MacroPage so that the inner elements land on the macro page, and it goes back to 0
        // before UpdatePins builds the outer pins.
        auto* m = static_cast<TOMacro*>(CreateObjectByType(otMacro, 100, 100));
        TMacroScope scope(*m);
        CurrentPage = MacroPage;
        auto* in1 = static_cast<TOMacroPin*>(CreateObjectByType(otMacroEingang, 20, 20));
        auto* in2 = static_cast<TOMacroPin*>(CreateObjectByType(otMacroEingang, 20, 60));
        auto* out = static_cast<TOMacroPin*>(CreateObjectByType(otMacroAusgang, 300, 20));
        in1->Description = "CLK";
        in2->Description = "EN";
        out->Description = "Q";
        TOKnoten* a = Node(100, 20);
        TOKnoten* b = Node(200, 20);
        Wire({in1, a, b, out});
        // After loading, this node's signal name shows up as the name of the outer input 1.
        a->SetSignalName("FLAGS.3");
        auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 150, 60));
        gate->Function = gfXor;
        gate->Inputs[1]->SetSignalName("RB.1");
        gate->Output->SetSignalName("RB.2");
        Wire({Node(100, 60), in2});
        // Connects the last element of the inner list to the gate's first input.
        Wire({ObjList.Tail(), gate->Inputs[0]});
        CurrentPage = 0;
        m->UpdatePins();
        return m;
    }

    // The record of one macro input element.
    static std::vector<uint8_t> InputRecord()
    {
        // The factory refuses macro inputs outside a macro, so the record is made inside a scratch
        // macro's scope.
        auto* m = static_cast<TOMacro*>(CreateObjectByType(otMacro, 0, 0));
        TMacroScope scope(*m);
        TPrjWriter out;
        CreateObjectByType(otMacroEingang, 0, 0)->Save(out);
        return out.Bytes();
    }

    // A macro file whose inner list holds the given records.
    static std::vector<uint8_t> MacroWith(const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& records)
    {
        // Writes an empty macro's base record, a true flag, then a type byte followed by the raw
        // record for each element, a 0 byte that ends the list and a long int 0.
        TOMacro empty(0, 0);
        TPrjWriter out;
        empty.TOBauteil::Save(out);
        out.WriteBool(true);
        for (const auto& [type, record] : records) {
            out.WriteByte(type);
            out.WriteBuffer(record.data(), record.size());
        }
        out.WriteByte(0);
        out.WriteLongInt(0);
        return out.Bytes();
    }

    TTempDir dir;
};

TEST_F(MacroFiles, MacroMovesToAnotherProjectAndSavesTheSameBytes)
{
    TOMacro* original = BuildMacro();
    TidyProject();
    const std::string path = dir.File("counter.mac");
    ASSERT_TRUE(SaveMacroFile(path, *original));
    const std::vector<uint8_t> first = ReadWholeFile(path);

    // The new project already holds one node, so the loaded macro is not its only element.
    ObjList.Clear();
    Node(0, 0);
    TOMacro* loaded = LoadMacroFile(path, 100, 100);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Value, 1);
    EXPECT_EQ(loaded->InputCount, 2);
    EXPECT_EQ(loaded->OutputCount, 1);
    EXPECT_EQ(loaded->InPins[0]->Description, "CLK");
    EXPECT_EQ(loaded->InPins[0]->Name, "FLAGS.3");
    {
        TMacroScope scope(*loaded);
        // The seven inner elements keep their creation order: in1, in2, out, a, b, the gate and
        // the last node. So index 3 is node a, which is linked to in1 and b, and index 5 is the
        // gate.
        ASSERT_EQ(ObjList.size(), 7u);
        auto* gate = dynamic_cast<TOGatter*>(ObjList.at(5));
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->Function, gfXor);
        EXPECT_EQ(gate->Output->Name, "RB.2");
        EXPECT_NE(gate->Inputs[0]->Connected, nullptr);
        auto* a = dynamic_cast<TOKnoten*>(ObjList.at(3));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->LinkCount, 2);
        EXPECT_EQ(a->Page, MacroPage);
    }
    // Saving the loaded macro must give exactly the bytes of the first file.
    ASSERT_TRUE(SaveMacroFile(path, *loaded));
    EXPECT_EQ(ReadWholeFile(path), first);
}

// A pin description that came in another way than its dialog (a settings
// file, an older macro) and that the file cannot hold refuses the save.
TEST_F(MacroFiles, ATextTheFileCannotHoldRefusesTheSaveAndKeepsTheFile)
{
    TOMacro* macro = BuildMacro();
    const std::string path = dir.File("m.mac");
    ASSERT_TRUE(SaveMacroFile(path, *macro));
    const std::vector<uint8_t> before = ReadWholeFile(path);
    // This Cyrillic text cannot be held in the file, so the save returns false, message 541 shows
    // and the file on disk is untouched.
    macro->InPins[0]->Description = "Насос";
    EXPECT_FALSE(SaveMacroFile(path, *macro));
    EXPECT_TRUE(Shown(541));
    EXPECT_EQ(ReadWholeFile(path), before);
}

TEST_F(MacroFiles, LoadingWhileAMacroIsEditedIsRefused)
{
    TOMacro* edited = BuildMacro();
    const std::string path = dir.File("m.mac");
    ASSERT_TRUE(SaveMacroFile(path, *edited));
    // While this macro is entered, a load must fail with message 79 and leave the edited macro and
    // its inner list as they are.
    MacroEnter(edited);
    const size_t inside = ObjList.size();
    EXPECT_EQ(LoadMacroFile(path, 0, 0), nullptr);
    EXPECT_TRUE(Shown(79));
    EXPECT_EQ(CurrentMacro, edited);
    EXPECT_EQ(ObjList.size(), inside);
}

TEST_F(MacroFiles, EveryTruncationIsRefusedWithoutChange)
{
    TOMacro* m = BuildMacro();
    TidyProject();
    const std::vector<uint8_t> bytes = MacroFileBytes(*m);
    ObjList.Clear();
    // Every prefix shorter than the whole file, from 0 bytes up, must fail, leave no element
    // behind and leave no macro entered.
    for (size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_EQ(ReadMacroBytes(std::span(bytes.data(), n), 0, 0), nullptr) << n;
        ASSERT_TRUE(ObjList.empty()) << n;
        ASSERT_FALSE(InMacro);
    }
    EXPECT_TRUE(Shown(8));
}

TEST_F(MacroFiles, HostileRecordsAreRefusedWithMessage8)
{
    const std::vector<uint8_t> input = InputRecord();
    // Seventeen inputs exceed the limit, while sixteen still load, as the last check shows.
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> seventeen(17, {otMacroEingang, input});
    TOMacro nested(0, 0);
    TPrjWriter nestedRecord;
    nested.Save(nestedRecord);
    struct Row {
        const char* What;
        std::vector<uint8_t> Bytes;
    };
    const Row rows[] = {
        {"17 macro inputs", MacroWith(seventeen)},
        {"a macro inside the macro", MacroWith({{otMacro, nestedRecord.Bytes()}})},
        {"an unknown type", MacroWith({{0x7F, {}}})},
        {"not a macro record", std::vector<uint8_t>{otKnoten, 0, 0, 0, 0, 0}},
    };
    ObjList.Clear();
    for (const Row& row : rows) {
        // The messages are cleared so that Shown(8) refers to this row alone.
        Sink.Messages.clear();
        EXPECT_EQ(ReadMacroBytes(row.Bytes, 0, 0), nullptr) << row.What;
        EXPECT_TRUE(Shown(8)) << row.What;
        EXPECT_TRUE(ObjList.empty()) << row.What;
    }
    EXPECT_NE(ReadMacroBytes(MacroWith(std::vector(16, std::pair<uint8_t, std::vector<uint8_t>>{otMacroEingang, input})), 0, 0),
              nullptr);
}

TEST_F(MacroFiles, MissingFileGivesMessage85)
{
    EXPECT_EQ(LoadMacroFile(dir.File("none.mac"), 0, 0), nullptr);
    EXPECT_TRUE(Shown(85));
    EXPECT_TRUE(ObjList.empty());
}

TEST_F(MacroFiles, AHugeFileOrAFolderIsRefusedWithoutReadingIt)
{
    const std::string huge = dir.File("huge.mac");
    std::ofstream(huge).close();
    // Makes the file 64 GiB by resizing it, so only the size check can refuse it, with message
    // 234. A folder path gives 235.
    std::filesystem::resize_file(huge, uintmax_t{64} << 30);
    EXPECT_EQ(LoadMacroFile(huge, 0, 0), nullptr);
    EXPECT_TRUE(Shown(234));
    EXPECT_EQ(LoadMacroFile(dir.Path().string(), 0, 0), nullptr);
    EXPECT_TRUE(Shown(235));
    EXPECT_TRUE(ObjList.empty());
}

} // namespace
