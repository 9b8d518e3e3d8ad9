/*
 * Tests the project file writer and reader on byte images. The layout is a seven-byte banner,
 * header 1 of 589 bytes, header 2 of the length header 1 stores, an element list ended by a zero
 * byte, and a link table of number pairs ended by a zero long. ReadProjectBytes and
 * ReadProjectFile return a TProjectReadResult, and refused reads are checked to leave the open
 * plan and device as they were. The fixture clears the global plan around each test and removes
 * the dialog opener that PasswordAnswer stands in for. Tests also cut, overwrite or append bytes,
 * and build files of older layouts from the current element and link bytes.
 */
#include "model/ProjectFile.h"

#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OLegacy.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OText.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/FileErrors.h"
#include "model/Dialogs.h"
#include "model/ObjList.h"
#include "model/OAnschluss.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "model/PicDevice.h"
#include "support/PicDatFile.h"
#include "support/ProjectBytes.h"
#include "support/RecordingSink.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

// Dialog opener that answers every password question with the text it was built with and counts
// the questions in asked; it declines any element edit.
class PasswordAnswer : public TDialogOpener {
public:
    explicit PasswordAnswer(std::string answer) : answer_(std::move(answer)) {}
    bool EditElement(TOBauteil&) override { return false; }
    bool AskPassword(std::string& entry) override
    {
        ++asked;
        entry = answer_;
        return true;
    }
    int asked = 0;

private:
    std::string answer_;
};

class ProjectFile : public ::testing::Test {
protected:
    // Each test starts from an empty plan with new-project settings on page 0; TearDown clears the
    // plan again and drops any dialog opener a test installed.
    void SetUp() override
    {
        ClearProject();
        SetNewProjectDefaults();
        CurrentPage = 0;
    }
    void TearDown() override
    {
        ClearProject();
        SetDialogOpener(nullptr);
    }

    // A small plan: a wire between two nodes, and a macro block.
    void BuildPlan()
    {
        auto* a = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 100, 100));
        auto* b = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 200, 100));
        CreateObjectByType(otMacro, 10, 10);
        NodeConnect(a, b);
        // The link tests treat number 1 as a node and number 3 as the macro.
        RenumberCounter = 1;
        RenumberAll(RenumberCounter);
        // Both nodes get the same net name after numbering; the round trip checks that it is kept.
        a->Name = b->Name = "MOTOR.1";
    }

    // Messages reported during a test are checked here, by count, kind, heading and text.
    TRecordingSink sink;
};

} // namespace

TEST_F(ProjectFile, HeadersAreWrittenFieldByFieldAtTheirOffsets)
{
    ProjectSettings.DeviceName = "PIC16F887";
    ProjectSettings.VersionMajor = 2;
    ProjectSettings.VersionMinor = 5;
    ProjectSettings.VersionBuild = 9;
    ProjectSettings.UserRamStart = 0x20;
    ProjectSettings.UserRamEnd = 0x2F;
    ProjectSettings.OscFrequency = 20000000;
    ProjectSettings.Password = "Abc";
    ProjectSettings.ConfigWords[0] = 0x20F4;
    ProjectSettings.ConfigWords[13] = 0xBEEF;
    ProjectInfo.InternalOscRegister = "OSCCON";
    ProjectInfo.CcpPins[1] = "RC.1";
    ProjectInfo.VersionAsUserId = 1;

    const std::vector<uint8_t> file = WriteProjectBytes();
    // 7 + 589 + 741 + 1 + 4 = 1342 bytes when the plan holds no elements.
    ASSERT_EQ(file.size(), 7 + 589 + 741 + 1 + 4u);
    const uint8_t* h1 = file.data() + 7;
    const uint8_t* h2 = h1 + 589;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 7), std::string("\x06Tovira"));
    // Strings are stored with a length byte, here 9 for the nine characters of the device name
    // that follow at offset 1.
    EXPECT_EQ(h1[0], 9);
    EXPECT_EQ(std::memcmp(h1 + 1, "PIC16F887", 9), 0);
    EXPECT_EQ(h1[10], 0); // nothing behind the string's end
    EXPECT_EQ(GetWordAt(h1 + 256), 0);
    // Version major, minor and build take one byte each, at 258 to 260.
    EXPECT_EQ(h1[258], 2);
    EXPECT_EQ(h1[259], 5);
    EXPECT_EQ(h1[260], 9);
    EXPECT_EQ(h1[261], 1);
    // User RAM start and end are words at 278 and 280; the frequency is a long at 285.
    EXPECT_EQ(GetWordAt(h1 + 278), 0x20);
    EXPECT_EQ(GetWordAt(h1 + 280), 0x2F);
    EXPECT_EQ(GetLongAt(h1 + 285), 20000000u);
    // The password is stored as its length, 3, followed by each character XORed with 0xFF; the
    // byte after its last character is zero.
    EXPECT_EQ(h1[289], 3);
    EXPECT_EQ(h1[290], 'A' ^ 0xFF);
    EXPECT_EQ(h1[292], 'c' ^ 0xFF);
    EXPECT_EQ(h1[293], 0);
    // Header 1 records header 2's length, 741; HeaderTwoOfAnyLength shows the reader follows this
    // value.
    EXPECT_EQ(GetLongAt(h1 + 545), 741u);
    // The fourteen configuration words run on from 561, so word 13 sits at 561 + 2 × 13 = 587 and
    // ends on header 1's last byte, 588.
    EXPECT_EQ(GetWordAt(h1 + 561), 0x20F4);
    EXPECT_EQ(GetWordAt(h1 + 587), 0xBEEF);
    EXPECT_EQ(GetLongAt(h2), 241101u);
    // In header 2 the oscillator register name has its length byte at 9 and its text from 10. The
    // second CCP pin's length byte, 4 for "RC.1", lies 65 bytes after offset 86.
    EXPECT_EQ(h2[9], 6);
    EXPECT_EQ(std::memcmp(h2 + 10, "OSCCON", 6), 0);
    EXPECT_EQ(h2[86 + 65], 4);
    // Header 2 holds format number 3 at 736; NewerFormatsAndStrangeBannersAreRefused shows that 4
    // is refused.
    EXPECT_EQ(GetLongAt(h2 + 736), 3u);
    EXPECT_EQ(h2[740], 1);
    EXPECT_EQ(file[7 + 589 + 741], 0);         // end of the element list
    // 1338 is 7 + 589 + 741 + 1, the first byte after the element list's end mark.
    EXPECT_EQ(GetLongAt(file.data() + 1338), 0u); // end of the link table
    EXPECT_EQ(ProjectSettings.Password, "Abc"); // memory stays plain
}

TEST_F(ProjectFile, PlanSurvivesARoundTripByteExact)
{
    BuildPlan();
    ProjectSettings.Password = "";
    ProjectSettings.DeviceName = "PIC18F4520";
    const std::vector<uint8_t> first = WriteProjectBytes();
    ClearProject();
    SetNewProjectDefaults();
    // The new-project defaults set before the read must give way to the file's device.
    ASSERT_EQ(ReadProjectBytes(first), prLoaded);
    EXPECT_EQ(ProjectSettings.DeviceName, "PIC18F4520");
    ASSERT_EQ(ObjList.size(), 3u);
    // Element order is kept, and the first node's one link points to the second element.
    auto* a = static_cast<TOKnoten*>(ObjList.at(0));
    EXPECT_EQ(a->LinkCount, 1);
    EXPECT_EQ(a->Links[0], ObjList.at(1));
    EXPECT_EQ(a->Name, "MOTOR.1");
    std::vector<uint8_t> second = WriteProjectBytes();
    // Only the last-change date differs.
    std::memcpy(second.data() + 7 + 270, first.data() + 7 + 270, 8);
    // The eight date bytes at offset 270 of header 1 are copied from the first image, so any other
    // difference fails the comparison.
    EXPECT_EQ(first, second);
}

namespace {

// A file whose element list holds one node followed by the given records.
std::vector<uint8_t> FileWithRecords(const std::vector<uint8_t>& records)
{
    // The plan is cleared first so the written file holds only the one node.
    ClearProject();
    CreateObjectByType(otKnoten, 10, 10);
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    std::vector<uint8_t> file = WriteProjectBytes();
    file.resize(file.size() - 5); // the list's end mark and the empty link table
    file.insert(file.end(), records.begin(), records.end());
    // A fresh list end mark and an empty link table follow the inserted records.
    file.insert(file.end(), {0, 0, 0, 0, 0});
    // The node is cleared from the plan, so whatever reads the file next starts empty.
    ClearProject();
    return file;
}

// Retired elements as old projects hold them: the base record and their own fields.
std::vector<uint8_t> RetiredRecords()
{
    // Each record is a type byte, then the fields TOBauteil::Save writes, then the element's own
    // fields. Calling the base Save by its qualified name writes only the base part.
    TPrjWriter out;
    out.WriteByte(otLegacyBlock);
    TOLegacyBlock block(50, 50);
    block.Number = 2;
    block.TOBauteil::Save(out);
    // The legacy block's own fields are a short string and a byte.
    out.WriteShortString("EEPROM");
    out.WriteByte(1);
    // The legacy object follows with number 7, three short strings and a final zero byte.
    out.WriteByte(otLegacyObject);
    TOLegacyObject object(90, 90);
    object.Number = 7;
    object.TOBauteil::Save(out);
    for (int i = 0; i < 3; ++i)
        out.WriteShortString("x");
    out.WriteByte(0);
    return out.Bytes();
}

} // namespace

TEST_F(ProjectFile, RetiredElementsAreDroppedWithANotice)
{
    ASSERT_EQ(ReadProjectBytes(FileWithRecords(RetiredRecords())), prLoaded);
    ASSERT_EQ(ObjList.size(), 1u);
    // The retired block and object are gone, and the node keeps number 1.
    EXPECT_EQ(ObjList.at(0)->Typ, otKnoten);
    EXPECT_EQ(ObjList.at(0)->Number, 1u);
    // Dropping them lowers ProjectUnchanged to 0 and reports one notice; the control read without
    // retired records leaves it 1 with no message.
    EXPECT_EQ(ProjectUnchanged, 0);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Kind, mkNotice);

    sink.Messages.clear();
    ASSERT_EQ(ReadProjectBytes(FileWithRecords({})), prLoaded);
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(ProjectUnchanged, 1);
}

// Only the top-level list is cleared of them; one inside a macro is saved
// with the fields it is read with.
TEST_F(ProjectFile, RetiredElementInsideAMacroSavesAndReopens)
{
    // Elements created inside a TMacroScope go into the macro's inner list, so the top level holds
    // only the macro.
    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 100, 100));
    {
        TMacroScope scope(*macro);
        CreateObjectByType(otLegacyObject, 20, 20);
        CreateObjectByType(otLegacyBlock, 60, 20);
        CreateObjectByType(otKnoten, 100, 20);
    }
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    const std::vector<uint8_t> file = WriteProjectBytes();
    ClearProject();

    // All three inner elements, retired ones included, are read back, and writing them again gives
    // a file of the same size.
    ASSERT_EQ(ReadProjectBytes(file), prLoaded);
    ASSERT_EQ(ObjList.size(), 1u);
    EXPECT_EQ(static_cast<TOMacro*>(ObjList.at(0))->Inner.size(), 3u);
    EXPECT_EQ(WriteProjectBytes().size(), file.size());
}

// Objects of a newer version get hint 8; a file that breaks off or holds a
// corrupt record is named and called damaged. Either way the open plan stays.
TEST_F(ProjectFile, DamagedFilesAreNamedAndNewerObjectsAreHintEight)
{
    BuildPlan();
    const std::vector<uint8_t> good = WriteProjectBytes();
    // Type byte 77 is read as an element of a newer version; otGatter + 1 followed by a zero is
    // the record that breaks off.
    const std::vector<uint8_t> newer = FileWithRecords({77, 77, 0});
    const std::vector<uint8_t> corrupt = FileWithRecords({otGatter + 1, 0});
    // cut keeps the first size bytes of the good file, ending inside header 1, inside header 2 or
    // inside the link table.
    auto cut = [&good](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        TProjectReadResult result;
    } rows[] = {
        {"unknown element types", newer, prNewerObjects},
        {"a record cut short", corrupt, prDamaged},
        {"cut in header 1", cut(100), prDamaged},
        {"cut in header 2", cut(7 + ProjectSettingsSize + 300), prDamaged},
        {"cut in the link table", cut(good.size() - 6), prDamaged},
    };
    TTempDir dir;
    const std::string path = dir.File("motor plan.pic");
    const int savedLanguage = Language;
    // English is selected so headings and texts can be compared; the saved language is restored
    // after the loop.
    Language = 2; // English
    for (const Row& row : rows) {
        ClearProject();
        // Before each read the plan is one node on PIC12F509, which a refused read must leave in
        // place.
        CreateObjectByType(otKnoten, 0, 0);
        ProjectSettings.DeviceName = "PIC12F509";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(row.bytes.data()),
                                                    static_cast<std::streamsize>(row.bytes.size()));
        sink.Messages.clear();
        // Each row reports exactly one message: a hint for newer objects, or error 210 with the
        // file path in front of the text for damage.
        EXPECT_EQ(ReadProjectFile(path), row.result) << row.what;
        EXPECT_EQ(ObjList.size(), 1u) << row.what;
        EXPECT_EQ(ProjectSettings.DeviceName, "PIC12F509") << row.what;
        ASSERT_EQ(sink.Messages.size(), 1u) << row.what;
        const TRecordedMessage& message = sink.Messages[0];
        if (row.result == prNewerObjects) {
            EXPECT_EQ(message.Heading, "Hint") << row.what;
            EXPECT_EQ(message.Text, "The file contains newer/changed objects, that can not open with this version!");
        } else {
            EXPECT_EQ(message.Heading, "Error 210") << row.what;
            EXPECT_EQ(message.Text, path + ": The file is damaged or unreadable!") << row.what;
        }
    }
    Language = savedLanguage;
}

TEST_F(ProjectFile, PasswordIsAskedAndARefusalChangesNothing)
{
    BuildPlan();
    ProjectSettings.Password = "geheim";
    const std::vector<uint8_t> bytes = WriteProjectBytes();
    ClearProject();
    SetNewProjectDefaults();
    CreateObjectByType(otKnoten, 0, 0);
    ProjectSettings.DeviceName = "PIC12F509";

    // The wrong answer differs only in case, so the comparison is case sensitive. It is asked
    // once, and the refusal leaves the plan, the device and the empty password.
    PasswordAnswer wrong("Geheim");
    SetDialogOpener(&wrong);
    EXPECT_EQ(ReadProjectBytes(bytes), prWrongPassword);
    EXPECT_EQ(wrong.asked, 1);
    EXPECT_EQ(ObjList.size(), 1u);
    EXPECT_EQ(ProjectSettings.DeviceName, "PIC12F509");
    EXPECT_EQ(ProjectSettings.Password, "");

    PasswordAnswer right("geheim");
    SetDialogOpener(&right);
    // The right answer loads all three elements and keeps the password for the next save.
    EXPECT_EQ(ReadProjectBytes(bytes), prLoaded);
    EXPECT_EQ(ObjList.size(), 3u);
    EXPECT_EQ(ProjectSettings.Password, "geheim");
}

TEST_F(ProjectFile, HeaderTwoOfAnyLength)
{
    struct Row {
        uint32_t length;
        std::string wantRegister;
    } rows[] = {{800, "OSCCON"}, {0, ""}, {9 + 65, "OSCCON"}, {8, ""}};
    // WithHeader2Length rewrites header 2's stored length. Fields past that length are not read
    // and take defaults, not the "OTHER" set before the read. The register's slot runs from its
    // length byte at 9 to 9 + 65 = 74, so lengths 74 and 800 read "OSCCON" while 8 and 0 give an
    // empty name.
    for (const Row& row : rows) {
        ProjectInfo.InternalOscRegister = "OSCCON";
        std::vector<uint8_t> bytes = WithHeader2Length(WriteProjectBytes(), row.length);
        ClearProject();
        ProjectInfo.InternalOscRegister = "OTHER";
        ASSERT_EQ(ReadProjectBytes(bytes), prLoaded) << row.length;
        EXPECT_EQ(ProjectInfo.InternalOscRegister, row.wantRegister) << row.length;
    }
}

TEST_F(ProjectFile, NewerFormatsAndStrangeBannersAreRefused)
{
    // The image is written from the empty plan; the node created afterwards must survive each
    // refused read.
    std::vector<uint8_t> newer = WriteProjectBytes();
    // Format number 4 at offset 736 of header 2 is one past the current 3.
    PutLongAt(newer.data() + 7 + 589 + 736, 4);
    CreateObjectByType(otKnoten, 0, 0);
    EXPECT_EQ(ReadProjectBytes(newer), prNewerFormat);
    EXPECT_EQ(ObjList.size(), 1u);

    std::vector<uint8_t> strange = newer;
    // Changing one banner byte, or giving no bytes at all, is refused as not a project file.
    strange[1] = 'X';
    EXPECT_EQ(ReadProjectBytes(strange), prNotAProjectFile);
    EXPECT_EQ(ReadProjectBytes({}), prNotAProjectFile);
    EXPECT_EQ(ObjList.size(), 1u);
}

TEST_F(ProjectFile, OlderGenerationsLoad)
{
    BuildPlan();
    // The current element and link bytes are reused inside the files of the older layouts.
    const std::vector<uint8_t> elements = ElementBytes();
    const std::vector<uint8_t> links = LinkBytes();
    ClearProject();

    // The header's device and settings replace the open project's, as a
    // current file's do.
    TScopedPicDat picDat(GeneratedPicDatPath(), "PIC16F887");
    struct Row {
        const char* what;
        std::vector<uint8_t> (*file)(const std::vector<uint8_t>&, const std::vector<uint8_t>&, const TOldHeader&);
        TOldHeader header;
    } rows[] = {
        {"V4.3", V43File, {"PIC16F628A", 4, 3, 17, 20000000, 0x3F18, "", 4711}},
        {"V4.1", V41File, {"PIC12F509", 4, 1, 9, 8000000, 0x0FEA, "", 4711}},
    };
    for (const Row& row : rows) {
        ClearProject();
        SetNewProjectDefaults();
        // VersionAsUserId is set to 1 so that its coming back 0 shows the read replaced it.
        ProjectInfo.VersionAsUserId = 1;
        LoadProjectDevice();
        ASSERT_EQ(ReadProjectBytes(row.file(elements, links, row.header)), prLoaded) << row.what;
        EXPECT_EQ(ObjList.size(), 3u) << row.what;
        EXPECT_EQ(ProjectInfo.Stamp, 4711u) << row.what;
        EXPECT_EQ(ProjectInfo.VersionAsUserId, 0) << row.what;
        EXPECT_EQ(static_cast<TOKnoten*>(ObjList.at(0))->LinkCount, 1) << row.what;
        EXPECT_EQ(ProjectSettings.DeviceName, row.header.Device) << row.what;
        // The header's device is loaded into PicDevice as well as named in the settings.
        EXPECT_EQ(PicDevice.Name, row.header.Device) << row.what;
        EXPECT_EQ(ProjectSettings.VersionMajor, row.header.Major) << row.what;
        EXPECT_EQ(ProjectSettings.VersionMinor, row.header.Minor) << row.what;
        EXPECT_EQ(ProjectSettings.VersionBuild, row.header.Build) << row.what;
        EXPECT_EQ(ProjectSettings.OscFrequency, row.header.Frequency) << row.what;
        EXPECT_EQ(ProjectSettings.ConfigWords[0], row.header.ConfigWord1) << row.what;
    }
    EXPECT_TRUE(Core12Bit); // the V4.1 file's baseline device

    // The password of either header is asked for.
    for (const Row& row : rows) {
        // The locked header holds "alt". A wrong answer leaves the defaults' device, PIC16F887;
        // the right one loads and keeps "alt" as the password.
        TOldHeader locked = row.header;
        locked.Password = "alt";
        PasswordAnswer wrong("neu");
        SetDialogOpener(&wrong);
        SetNewProjectDefaults();
        EXPECT_EQ(ReadProjectBytes(row.file(elements, links, locked)), prWrongPassword) << row.what;
        EXPECT_EQ(wrong.asked, 1) << row.what;
        EXPECT_EQ(ProjectSettings.DeviceName, "PIC16F887") << row.what;
        PasswordAnswer right("alt");
        SetDialogOpener(&right);
        EXPECT_EQ(ReadProjectBytes(row.file(elements, links, locked)), prLoaded) << row.what;
        EXPECT_EQ(ProjectSettings.Password, "alt") << row.what;
    }
    // The opener is removed before the next read because each loop's PasswordAnswer ended with its
    // iteration.
    SetDialogOpener(nullptr);

    ClearProject();
    // V20File gives a predecessor-layout file with stamp 4712 and two elements.
    ASSERT_EQ(ReadProjectBytes(V20File(4712)), prLoaded);
    ASSERT_EQ(ObjList.size(), 2u);
    EXPECT_EQ(ObjList.at(0)->Name, "CNT_1"); // "_HI" of the predecessor
    EXPECT_EQ(ObjList.at(0)->Page, 0);        // page byte 11
    EXPECT_EQ(static_cast<TOKnoten*>(ObjList.at(0))->LinkCount, 1);
    EXPECT_EQ(ProjectInfo.Stamp, 4712u);
}

TEST_F(ProjectFile, BadLinkPairsAreDroppedAndReported)
{
    BuildPlan();
    // Four more nodes are added as targets for the extra links.
    for (int i = 0; i < 4; ++i)
        CreateObjectByType(otKnoten, 300 + 20 * i, 300);
    std::vector<uint8_t> bytes = WriteProjectBytes();
    bytes.resize(bytes.size() - 4); // drop the end mark, append hostile pairs
    auto pair = [&bytes](uint32_t a, uint32_t b) {
        uint8_t p[8];
        PutLongAt(p, a);
        PutLongAt(p + 4, b);
        bytes.insert(bytes.end(), p, p + 8);
    };
    pair(3, 1);     // first is not a node
    pair(1, 999);   // second missing
    pair(1, 1);     // itself
    pair(2, 3);     // a block is neither node nor pin
    for (uint32_t node = 4; node <= 7; ++node)
        pair(1, node); // more than four links
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    ClearProject();
    // The load still succeeds. Node 1 keeps its link to 2 and gains 4, 5 and 6, so the pair to 7
    // would be a fifth link and is dropped. Every dropped pair is gathered into a single message.
    ASSERT_EQ(ReadProjectBytes(bytes), prLoaded);
    auto* node = static_cast<TOKnoten*>(ObjList.at(0));
    EXPECT_EQ(node->LinkCount, 4);
    EXPECT_EQ(sink.Messages.size(), 1u);
}

// Each link between two nodes stands twice in the table; at a junction of
// four wires the second pair finds the node full and the link made already.
// Only a link the plan cannot hold is reported.
TEST_F(ProjectFile, AFullJunctionReopensAndOnlyLinksItCannotHoldAreReported)
{
    // The hub takes four spokes, the most a node holds, and spoke 0 is also wired to the gate's
    // first input pin.
    auto* hub = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 100, 100));
    std::vector<TOKnoten*> spokes;
    for (int i = 0; i < 4; ++i) {
        spokes.push_back(static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 200, 100 + 20 * i)));
        NodeConnect(hub, spokes.back());
    }
    auto* spare = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, 300));
    TOBauteil* gate = CreateObjectByType(otGatter, 400, 100);
    TOBauteil* pin = gate->FirstChild;
    while (pin->Typ != otInput)
        pin = pin->NextSibling;
    NodeConnect(spokes[0], pin);
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    const std::vector<uint8_t> good = WriteProjectBytes();
    // The elements go with the plan: keep their numbers.
    const uint32_t hubNumber = hub->Number, spareNumber = spare->Number, pinNumber = pin->Number;

    ClearProject();
    // The file reloads with no message although each hub link stands twice, and rewriting gives
    // the same bytes apart from the date.
    ASSERT_EQ(ReadProjectBytes(good), prLoaded);
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(static_cast<TOKnoten*>(ObjList.at(0))->LinkCount, 4);
    std::vector<uint8_t> again = WriteProjectBytes();
    std::memcpy(again.data() + 7 + 270, good.data() + 7 + 270, 8);
    EXPECT_EQ(again, good);

    struct TDamage {
        const char* What;
        uint32_t A, B;
    };
    const TDamage damages[] = {
        {"a fifth wire at the junction", spareNumber, hubNumber},
        {"a pin held by a second node", spareNumber, pinNumber},
    };
    for (const TDamage& damage : damages) {
        std::vector<uint8_t> bytes = good;
        // Dropping the four-byte end mark and appending twelve bytes adds the bad pair and a new
        // zero end mark.
        bytes.resize(bytes.size() - 4);
        uint8_t p[12] = {};
        PutLongAt(p, damage.A);
        PutLongAt(p + 4, damage.B);
        bytes.insert(bytes.end(), p, p + 12);
        sink.Messages.clear();
        ClearProject();
        ASSERT_EQ(ReadProjectBytes(bytes), prLoaded) << damage.What;
        EXPECT_EQ(sink.Messages.size(), 1u) << damage.What;
        // Element 5, the spare node after the hub and four spokes, ends with no link in either
        // case, and one message is reported.
        EXPECT_EQ(static_cast<TOKnoten*>(ObjList.at(5))->LinkCount, 0) << damage.What;
    }
}

// A paste reads the table into the plan as it stands; one that breaks off is
// refused and must not leave wires between the elements already there.
TEST_F(ProjectFile, ALinkTableCutShortLinksNothing)
{
    auto* a = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 10, 10));
    auto* b = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 30, 10));
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    // The table is written by hand as one full pair and the first half of another, with no end
    // mark.
    TPrjWriter out;
    out.WriteLongInt(a->Number);
    out.WriteLongInt(b->Number);
    out.WriteLongInt(b->Number); // the next pair breaks off

    TPrjReader in(out.Bytes());
    // The throw comes from the broken pair, yet the complete pair before it links neither node: a
    // table that breaks off makes no link at all.
    EXPECT_THROW(PrjReadNodeLinks(in), PrjIOError);
    EXPECT_EQ(a->LinkCount, 0);
    EXPECT_EQ(b->LinkCount, 0);
}

TEST_F(ProjectFile, TruncatedAndHostileFilesChangeNothing)
{
    BuildPlan();
    const std::vector<uint8_t> good = WriteProjectBytes();
    ClearProject();
    CreateObjectByType(otKnoten, 0, 0);
    ProjectSettings.DeviceName = "PIC12F509";

    // Cuts at every 13th byte, from the banner's end to one byte before the last, are each refused
    // as damaged and leave the one-node plan on PIC12F509.
    for (size_t cut = 7; cut < good.size() - 1; cut += 13) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_EQ(ReadProjectBytes(bytes), prDamaged) << cut;
        EXPECT_EQ(ObjList.size(), 1u);
        EXPECT_EQ(ProjectSettings.DeviceName, "PIC12F509");
    }
    // The fixed seed makes the 200 rounds repeatable. Each round overwrites everything from the
    // element list's start, 7 + 589 + 741 = 1337, with random bytes.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> bytes = good;
        for (size_t i = 7 + 589 + 741; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(random());
        const TProjectReadResult result = ReadProjectBytes(bytes);
        // Any result other than loaded must leave the plan. A successful load replaces it, so the
        // one-node plan is rebuilt for the next round.
        if (result != prLoaded) {
            EXPECT_EQ(ObjList.size(), 1u);
            EXPECT_EQ(ProjectSettings.DeviceName, "PIC12F509");
        } else {
            ClearProject();
            CreateObjectByType(otKnoten, 0, 0);
            ProjectSettings.DeviceName = "PIC12F509";
        }
    }
}

TEST_F(ProjectFile, AFailedSaveLeavesThePreviousFile)
{
    TTempDir dir;
    const std::string path = dir.File("plan.pic");
    BuildPlan();
    WriteProjectFile(path);
    const auto before = ReadWholeFile(path);
    const double lastChange = ProjectSettings.LastChange;
    // Marking the project changed first shows that a failed save does not mark it saved.
    ProjectUnchanged = 0;
    {
        // With a limit of half the previous file's size, the save is expected to throw PrjIOError.
        TFileSizeLimit full(before.size() / 2);
        EXPECT_THROW(WriteProjectFile(path), PrjIOError);
    }
    // The previous file and the last-change time are both untouched.
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_EQ(ProjectSettings.LastChange, lastChange);
    EXPECT_EQ(ProjectUnchanged, 0);
}

// The file holds Windows-1252: a text outside it refuses the whole save with
// the character named, and the file stays as it was. Texts inside it come back
// exactly.
TEST_F(ProjectFile, ATextTheFileCannotHoldRefusesTheSaveAndKeepsTheFile)
{
    TTempDir dir;
    const std::string path = dir.File("plan.pic");
    BuildPlan();
    // Four texts are checked: the comment's text, its font name, the password and the first node's
    // name.
    auto* comment = static_cast<TOText*>(CreateObjectByType(otText, 300, 300));
    WriteProjectFile(path);
    const std::vector<uint8_t> before = ReadWholeFile(path);

    enum Field { Comment, Password, NetName, FontName };
    const struct {
        Field field;
        std::string text;
        std::string named;
    } refused[] = {
        {Comment, "Насос включён", "\"Н\" (U+041D)"},
        {Password, "пароль", "\"п\" (U+043F)"},
        {NetName, "ポンプ", "\"ポ\" (U+30DD)"},
        {Comment, "≤ 5 °C", "\"≤\" (U+2264)"},
        {FontName, "文泉驛", "\"文\" (U+6587)"},
    };
    // put sets one field to the text under test and the other three to values the file can hold,
    // so any refusal comes from that field.
    const auto put = [&](Field field, const std::string& text) {
        comment->Text = field == Comment ? text : "Comment";
        comment->Font.Name = field == FontName ? text : "Arial";
        ProjectSettings.Password = field == Password ? text : "";
        ObjList.at(0)->Name = field == NetName ? text : "MOTOR.1";
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.text);
        put(row.field, row.text);
        ProjectUnchanged = 0;
        try {
            WriteProjectFile(path);
            ADD_FAILURE() << "saved";
        } catch (const PrjIOError& error) {
            // The error names the first character that cannot be stored, with its code point.
            // ReportSaveFailure turns it into message 541, whose text carries the path, a colon
            // and that name.
            EXPECT_EQ(error.ErrorNumber(), UnstorableTextError);
            EXPECT_EQ(std::string(error.what()), row.named);
            TRecordingSink messages;
            ReportSaveFailure(path, error);
            ASSERT_EQ(messages.Messages.size(), 1u);
            EXPECT_TRUE(messages.Shows(541));
            EXPECT_NE(messages.Messages[0].Text.find(path + ": " + row.named), std::string::npos);
        }
        // The file keeps its previous bytes and the project stays marked changed.
        EXPECT_EQ(ReadWholeFile(path), before);
        EXPECT_EQ(ProjectUnchanged, 0);
    }

    // Texts within Windows-1252 come back from each of the four fields; the password field needs
    // the same text typed back.
    for (const std::string text : {"5 °C", "€ 12,50", "Zähler größer", "Œuvre ‰ “x”"}) {
        SCOPED_TRACE(text);
        for (Field field : {Comment, Password, NetName, FontName}) {
            put(field, text);
            WriteProjectFile(path);
            PasswordAnswer typed(text);
            SetDialogOpener(&typed);
            ASSERT_EQ(ReadProjectFile(path), prLoaded);
            SetDialogOpener(nullptr);
            // The comment is the fourth element after the three of BuildPlan. back lists the
            // fields in the order of Field, so field indexes it.
            comment = static_cast<TOText*>(ObjList.at(3));
            const std::string back[] = {comment->Text, ProjectSettings.Password, ObjList.at(0)->Name, comment->Font.Name};
            EXPECT_EQ(back[field], text);
        }
    }
}

// Each generation fills in what it stores; the rest is the new project's, not
// what the project open before had.
TEST_F(ProjectFile, APredecessorFileTakesNewProjectDefaultsNotThePreviousProjects)
{
    TScopedPicDat picDat(GeneratedPicDatPath(), "PIC16F887");
    // The plan first gets settings other than the defaults, and a current-file round trip keeps
    // them; the later read must replace them.
    BuildPlan();
    ProjectSettings.DeviceName = "PIC16F628A";
    ProjectSettings.OscFrequency = 20000000;
    ProjectSettings.VersionMajor = 4;
    ProjectSettings.AutoIncrement = 0;
    ProjectSettings.Watchdog = 1;
    ProjectSettings.UserRamStart = 0x20;
    ProjectSettings.ConfigWords[0] = 0x3F18;
    ProjectInfo.VersionAsUserId = 1;
    ProjectInfo.InternalOscRegister = "OSCCON";
    ASSERT_EQ(ReadProjectBytes(WriteProjectBytes()), prLoaded);
    ASSERT_EQ(ProjectInfo.VersionAsUserId, 1);
    ASSERT_EQ(PicDevice.Name, "PIC16F628A");

    PasswordAnswer typed("alt");
    SetDialogOpener(&typed);
    // The file's password "alt" is typed. Every setting the file does not store takes the
    // new-project value: device PIC16F887 under the scoped device file, 4000000 Hz, watchdog 0,
    // user RAM start 0 and no oscillator register.
    ASSERT_EQ(ReadProjectBytes(V20File(4712, "alt")), prLoaded);
    const TProjectSettings defaults;
    EXPECT_EQ(ProjectInfo.VersionAsUserId, 0);
    EXPECT_EQ(ProjectInfo.InternalOscRegister, "");
    EXPECT_EQ(ProjectInfo.Stamp, 4712u);
    EXPECT_EQ(ProjectSettings.DeviceName, "PIC16F887");
    EXPECT_EQ(PicDevice.Name, "PIC16F887");
    EXPECT_EQ(ProjectSettings.OscFrequency, 4000000u);
    EXPECT_EQ(ProjectSettings.VersionMajor, defaults.VersionMajor);
    EXPECT_EQ(ProjectSettings.AutoIncrement, defaults.AutoIncrement);
    EXPECT_EQ(ProjectSettings.Watchdog, 0);
    EXPECT_EQ(ProjectSettings.UserRamStart, 0);
    EXPECT_EQ(ProjectSettings.Password, "alt"); // the file's own, kept for the next save
    // The device's own configuration, as a new project gets it: not the
    // previous project's, nor all zeros (code protection on).
    const std::array<uint16_t, 14> read = ProjectSettings.ConfigWords;
    EXPECT_NE(read[0], 0);
    EXPECT_NE(read[0], 0x3F18);
    // SetDefaultConfigWords gives the configuration a new project gets for the device, and it must
    // equal what the read left.
    SetDefaultConfigWords();
    EXPECT_EQ(read, ProjectSettings.ConfigWords);
}

// own pairs are read; the slots still come back in the order they were saved.
TEST_F(ProjectFile, NodeLinkSlotsComeBackInTheirSavedOrder)
{
    auto* early = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 100, 100));
    auto* late = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 200, 100));
    TOBauteil* gate = CreateObjectByType(otGatter, 300, 50);
    TOBauteil* pin = nullptr;
    for (TOBauteil* child = gate->FirstChild; child; child = child->NextSibling)
        if (child->Typ == otInput)
            pin = child;
    ASSERT_NE(pin, nullptr);
    // The late node links the pin before the early node, so its slot 0 holds the pin and slot 1
    // the early node.
    NodeConnect(late, pin);
    NodeConnect(early, late);
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    const std::vector<uint8_t> first = WriteProjectBytes();

    ClearProject();
    ASSERT_EQ(ReadProjectBytes(first), prLoaded);
    // ObjList index 1 is the late node.
    auto* read = static_cast<TOKnoten*>(ObjList.at(1));
    ASSERT_EQ(read->LinkCount, 2);
    EXPECT_EQ(read->Links[0]->Typ, otInput);
    EXPECT_EQ(read->Links[1], ObjList.at(0));
    std::vector<uint8_t> second = WriteProjectBytes();
    std::memcpy(second.data() + 7 + 270, first.data() + 7 + 270, 8);
    EXPECT_EQ(first, second);
}
