// Copy, cut and paste through the clipboard file.

#include "app/sheet/Clipboard.h"
#include "app/sheet/UndoRing.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OPuls.h"
#include "blocks/logic/OSPL.h"
#include "blocks/logic/OText.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "SheetTestSupport.h"

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

class ClipboardTest : public ::testing::Test {
protected:
    ClipboardTest()
    {
        ObjList.Clear();
        std::filesystem::remove(ClipboardFileName());
        CurrentPage = 0;
        InMacro = false;
    }
    ~ClipboardTest() override
    {
        std::filesystem::remove(ClipboardFileName());
        UndoDeleteTempFiles();
        ObjList.Clear();
        CurrentPage = -1;
    }

    static TOAnschluss* OutputOf(const TOBauteil& block)
    {
        for (TOBauteil* child = block.FirstChild; child; child = child->NextSibling)
            if (child->Typ == otOutput)
                return static_cast<TOAnschluss*>(child);
        return nullptr;
    }
    static size_t CountOf(uint8_t type)
    {
        size_t n = 0;
        for (const auto& element : ObjList)
            n += element->Typ == type;
        return n;
    }
    static uintmax_t ClipboardSize() { return std::filesystem::file_size(ClipboardFileName()); }

    TRecordingSink sink;
};

TEST_F(ClipboardTest, CopyWithNothingSelectedWritesFiveBytesThatPasteLeavesAlone)
{
    CreateObjectByType(otGatter, 100, 100);
    ClipboardCopy();
    ASSERT_TRUE(std::filesystem::exists(ClipboardFileName()));
    EXPECT_EQ(ClipboardSize(), 5u);
    ClipboardPaste();
    EXPECT_EQ(ObjList.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(ClipboardFileName()));
}

// A cut whose copy could not be written (here a folder stands where the
// clipboard file goes) must not delete what it could not keep.
TEST_F(ClipboardTest, ACutThatCannotWriteTheClipboardDeletesNothing)
{
    TOBauteil* gate = CreateObjectByType(otGatter, 100, 100);
    gate->Value = 1;
    std::filesystem::create_directory(ClipboardFileName());
    ClipboardCut();
    std::filesystem::remove(ClipboardFileName());
    EXPECT_EQ(ObjList.size(), 1u);
    EXPECT_TRUE(HasError(sink, 235));
}

// A text the clipboard file cannot hold (a comment font from a hand-edited
// settings file) keeps the cut from deleting and the plan's numbers as they were.
TEST_F(ClipboardTest, ACutOfATextTheFileCannotHoldDeletesNothing)
{
    auto* comment = static_cast<TOText*>(CreateObjectByType(otText, 100, 100));
    comment->Font.Name = "文泉驛";
    comment->Value = 1;
    TOBauteil* gate = CreateObjectByType(otGatter, 200, 100);
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    const uint32_t number = gate->Number;
    ClipboardCut();
    EXPECT_EQ(ObjList.size(), 2u);
    EXPECT_TRUE(HasError(sink, 541));
    EXPECT_EQ(gate->Number, number);
    EXPECT_FALSE(std::filesystem::exists(ClipboardFileName()));
}

TEST_F(ClipboardTest, PasteLandsSelectedBesideTheOriginalWithItsWireAndOnlyOnce)
{
    TOBauteil* gate = CreateObjectByType(otGatter, 100, 100);
    auto* node = dynamic_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, 120));
    NodeConnect(node, OutputOf(*gate));
    gate->Value = node->Value = 1;
    ClipboardCopy();
    EXPECT_EQ(gate->Value, 0); // copying clears the selection
    EXPECT_EQ(gate->Number, 1u); // and numbers the plan from 1 again

    CurrentPage = 2;
    ClipboardPaste();
    ASSERT_EQ(ObjList.size(), 4u);
    TOBauteil* pastedGate = ObjList.at(2);
    auto* pastedNode = dynamic_cast<TOKnoten*>(ObjList.at(3));
    ASSERT_NE(pastedNode, nullptr);
    EXPECT_EQ(pastedGate->Page, 2);
    EXPECT_EQ(pastedGate->Value, 1);
    EXPECT_EQ(pastedGate->X, 150);
    EXPECT_EQ(OutputOf(*pastedGate)->Connected, pastedNode);
    EXPECT_FALSE(std::filesystem::exists(ClipboardFileName()));

    // The second paste finds no file.
    ClipboardPaste();
    EXPECT_EQ(ObjList.size(), 4u);
}

TEST_F(ClipboardTest, WireToAnUnselectedBlockIsNotCopied)
{
    TOBauteil* gate = CreateObjectByType(otGatter, 100, 100);
    auto* node = dynamic_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, 120));
    NodeConnect(node, OutputOf(*gate));
    node->Value = 1;
    ClipboardCopy();
    const uintmax_t nodeAlone = ClipboardSize();
    const std::vector<uint8_t> bytes = ReadWholeFile(ClipboardFileName());
    // The element end byte, then at once the end of the empty link table.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 5, bytes.end()), std::vector<uint8_t>(5, 0));

    gate->Value = node->Value = 1;
    ClipboardCopy();
    const std::vector<uint8_t> withGate = ReadWholeFile(ClipboardFileName());
    // With the block selected too, the pair of running numbers is there.
    TPrjReader in(std::span<const uint8_t>(withGate).subspan(withGate.size() - 12));
    const uint32_t first = in.ReadLongInt();
    EXPECT_NE(first, 0u);
    EXPECT_NE(in.ReadLongInt(), 0u);
    EXPECT_EQ(in.ReadLongInt(), 0u);
    EXPECT_GT(ClipboardSize(), nodeAlone);
}

TEST_F(ClipboardTest, CopyAndCutStayOnTheCurrentPage)
{
    TOBauteil* here = CreateObjectByType(otGatter, 100, 100);
    TOBauteil* elsewhere = CreateObjectByType(otGatter, 200, 100);
    elsewhere->Page = 5;
    here->Value = elsewhere->Value = 1;
    ClipboardCut();
    ASSERT_EQ(ObjList.size(), 1u);
    EXPECT_EQ(ObjList.at(0), elsewhere);
    EXPECT_EQ(ProjectUnchanged, 0);
    ClipboardPaste();
    EXPECT_EQ(ObjList.size(), 2u);
    // The cut can be undone.
    ASSERT_TRUE(UndoRestore());
    EXPECT_EQ(ObjList.size(), 2u);
}

TEST_F(ClipboardTest, EveryPastedLabelSourceGetsANameNoOtherSourceHas)
{
    // Pasting the same source again and again, and a source whose name is
    // already as long as a name can be.
    for (const std::string& name : {std::string("P2:X1"), std::string(64, 'L')}) {
        ObjList.Clear();
        auto* original = static_cast<TOSPL*>(CreateObjectByType(otSPL, 100, 100));
        original->SetName(name);
        for (int paste = 0; paste < 3; ++paste) {
            ClearAllSelected();
            original->Value = 1;
            ClipboardCopy();
            ClipboardPaste();
        }
        std::set<std::string> names;
        for (const auto& element : ObjList)
            if (auto* label = dynamic_cast<TOSPL*>(element.get()); label && label->IsSource()) {
                EXPECT_TRUE(names.insert(label->Name).second) << label->Name;
                EXPECT_LE(label->Name.size(), 64u);
                EXPECT_EQ(label->Pin->Description, label->Name);
            }
        EXPECT_EQ(names.size(), 4u);
        EXPECT_TRUE(names.contains(name + (name.size() < 64 ? "-" : ""))) << "the first paste adds the dash";
    }
}

TEST_F(ClipboardTest, PasteOfTypesNotAllowedHereIsTakenBackWhole)
{
    // A gate, then a macro input pin, which only goes inside a macro.
    TPrjWriter out;
    {
        TOBauteil* gate = CreateObjectByType(otGatter, 100, 100);
        out.WriteByte(gate->Typ);
        gate->Save(out);
        ObjList.Clear();
    }
    out.WriteByte(otMacroEingang);
    out.WriteBuffer("\0\0\0\0\0\0\0\0\0\0", 10);
    WriteFileAtomic(ClipboardFileName(), out.Bytes());

    ClipboardPaste();
    EXPECT_TRUE(ObjList.empty());
    EXPECT_TRUE(HasError(sink, 79));
}

TEST_F(ClipboardTest, TruncatedClipboardLeavesNoHalfElement)
{
    TPrjWriter out;
    {
        TOBauteil* gate = CreateObjectByType(otGatter, 100, 100);
        out.WriteByte(gate->Typ);
        gate->Save(out);
        ObjList.Clear();
    }
    std::vector<uint8_t> bytes = out.Bytes();
    bytes.resize(bytes.size() / 2);
    WriteFileAtomic(ClipboardFileName(), bytes);
    CreateObjectByType(otGatter, 500, 500);

    ClipboardPaste();
    EXPECT_EQ(ObjList.size(), 1u);
    EXPECT_FALSE(sink.Messages.empty());
}

} // namespace

namespace {

// Copying numbers only the copied elements anew: what they name of the
// elements that stay keeps its name in the paste.
TEST_F(ClipboardTest, PastedElementsKeepTheirReferencesToElementsThatStay)
{
    TOBauteil* table = CreateObjectByType(otTabelle, 100, 100);
    TOBauteil* length = CreateObjectByType(otData, 100, 300);
    TOBauteil* call = CreateObjectByType(otCall, 400, 100);
    auto* flop = dynamic_cast<TOPuls*>(CreateObjectByType(otPuls, 400, 300));
    ASSERT_NE(flop, nullptr);
    TidyProject();
    call->SetName(table->Name);
    flop->Mode = TOTickTimed::TimeVariable;
    flop->LengthName = length->Name;
    const std::string tableName = table->Name;
    const std::string lengthName = length->Name;
    call->Value = flop->Value = 1;
    ClipboardCopy();
    EXPECT_EQ(table->Name, tableName);
    EXPECT_EQ(call->Name, tableName);

    ClipboardPaste();
    ASSERT_EQ(ObjList.size(), 6u);
    EXPECT_EQ(ObjList.at(4)->Name, tableName);
    EXPECT_EQ(static_cast<TOPuls*>(ObjList.at(5))->LengthName, lengthName);
}

// The paste offset and the selection are for the pasted elements; a macro's
// inside comes as it was.
TEST_F(ClipboardTest, PastedMacroKeepsItsInsideWhereItWas)
{
    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 500, 500));
    {
        TMacroScope scope(*macro);
        CreateObjectByType(otGatter, 200, 200);
        CreateObjectByType(otGatter, 3960, 200);
    }
    macro->Value = 1;
    ClipboardCopy();
    ClipboardPaste();
    ASSERT_EQ(ObjList.size(), 2u);
    auto* pasted = static_cast<TOMacro*>(ObjList.at(1));
    EXPECT_EQ(pasted->X, 550);
    EXPECT_EQ(pasted->Value, 1);
    TMacroScope scope(*pasted);
    ASSERT_EQ(ObjList.size(), 2u);
    EXPECT_EQ(ObjList.at(0)->X, 200);
    EXPECT_EQ(ObjList.at(0)->Y, 200);
    EXPECT_EQ(ObjList.at(1)->X, 3960);
    EXPECT_EQ(ObjList.at(0)->Value + ObjList.at(1)->Value, 0);
}

} // namespace
