// The boot loader block in compiled plans: the loader's source assembles on
// every core that has one, and in gpsim, with the usart module on the PIC's
// UART pins, it takes a second program's HEX file line by line: every line
// is answered, program memory then holds the second program around the
// loader and its moved reset vector, and after a reset the second plan runs.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "blocks/periph/OBoot.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Requirements.h"
#include "model/Timing.h"
#include "support/FileText.h"
#include "support/GpsimSession.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>

namespace {

constexpr uint8_t Ack = 6;
constexpr uint8_t Nak = 21;
// The line whose data suffers a receive error, at an address no program uses.
constexpr size_t ReceiveErrorLine = 2;
constexpr uint32_t ReceiveErrorAddress = 0x1E00;

// After a receive error the loader reads no more characters, so both
// checksum digits come out as the last data digit. The data is chosen so
// that this is the line's true checksum: only the error itself refuses it.
std::vector<uint8_t> ReceiveErrorData()
{
    for (int last = 0; last < 256; ++last) {
        const std::vector<uint8_t> data = {0x11, 0x22, 0x33, static_cast<uint8_t>(last)};
        int sum = 4 + (ReceiveErrorAddress >> 8) + (ReceiveErrorAddress & 0xFF);
        for (uint8_t b : data)
            sum += b;
        if (((-sum) & 0xFF) == (last & 0x0F) * 0x11)
            return data;
    }
    return {};
}

struct TDeviceRow {
    const char* Device;
    TPlanPort Activation; // held low: the loader starts
    TPlanPort Enter;      // low: the running program jumps into the loader
    TPlanPort Input;
    TPlanPort Output;
    TPlanPort Led;
    const char* RxPin; // the PIC's receive and transmit pins in gpsim
    const char* TxPin;
    uint16_t Config1 = 0; // when set: internal oscillator, no MCLR
};

// gpsim writes the flash of this mid-range device itself.
const TDeviceRow flashRows[] = {
    {"PIC16F887", {"RB.1", "portb1"}, {"RB.3", "portb3"}, {"RB.2", "portb2"}, {"RD.0", "portd0"}, {"RB.0", "portb0"},
     "portc7", "portc6"},
};

// gpsim 0.31 never ends a PIC18 flash erase or row write (EECON1,WR stays
// set), so on PIC18 the lines that touch no flash are run.
const TDeviceRow pic18Row = {"PIC18F4520", {"RB.1", "portb1"}, {"RB.3", "portb3"}, {"RB.2", "portb2"},
                             {"RD.0", "portd0"}, {"RB.0", "portb0"}, "portc7", "portc6"};

// The boot loader block, active while the activation pin is low; its ENTER
// pin on the row's pin when wanted.
TOBoot* AddBoot(const TDeviceRow& row, bool enter)
{
    auto* boot = static_cast<TOBoot*>(CreateObjectByType(otBoot, 100, 100));
    boot->ActivationPin = row.Activation.Signal;
    boot->LedPin = row.Led.Signal;
    boot->Enter->SetSignalName(enter ? row.Enter.Signal : ".");
    return boot;
}

// A one-input AND with an inverted output: the output is the input negated.
void AddInverter(const TDeviceRow& row)
{
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 300, 100));
    gate->InputCount = 1;
    gate->Layout();
    gate->Inputs[0]->SetSignalName(row.Input.Signal);
    gate->Output->SetSignalName(row.Output.Signal);
    gate->Output->Inverted = 1;
}

struct TBuilt {
    TAssembly Assembly;
    std::string Source;
    std::string HexFile;
};

// Builds the plan that fill adds, with or without the Boot-Manager download mode.
TBuilt Build(const TDeviceRow& row, TPicSim& sim, bool bootManager, void (*fill)(const TDeviceRow&))
{
    TBuilt built;
    TSourceProject project(row.Device);
    if (!project.Loaded())
        return built;
    if (row.Config1) {
        // Internal oscillator at the project's 4 MHz (IRCF = 1101), which the UART timing needs.
        ProjectSettings.ConfigWords[0] = row.Config1;
        ProjectInfo.InternalOsc = 1;
        ProjectInfo.InternalOscRegister = "OSCCON";
        ProjectInfo.InternalOscMask = 0x87;
        ProjectInfo.InternalOscValue = 0x0D;
        ProjectInfo.InternalOscMultiplier = 8;
    }
    BootManagerActive = bootManager;
    CurrentPage = 0;
    fill(row);
    TidyProject();
    TTempDir dir;
    built.Source = CompilePlanSource(dir.File("plan.asm"));
    BootManagerActive = false;
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    built.Assembly = sim.Assemble(built.Source);
    built.HexFile = built.Assembly.CodFile.substr(0, built.Assembly.CodFile.size() - 4) + ".hex";
    return built;
}

void LoaderPlan(const TDeviceRow& row) { AddBoot(row, false); }

void UserPlan(const TDeviceRow& row)
{
    AddBoot(row, true);
    AddInverter(row);
}

// ---- Intel HEX ----

std::vector<std::string> HexLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// The program-memory bytes below limit (byte addresses) that the lines carry.
std::map<uint32_t, uint8_t> FlashBytes(const std::vector<std::string>& lines, uint32_t limit)
{
    std::map<uint32_t, uint8_t> bytes;
    uint32_t upper = 0;
    for (const std::string& line : lines) {
        auto byteAt = [&](size_t i) { return static_cast<uint32_t>(std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16)); };
        const uint32_t length = byteAt(0);
        const uint32_t address = byteAt(1) << 8 | byteAt(2);
        const uint32_t type = byteAt(3);
        if (type == 4)
            upper = (byteAt(4) << 8 | byteAt(5)) << 16;
        if (type != 0)
            continue;
        for (uint32_t i = 0; i < length; ++i)
            if (upper + address + i < limit)
                bytes[upper + address + i] = static_cast<uint8_t>(byteAt(4 + i));
    }
    return bytes;
}

// One record with its checksum: ":" + length, address, type, data.
std::string Record(uint32_t address, uint8_t type, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                                  static_cast<uint8_t>(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum = static_cast<uint8_t>(sum + b);
    bytes.push_back(static_cast<uint8_t>(-sum));
    std::string text = ":";
    char digits[3];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        text += digits;
    }
    return text;
}

// ---- The download in gpsim ----

struct TDownload {
    std::vector<uint32_t> Replies;
    std::map<uint32_t, uint16_t> Words; // by byte address
    bool ReachedMainTwice = false;
    std::vector<uint32_t> OutputPorts; // after input high, after input low
    bool EnterReachedLoader = false;
    std::vector<uint32_t> Eeprom; // the first bytes of the data EEPROM
    std::string Log;
};

std::string Hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string Processor(const TDeviceRow& row) { return GpsimProcessor(row.Device); }

// The PIC's clock and the rate the PC sends at: the block's defaults.
struct TLinkRate {
    uint32_t Fosc = 4000000;
    int64_t Baud = 19200;
};

// The usart module on the PIC's UART pins, pull-ups on the activation,
// ENTER and input pins (activation held low: the loader starts) and a stop
// where the loader sends its answer.
std::string BenchCommands(const TDeviceRow& row, const TBuilt& loader, const TLinkRate& rate)
{
    std::ostringstream s;
    s << Processor(row) << ".frequency = " << rate.Fosc << "\n";
    s << "module library libgpsim_modules\n";
    s << "module load usart U1\nU1.txbaud = " << rate.Baud << "\nU1.rxbaud = " << rate.Baud << "\n";
    s << "node n_rx\nnode n_tx\n";
    s << "attach n_rx U1.TXPIN " << row.RxPin << "\n";
    s << "attach n_tx U1.RXPIN " << row.TxPin << "\n";
    const std::pair<const char*, const TPlanPort*> pins[] = {
        {"act", &row.Activation}, {"ent", &row.Enter}, {"inp", &row.Input}};
    for (const auto& [module, pin] : pins)
        s << "module load pullup " << module << "\nnode n_" << module << "\nattach n_" << module << " " << module
          << ".pin " << pin->Pin << "\n";
    s << "act.voltage = 0.0\nent.voltage = 5.0\ninp.voltage = 0.0\n";
    s << "break e " << Hex(static_cast<uint64_t>(loader.Assembly.Symbols.at("BLSendByte"))) << "\n";
    return s.str();
}

// Queues line i for the usart module. The receive-error line stops where its
// data has come in and gets the error flag that BLGetChar sets on a framing
// or overrun error; breakpoint number stop is then removed again.
std::string LineCommands(const TBuilt& loader, const std::vector<std::string>& lines, size_t i, int stop)
{
    std::ostringstream s;
    for (char c : lines[i] + "\r\n")
        s << "U1.tx = " << static_cast<int>(c) << "\n";
    if (i == ReceiveErrorLine) {
        const std::string test = Core16Bit ? "BLReadRSTest" : "BLReadRS_Test";
        const std::string flags = "reg(" + Hex(static_cast<uint64_t>(loader.Assembly.Symbols.at("BLFlags"))) + ")";
        s << "break e " << Hex(static_cast<uint64_t>(loader.Assembly.Symbols.at(test))) << "\nrun\n";
        s << flags << " = " << flags << " | 1\nclear " << stop << "\n";
    }
    return s.str();
}

// Program 1 runs with the activation pin held low; the lines are sent one
// after the other, each as soon as the loader has answered the one before.
// Then the activation pin is released, the PIC reset, and program 2's
// inverter is driven both ways; at last ENTER is pulled low.
TDownload RunDownload(const TDeviceRow& row, const TBuilt& loader, const TBuilt* user,
                      const std::vector<std::string>& lines, uint32_t flashBytes, const TLinkRate& rate = {})
{
    std::ostringstream s;
    s << BenchCommands(row, loader, rate);
    // Nothing is sent before the loader listens: at fast rates the first
    // character would arrive while it still sets up its UART.
    s << "break e " << Hex(static_cast<uint64_t>(loader.Assembly.Symbols.at("BLReadRS232"))) << "\nrun\nclear 1\n";
    for (size_t i = 0; i < lines.size(); ++i)
        s << LineCommands(loader, lines, i, 1) << "run\necho REPLY\nW\n";
    s << "echo EEPROM\ndump e\n";
    if (user) {
        s << "act.voltage = 5.0\nreset\n";
        const int64_t main = user->Assembly.Symbols.at("MAIN");
        s << "break e " << Hex(static_cast<uint64_t>(main)) << "\n";
        for (const char* level : {"5.0", "0.0"})
            s << "inp.voltage = " << level << "\nrun\nrun\nrun\necho OUTPUT\n" << row.Output.Port() << "\n";
        s << "break e " << Hex(static_cast<uint64_t>(loader.Assembly.Symbols.at("BLInit"))) << "\n";
        s << "ent.voltage = 0.0\nrun\necho ENTERED\npc\n";
        s << "echo MEMORY\ndisassemble 0:" << Hex(Core16Bit ? flashBytes - 2 : flashBytes / 2 - 1) << "\n";
    }

    TDownload result;
    result.Log = RunGpsim(loader.Assembly.CodFile, s.str());
    const std::string& log = result.Log;
    const std::regex reply(R"(REPLY\s*\n\s*W = 0x([0-9a-fA-F]+))");
    for (std::sregex_iterator it(log.begin(), log.end(), reply), end; it != end; ++it)
        result.Replies.push_back(static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)));
    const std::regex output("OUTPUT\\s*\\n\\s*" + row.Output.Port() + R"( = 0x([0-9a-fA-F]+))");
    for (std::sregex_iterator it(log.begin(), log.end(), output), end; it != end; ++it)
        result.OutputPorts.push_back(static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)));
    std::smatch m;
    if (std::regex_search(log, m, std::regex(R"(ENTERED\s*\n\s*pc = 0x([0-9a-fA-F]+))")))
        result.EnterReachedLoader =
            static_cast<int64_t>(std::stoul(m[1].str(), nullptr, 16)) == loader.Assembly.Symbols.at("BLInit");
    if (std::regex_search(log, m, std::regex(R"(EEPROM[\s\S]*?\n0000:\s+([0-9a-f]{2}) ([0-9a-f]{2}))")))
        result.Eeprom = {static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16)),
                         static_cast<uint32_t>(std::stoul(m[2].str(), nullptr, 16))};
    const size_t memory = log.find("MEMORY");
    if (memory != std::string::npos) {
        std::istringstream in(log.substr(memory));
        const std::regex word(R"(^(?:==>)?\s*B?([0-9a-f]{4,6})\s+([0-9a-f]{4})\s)");
        for (std::string line; std::getline(in, line);)
            if (std::regex_search(line, m, word)) {
                const uint32_t address = static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16));
                result.Words[Core16Bit ? address : 2 * address] = static_cast<uint16_t>(std::stoul(m[2].str(), nullptr, 16));
            }
    }
    return result;
}

uint32_t ByteAddress(int64_t programAddress) { return static_cast<uint32_t>(Core16Bit ? programAddress : 2 * programAddress); }

// The lines every download test starts with: one data byte too many, a
// wrong checksum and a receive error in the data (all refused), then a line
// into the loader's own code (acknowledged, not written) and two EEPROM bytes
// (word address 0x2100 on the mid-range core, 0xF000 on the enhanced core).
std::vector<std::string> RefusedAndIgnoredLines(uint32_t loaderStart)
{
    std::string badChecksum = Record(0x0010, 0, {1, 2, 3, 4});
    badChecksum.back() = badChecksum.back() == '0' ? '1' : '0';
    std::vector<std::string> lines = {Record(0x0000, 0, std::vector<uint8_t>(17, 0x55)), badChecksum,
                                      Record(ReceiveErrorAddress, 0, ReceiveErrorData()),
                                      Record(0x0000, 4, {0, static_cast<uint8_t>(loaderStart >> 16)}),
                                      Record(loaderStart & 0xFFFF, 0, std::vector<uint8_t>(16, 0))};
    if (Core16Bit) {
        lines.push_back(Record(0x0000, 4, {0x00, 0xF0}));
        lines.push_back(Record(0x0000, 0, {0x5A, 0xA5}));
        lines.push_back(Record(0x0000, 4, {0x00, 0x00}));
    } else if (Core14BitEnh) {
        lines.push_back(Record(0x0000, 4, {0x00, 0x01}));
        lines.push_back(Record(0xE000, 0, {0x5A, 0x00, 0xA5, 0x00}));
        lines.push_back(Record(0x0000, 4, {0x00, 0x00}));
    } else {
        lines.push_back(Record(0x4200, 0, {0x5A, 0x00, 0xA5, 0x00}));
    }
    return lines;
}

void ExpectReplies(const TDownload& download, const std::vector<std::string>& lines)
{
    ASSERT_EQ(download.Replies.size(), lines.size()) << download.Log.substr(0, 4000);
    EXPECT_EQ(download.Replies[0], Nak) << "17 data bytes";
    EXPECT_EQ(download.Replies[1], Nak) << "bad checksum";
    EXPECT_EQ(download.Replies[ReceiveErrorLine], Nak) << "receive error";
    for (size_t i = ReceiveErrorLine + 1; i < lines.size(); ++i)
        EXPECT_EQ(download.Replies[i], Ack) << lines[i];
    EXPECT_EQ(download.Eeprom, (std::vector<uint32_t>{0x5A, 0xA5}));
}

// Program memory after the download: program 1, overwritten below the
// loader by program 2, with the reset words kept on the loader's entry and
// program 2's own reset words in BLUserStartCode. words: by byte address.
void ExpectFlash(const TDeviceRow& row, const TBuilt& loader, const std::vector<std::string>& userLines,
                 uint32_t flashBytes, const std::map<uint32_t, uint16_t>& words)
{
    const std::map<uint32_t, uint8_t> first = FlashBytes(HexLines(FileText(loader.HexFile)), flashBytes);
    const std::map<uint32_t, uint8_t> second = FlashBytes(userLines, flashBytes);
    const uint32_t loaderStart = ByteAddress(loader.Assembly.Symbols.at("BLStart"));
    std::map<uint32_t, uint8_t> want = first;
    for (const auto& [address, value] : second)
        if (address < loaderStart)
            want[address] = value;
    const uint32_t bootStart = ByteAddress(loader.Assembly.Symbols.at("BLBootStartCode"));
    const uint32_t userStart = ByteAddress(loader.Assembly.Symbols.at("BLUserStartCode"));
    for (uint32_t i = 0; i < 8; ++i) {
        want[i] = first.at(bootStart + i);
        want[userStart + i] = second.at(i);
    }
    int wrong = 0;
    for (const auto& [address, value] : want) {
        if (address % 2 != 0)
            continue;
        const uint16_t expected = static_cast<uint16_t>(value | want.at(address + 1) << 8);
        const auto found = words.find(address);
        if (found == words.end() || found->second != expected) {
            if (++wrong <= 10)
                ADD_FAILURE() << row.Device << " word at byte " << Hex(address) << ": "
                              << (found == words.end() ? std::string("missing") : Hex(found->second))
                              << " instead of " << Hex(expected);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Program 1, the loader plan that is in the chip, and program 2, the plan
// sent through it (built in the Boot-Manager download mode).
class TTwoPrograms {
    TPicSim loaderSim_;
    TPicSim userSim_;

public:
    explicit TTwoPrograms(const TDeviceRow& row)
        : Loader(Build(row, loaderSim_, false, LoaderPlan)), User(Build(row, userSim_, true, UserPlan))
    {
    }

    std::string Errors() const { return Loader.Assembly.Errors + User.Assembly.Errors; }
    bool Ok() const { return Loader.Assembly.Ok && User.Assembly.Ok; }
    std::vector<std::string> UserLines() const { return HexLines(FileText(User.HexFile)); }
    // The lines sent, with the device loaded: the refused and ignored ones,
    // then program 2's HEX file.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines = RefusedAndIgnoredLines(ByteAddress(Loader.Assembly.Symbols.at("BLStart")));
        const std::vector<std::string> user = UserLines();
        lines.insert(lines.end(), user.begin(), user.end());
        return lines;
    }

    const TBuilt Loader;
    const TBuilt User;
};

class BootLoaderDownload : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(BootLoaderDownload, SecondProgramArrivesLineByLineAndRunsAfterReset)
{
    const TDeviceRow& row = flashRows[GetParam()];
    const TTwoPrograms programs(row);
    ASSERT_TRUE(programs.Ok()) << programs.Errors();
    const TBuilt &loader = programs.Loader, &user = programs.User;
    TSourceProject project(row.Device); // the device's core for the addresses
    const uint32_t flashBytes = 2 * PicDevice.ProgramSize;
    const std::vector<std::string> userLines = programs.UserLines();
    const std::vector<std::string> lines = programs.Lines();

    const TDownload download = RunDownload(row, loader, &user, lines, flashBytes);
    ExpectReplies(download, lines);
    ASSERT_FALSE(download.Words.empty()) << download.Log.substr(download.Log.size() > 3000 ? download.Log.size() - 3000 : 0);
    ExpectFlash(row, loader, userLines, flashBytes, download.Words);
    const auto refused = download.Words.find(ReceiveErrorAddress);
    ASSERT_NE(refused, download.Words.end());
    EXPECT_NE(refused->second, 0x2211) << "the refused line was written";

    ASSERT_EQ(download.OutputPorts.size(), 2u);
    const int bit = row.Output.Bit();
    EXPECT_EQ((download.OutputPorts[0] >> bit) & 1, 0u) << "input high";
    EXPECT_EQ((download.OutputPorts[1] >> bit) & 1, 1u) << "input low";
    EXPECT_TRUE(download.EnterReachedLoader);
}

INSTANTIATE_TEST_SUITE_P(Devices, BootLoaderDownload, ::testing::Range(0, 1),
                         [](const auto& info) { return std::string(flashRows[info.param].Device); });

// The PIC18 loader answers the same lines the same way and writes the EEPROM
// bytes; a data line for address 0 is only buffered, so no flash is touched.
TEST(BootLoaderDownload, Pic18AnswersEveryLineAndWritesEepromData)
{
    TPicSim loaderSim;
    const TBuilt loader = Build(pic18Row, loaderSim, false, LoaderPlan);
    ASSERT_TRUE(loader.Assembly.Ok) << loader.Assembly.Errors;
    TSourceProject project(pic18Row.Device);
    std::vector<std::string> lines = RefusedAndIgnoredLines(ByteAddress(loader.Assembly.Symbols.at("BLStart")));
    lines.push_back(Record(0x0000, 0, {1, 2, 3, 4, 5, 6, 7, 8}));
    const TDownload download = RunDownload(pic18Row, loader, nullptr, lines, PicDevice.ProgramSize);
    ExpectReplies(download, lines);
}

namespace {

struct TSourceRow {
    const char* Device;
    const char* Pin; // LED, activation and ENTER; empty: the block's defaults
    std::vector<std::string> Golden; // lines the loader's definitions hold
};

// Every core the block allows, with the erase-block constants of each
// device's flash (16F887 writes 4 words, the 16F88 and the enhanced core
// erase 32-word rows, PIC18 64-byte rows written 8, 32 or 64 bytes at a time).
// The 16F887's default configuration keeps MCLR on RE3: a new block's
// activation input takes RA.3.
const TSourceRow sourceRows[] = {
    {"PIC16F887", "",
     {"#define BootLoaderAddr 0x1E58", "#define BLEntryPin  PORTA,3", "#define BLLED       PORTB,0",
      "#define BLTXSTA     36", "#define BLBaudrate  12", "FlashEraseSize  EQU 0x08 ; erase size in words",
      "FlashMask       EQU 0xF8", "OffsetMask      EQU 0x0F"}},
    {"PIC16F88", "RB.0",
     {"FlashEraseSize  EQU 0x20 ; erase size in words", "FlashMask       EQU 0xE0", "OffsetMask      EQU 0x3F"}},
    {"PIC16F1825", "RC.2",
     {"#define BLLEDDir    TRISC,2", "FlashWords EQU 0x20 ; erase size in words", "FlashMask       EQU 0xE0",
      "OffsetMask      EQU 0x3F", "#define BLSource FSR0L"}},
    {"PIC18F4520", "RB.0",
     {"; #define EE16Bit", "#define BLLEDDir    TRISB,0", "FlashEraseSize  EQU 0x40 ; erase size in bytes",
      "FlashWriteSize  EQU 0x20 ; write size in bytes", "FlashMask       EQU 0xC0", "OffsetMask      EQU 0x3F",
      "FlashWriteCount EQU FlashEraseSize/FlashWriteSize"}},
    {"PIC18F452", "RB.0", {"FlashWriteSize  EQU 0x08 ; write size in bytes"}},
    {"PIC18F26K22", "RB.0", {"#define EE16Bit", "FlashWriteSize  EQU 0x40 ; write size in bytes"}},
};

std::vector<std::string> SourceLines(const std::string& source)
{
    std::vector<std::string> lines;
    std::istringstream in(source);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class BootLoaderSource : public ::testing::TestWithParam<int> {};

} // namespace

// The loader assembles without a message, its defines carry the device's
// values, it starts at the address the reserved size gives and its start
// codes end inside program memory.
TEST_P(BootLoaderSource, AssemblesAtTheTopOfProgramMemoryWithTheDevicesConstants)
{
    const TSourceRow& row = sourceRows[GetParam()];
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded()) << row.Device;
    CurrentPage = 0;
    auto* boot = static_cast<TOBoot*>(CreateObjectByType(otBoot, 100, 100));
    if (*row.Pin) {
        boot->LedPin = boot->ActivationPin = row.Pin;
        boot->Enter->SetSignalName(row.Pin);
    }
    TidyProject();
    TTempDir dir;
    const std::string source = CompilePlanSource(dir.File("boot.asm"));
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    ASSERT_TRUE(BootLoaderUsed);
    const std::vector<std::string> lines = SourceLines(source);
    for (const std::string& golden : row.Golden)
        EXPECT_NE(std::find(lines.begin(), lines.end(), golden), lines.end()) << row.Device << ": " << golden;

    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    ASSERT_TRUE(assembly.Ok) << row.Device << "\n" << assembly.Errors;
    const int64_t size = PicDevice.ProgramSize;
    EXPECT_EQ(assembly.Symbols.at("BLStart"), size - static_cast<int64_t>(BootLoaderSize));
    const int64_t startCode = Core16Bit ? 8 : 4; // four words
    EXPECT_LE(assembly.Symbols.at("BLBootStartCode") + startCode, size);
    EXPECT_EQ(assembly.Symbols.at("BLBootStartCode") - assembly.Symbols.at("BLUserStartCode"), startCode);
    EXPECT_EQ(assembly.Symbols.at("BLUserStartCode") % PicDevice.FlashEraseBlock, 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, BootLoaderSource, ::testing::Range(0, static_cast<int>(std::size(sourceRows))),
                         [](const auto& info) { return std::string(sourceRows[info.param].Device); });

namespace {

// EECON1 bits of PIC18.
constexpr uint32_t Eepgd = 0x80;
constexpr uint32_t Free = 0x10;
// The wait loop: CLRWDT, BTFSC EECON1,WR and BRA, two bytes each.
constexpr uint32_t WaitLoopBytes = 6;
constexpr int MaxStopsPerLine = 64;

// gpsim does not carry out a PIC18 flash erase or row write: WR stays set
// and the loader would wait in BLWriteSecure_Wait for ever. There the test
// does what the chip would: it takes the row the loader handed over (the
// FlashWriteSize bytes before FSR2, at TBLPTR's row) into its own picture of
// the flash and lets the loader go on behind the wait loop. The loader reads
// its blocks back from gpsim's unchanged memory, which holds what the
// picture holds there (every row is written once).
struct TPic18Flash {
    std::map<uint32_t, uint8_t> Bytes;
    bool Failed = false;

    void TakeWrite(TGpsimSession& sim, uint32_t eecon1, uint32_t writeSize)
    {
        const auto u = sim.Value("tblptru"), h = sim.Value("tblptrh"), l = sim.Value("tblptrl");
        const auto fsrLow = sim.Value("fsr2l"), fsrHigh = sim.Value("fsr2h");
        if (!u || !h || !l || !fsrLow || !fsrHigh) {
            Failed = true;
            return;
        }
        const uint32_t pointer = *u << 16 | *h << 8 | *l;
        if (eecon1 & Free)
            return; // the rows written after it cover the whole block
        const uint32_t row = pointer & ~(writeSize - 1);
        const uint32_t source = (*fsrHigh << 8 | *fsrLow) - writeSize;
        for (uint32_t i = 0; i < writeSize; ++i) {
            const auto byte = sim.Ram(source + i);
            if (!byte)
                Failed = true;
            Bytes[row + i] = byte.value_or(0);
        }
    }
};

} // namespace

TEST(BootLoaderDownload, Pic18WritesTheSecondProgramRowByRow)
{
    const TTwoPrograms programs(pic18Row);
    ASSERT_TRUE(programs.Ok()) << programs.Errors();
    const TBuilt& loader = programs.Loader;
    TSourceProject project(pic18Row.Device);
    const uint32_t flashBytes = PicDevice.ProgramSize;
    const uint32_t writeSize = PicDevice.FlashWriteBlock;
    const std::vector<std::string> userLines = programs.UserLines();
    const std::vector<std::string> lines = programs.Lines();

    TGpsimSession sim(loader.Assembly.CodFile);
    std::istringstream bench(BenchCommands(pic18Row, loader, {}));
    for (std::string command; std::getline(bench, command);)
        sim.Command(command);
    const uint32_t sendByte = static_cast<uint32_t>(loader.Assembly.Symbols.at("BLSendByte"));
    const uint32_t writeWait = static_cast<uint32_t>(loader.Assembly.Symbols.at("BLWriteSecure_Wait"));
    sim.Command("break e " + Hex(writeWait)); // breakpoint 1
    TPic18Flash flash{FlashBytes(HexLines(FileText(loader.HexFile)), flashBytes)};
    TDownload download;
    for (size_t i = 0; i < lines.size() && sim.Alive(); ++i) {
        std::istringstream queued(LineCommands(loader, lines, i, 2));
        for (std::string command; std::getline(queued, command);)
            sim.Command(command);
        for (int stop = 0; sim.Alive(); ++stop) {
            ASSERT_LT(stop, MaxStopsPerLine) << lines[i];
            sim.Command("run");
            const std::optional<uint32_t> pc = sim.Value("pc");
            if (pc == sendByte) {
                download.Replies.push_back(sim.Value("W").value_or(0xFFFF));
                break;
            }
            ASSERT_EQ(pc, writeWait) << lines[i];
            const uint32_t eecon1 = sim.Value("eecon1").value_or(0);
            if (eecon1 & Eepgd) {
                flash.TakeWrite(sim, eecon1, writeSize);
                sim.Command("pc = " + Hex(writeWait + WaitLoopBytes));
            }
        }
    }
    ASSERT_FALSE(flash.Failed);
    const std::string eeprom = sim.Command("dump e");
    std::smatch m;
    if (std::regex_search(eeprom, m, std::regex(R"(\n0000:\s+([0-9a-f]{2}) ([0-9a-f]{2}))")))
        download.Eeprom = {static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16)),
                           static_cast<uint32_t>(std::stoul(m[2].str(), nullptr, 16))};
    ExpectReplies(download, lines);

    for (const auto& [address, value] : flash.Bytes)
        if (address % 2 == 0 && flash.Bytes.contains(address + 1))
            download.Words[address] = static_cast<uint16_t>(value | flash.Bytes.at(address + 1) << 8);
    ExpectFlash(pic18Row, loader, userLines, flashBytes, download.Words);
    EXPECT_FALSE(flash.Bytes.contains(ReceiveErrorAddress) && flash.Bytes.at(ReceiveErrorAddress) == 0x11);
}

namespace {

// The enhanced devices the download runs on; their receive and transmit
// pins go unused: gpsim 0.31 gives the 16F1825 no usart, and the test hands
// the loader its characters on every device alike.
struct TEnhancedRow {
    TDeviceRow Pins;
    // The write latches of the chip the test plays: the loader may write
    // through fewer, so the test's memory takes what the chip would.
    uint32_t ChipLatches;
    // gpsim's 16F1788 holds 8K words only: a CALL or GOTO above 0x1FFF lands
    // 0x2000 lower, and what the 16K-word device has above 0x1FFF must also
    // stand there for gpsim to run it. 0: gpsim runs the device whole.
    uint32_t GpsimAlias;
};

const TDeviceRow enhancedPins = {"PIC16F1825", {"RC.3", "portc3"}, {"RC.2", "portc2"}, {"RA.2", "porta2"},
                                 {"RC.0", "portc0"}, {"RC.1", "portc1"}, "portc5", "portc4"};

TDeviceRow WithDevice(TDeviceRow row, const char* device)
{
    row.Device = device;
    return row;
}

const TEnhancedRow enhancedRows[] = {
    {enhancedPins, 32, 0},
    // 16K words: the loader and the start codes lie above 0x2000 words. The
    // loader writes through 8 latches: as many as the chip has, or fewer.
    {WithDevice(enhancedPins, "PIC16F1788"), 8, 0x2000},
    {WithDevice(enhancedPins, "PIC16F1788"), 32, 0x2000},
};

// EECON1 (PMCON1) bits of the enhanced core.
constexpr uint32_t Lwlo = 0x20;

// The program address of the first listing line whose source is text.
std::optional<uint32_t> AddressOfLine(const std::string& listing, const std::string& text)
{
    std::istringstream in(listing);
    const std::regex line(R"(^([0-9A-F]{4})\s+[0-9A-F]{4}\s+[0-9]+\s+(.*?)\s*$)");
    std::smatch m;
    for (std::string l; std::getline(in, l);)
        if (std::regex_match(l, m, line) && m[2].str() == text)
            return static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16));
    return std::nullopt;
}
// The loader's calls of BLGetChar for one line: far more than its characters.
constexpr int MaxStopsPerEnhancedLine = 400;

// gpsim 0.31 carries out no write of the enhanced core's flash (the first
// latch write stalls the CPU for ever), and a program-memory read gives the
// low byte of the word read before. There the test does what the chip
// would, in its own picture of the memories: at each read start it puts the
// word into the data registers; at each write start it erases a row, takes
// a word into the latches, writes the latched row with the last word, or
// writes an EEPROM byte. The loader goes on behind the start.
struct TEnhancedMemories {
    std::map<uint32_t, uint8_t> Bytes; // program memory by byte address
    std::map<uint32_t, uint16_t> Latches;
    std::map<uint32_t, uint8_t> Eeprom;
    bool Failed = false;

    // Programming only clears bits: latches the loader did not load since the
    // last write hold 0x3FFF and leave their words as they are.
    void TakeWrite(TGpsimSession& sim, const TAssembly& assembly, uint32_t rowWords, uint32_t latchWords)
    {
        auto reg = [&](const char* name) {
            const std::optional<uint8_t> value = sim.Ram(static_cast<uint32_t>(assembly.Symbols.at(name)));
            Failed |= !value;
            return static_cast<uint32_t>(value.value_or(0));
        };
        const uint32_t eecon1 = reg("EECON1");
        const uint32_t address = reg("EEADRH") << 8 | reg("EEADRL");
        const uint32_t word = (reg("EEDATH") << 8 | reg("EEDATL")) & 0x3FFF;
        if (!(eecon1 & Eepgd)) {
            Eeprom[address & 0xFF] = static_cast<uint8_t>(word);
            return;
        }
        const uint32_t row = address & ~(rowWords - 1);
        if (eecon1 & Free) {
            for (uint32_t i = 0; i < rowWords; ++i)
                SetWord(row + i, 0x3FFF);
            return;
        }
        Latches[address % latchWords] = static_cast<uint16_t>(word);
        if (eecon1 & Lwlo)
            return;
        const uint32_t block = address & ~(latchWords - 1);
        for (uint32_t i = 0; i < latchWords; ++i)
            SetWord(block + i, Word(block + i) & (Latches.contains(i) ? Latches.at(i) : 0x3FFF));
        Latches.clear();
    }

    uint16_t Word(uint32_t wordAddress) const
    {
        const auto low = Bytes.find(2 * wordAddress), high = Bytes.find(2 * wordAddress + 1);
        return static_cast<uint16_t>((low == Bytes.end() ? 0xFF : low->second) |
                                     (high == Bytes.end() ? 0x3F : high->second) << 8);
    }

    void TakeRead(TGpsimSession& sim, const TAssembly& assembly)
    {
        const auto high = sim.Ram(static_cast<uint32_t>(assembly.Symbols.at("EEADRH")));
        const auto low = sim.Ram(static_cast<uint32_t>(assembly.Symbols.at("EEADRL")));
        Failed |= !high || !low;
        const uint16_t word = Word(high.value_or(0) << 8 | low.value_or(0));
        sim.Command("reg(" + Hex(static_cast<uint64_t>(assembly.Symbols.at("EEDATL"))) + ") = " + std::to_string(word & 0xFF));
        sim.Command("reg(" + Hex(static_cast<uint64_t>(assembly.Symbols.at("EEDATH"))) + ") = " + std::to_string(word >> 8));
    }

    void SetWord(uint32_t wordAddress, uint16_t word)
    {
        Bytes[2 * wordAddress] = static_cast<uint8_t>(word);
        Bytes[2 * wordAddress + 1] = static_cast<uint8_t>(word >> 8);
    }
};

// What gpsim needs to run the program of a device larger than its model:
// the HEX file with the words above the model's end repeated alias words
// lower, where gpsim's CALL and GOTO land.
std::string AliasedHexFile(const TBuilt& built, uint32_t alias, uint32_t flashBytes)
{
    std::map<uint32_t, uint8_t> bytes = FlashBytes(HexLines(FileText(built.HexFile)), 0x20000);
    for (uint32_t address = 2 * alias; address < flashBytes; ++address)
        if (bytes.contains(address) && !bytes.contains(address - 2 * alias))
            bytes[address - 2 * alias] = bytes.at(address);
    std::ostringstream hex;
    uint32_t upper = 0xFFFFFFFF;
    for (const auto& [address, value] : bytes) {
        if (address % 2 != 0)
            continue;
        if (address >> 16 != upper) {
            upper = address >> 16;
            hex << Record(0, 4, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)}) << "\n";
        }
        const auto high = bytes.find(address + 1);
        hex << Record(address & 0xFFFF, 0, {value, high == bytes.end() ? uint8_t{0x3F} : high->second}) << "\n";
    }
    hex << ":00000001FF\n";
    const std::string path = built.HexFile.substr(0, built.HexFile.size() - 4) + "_alias.hex";
    std::ofstream(path) << hex.str();
    return path;
}

class EnhancedDownload : public ::testing::TestWithParam<TEnhancedRow> {};

} // namespace

// The enhanced core's loader takes the same lines as on the 16F887: the test
// hands it each character where BLGetChar takes one from the receiver (a
// receive error where the refused line's checksum would come) and reads each
// reply where BLSendByte sends it. On the 16K-word device the loader runs
// above 0x2000 words and writes its start codes there.
TEST_P(EnhancedDownload, WritesTheSecondProgramRowByRow)
{
    const TEnhancedRow& row = GetParam();
    const TTwoPrograms programs(row.Pins);
    ASSERT_TRUE(programs.Ok()) << programs.Errors();
    const TBuilt& loader = programs.Loader;
    TSourceProject project(row.Pins.Device);
    const uint32_t flashBytes = 2 * PicDevice.ProgramSize;
    const uint32_t rowWords = PicDevice.FlashEraseBlock;
    const std::vector<std::string> userLines = programs.UserLines();
    const std::vector<std::string> lines = programs.Lines();

    auto symbol = [&](const char* name) { return static_cast<uint32_t>(loader.Assembly.Symbols.at(name)); };
    const uint32_t getChar = symbol("BLGetChar");
    const uint32_t sendByte = symbol("BLSendByte");
    const std::optional<uint32_t> writeStart = AddressOfLine(loader.Assembly.Listing, "BSF EECON1,WR");
    const std::optional<uint32_t> readStart = AddressOfLine(loader.Assembly.Listing, "BSF EECON1,RD");
    ASSERT_TRUE(writeStart && readStart);
    if (row.GpsimAlias)
        ASSERT_GT(getChar, row.GpsimAlias) << "the loader lies where gpsim runs it whole";
    const uint32_t flags = symbol("BLFlags");
    TGpsimSession sim(row.GpsimAlias ? Processor(row.Pins) + " " + AliasedHexFile(loader, row.GpsimAlias, flashBytes)
                                     : loader.Assembly.CodFile);
    for (const std::string& command :
         {std::string("module library libgpsim_modules"), std::string("module load pullup act"), std::string("node n_act"),
          "attach n_act act.pin " + row.Pins.Activation.Pin, std::string("act.voltage = 0.0")})
        sim.Command(command);
    for (uint32_t address : {getChar, sendByte, *writeStart, *readStart}) {
        sim.Command("break e " + Hex(address));
        if (row.GpsimAlias)
            sim.Command("break e " + Hex(address - row.GpsimAlias));
    }
    TEnhancedMemories memories;
    memories.Bytes = FlashBytes(HexLines(FileText(loader.HexFile)), flashBytes);
    TDownload download;
    for (size_t i = 0; i < lines.size() && sim.Alive(); ++i) {
        std::string pending = lines[i];
        for (int stop = 0; sim.Alive(); ++stop) {
            ASSERT_LT(stop, MaxStopsPerEnhancedLine) << lines[i];
            sim.Command("run");
            std::optional<uint32_t> pc = sim.Value("pc");
            // Where gpsim runs the loader's words repeated lower, the test
            // goes on there: the offset of the stop from its label.
            const uint32_t alias = pc && row.GpsimAlias && *pc < row.GpsimAlias ? row.GpsimAlias : 0;
            if (pc)
                *pc += alias;
            auto jump = [&](uint32_t address) { sim.Command("pc = " + Hex(address - alias)); };
            if (pc == sendByte) {
                download.Replies.push_back(sim.Value("W").value_or(0xFFFF));
                jump(symbol("BLSendByte_Wait") + 3); // its RETURN
                break;
            }
            if (pc == writeStart || pc == readStart) {
                if (pc == writeStart)
                    memories.TakeWrite(sim, loader.Assembly, rowWords, row.ChipLatches);
                else
                    memories.TakeRead(sim, loader.Assembly);
                jump(*pc + 1);
                continue;
            }
            ASSERT_EQ(pc, getChar) << lines[i];
            if (sim.Ram(flags).value_or(0) & 1)
                continue; // after a receive error BLGetChar returns at once
            if (i == ReceiveErrorLine && pending.size() == 2) {
                jump(symbol("BLGetChar_Error"));
                continue;
            }
            ASSERT_FALSE(pending.empty()) << "the loader reads beyond " << lines[i];
            const int c = static_cast<unsigned char>(pending.front());
            pending.erase(0, 1);
            sim.Command("W = " + std::to_string(c));
            sim.Command("reg(" + Hex(symbol("BLRecChar")) + ") = " + std::to_string(c));
            jump(getChar + 1); // its RETURN
        }
    }
    ASSERT_FALSE(memories.Failed);
    download.Eeprom = {memories.Eeprom[0], memories.Eeprom[1]};
    ExpectReplies(download, lines);

    for (const auto& [address, value] : memories.Bytes)
        if (address % 2 == 0 && memories.Bytes.contains(address + 1))
            download.Words[address] = static_cast<uint16_t>(value | memories.Bytes.at(address + 1) << 8);
    ExpectFlash(row.Pins, loader, userLines, flashBytes, download.Words);
    const auto refused = download.Words.find(ReceiveErrorAddress);
    EXPECT_TRUE(refused == download.Words.end() || refused->second != 0x2211) << "the refused line was written";
}

INSTANTIATE_TEST_SUITE_P(Devices, EnhancedDownload, ::testing::ValuesIn(enhancedRows),
                         [](const auto& info) {
                             return std::string(info.param.Pins.Device) + "_" + std::to_string(info.param.ChipLatches) +
                                    "Latches";
                         });

namespace {

const TDeviceRow pic18k22Row = {"PIC18F26K22", {"RB.1", "portb1"}, {"RB.3", "portb3"}, {"RB.2", "portb2"},
                                {"RA.0", "porta0"}, {"RB.0", "portb0"}, "portc7", "portc6"};

} // namespace

// The loader's rate at clocks where only the 16-bit generator comes near:
// it is built with BRG16 and answers the PC at the wanted rate in gpsim;
// where nothing comes within 2.5 % Check refuses the block (message 630)
// and no source is written.
TEST(BootLoaderRate, LoaderAnswersAtTheWantedRateOrIsRefused)
{
    const struct {
        const TDeviceRow* Row;
        uint32_t Fosc;
        uint8_t BaudIndex;
        const char* BaudCon; // the BLBaudCon define; empty: refused
    } rows[] = {
        {&flashRows[0], 4000000, 5, "8"},  // 57600: 58824 baud (+2.1 %), 8 bits give +8.5 %
        {&flashRows[0], 4000000, 4, "8"},  // 38400: 38462 baud (+0.16 %), 8 bits give -7 %
        {&pic18k22Row, 64000000, 0, "8"},  // 2400: 0.00 %, 8 bits give +62.8 %
        {&flashRows[0], 4000000, 3, "0"},  // 19200: the 8-bit generator, BRG16 cleared
        {&flashRows[0], 31000, 0, ""},     // 2400 at 31 kHz: nothing comes near
    };
    for (const auto& r : rows) {
        const TDeviceRow& row = *r.Row;
        TPicSim sim;
        TBuilt loader;
        {
            TSourceProject project(row.Device);
            ASSERT_TRUE(project.Loaded()) << row.Device;
            ProjectSettings.OscFrequency = r.Fosc;
            CurrentPage = 0;
            AddBoot(row, false)->BaudIndex = r.BaudIndex;
            TidyProject();
            TTempDir dir;
            loader.Source = CompilePlanSource(dir.File("plan.asm"));
            if (!*r.BaudCon) {
                EXPECT_TRUE(loader.Source.empty()) << r.Fosc;
                EXPECT_TRUE(project.Shown(630)) << r.Fosc;
                continue;
            }
            for (const auto& m : project.Sink.Messages)
                ADD_FAILURE() << m.Heading << ": " << m.Text;
            const std::vector<std::string> lines = SourceLines(loader.Source);
            EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("#define BLBaudCon   ") + r.BaudCon), lines.end())
                << row.Device << " " << r.Fosc;
            loader.Assembly = sim.Assemble(loader.Source);
            ASSERT_TRUE(loader.Assembly.Ok) << loader.Assembly.Errors;
        }
        TSourceProject project(row.Device); // the core for the addresses
        std::string badChecksum = Record(0x0010, 0, {1, 2, 3, 4});
        badChecksum.back() = badChecksum.back() == '0' ? '1' : '0';
        const std::vector<std::string> lines = {badChecksum, Record(0x0000, 4, {0, 0})};
        // gpsim's usart module sends whole instruction cycles per bit, rounded
        // up: 57600 baud at 4 MHz would go out at 18 cycles (55556 baud). The
        // PC side gets the whole number of cycles nearest the wanted rate.
        const double cycles = r.Fosc / 4.0 / static_cast<double>(UartBaudRate(r.BaudIndex));
        const auto sent = std::llround(r.Fosc / 4.0 / std::round(cycles));
        const TDownload download = RunDownload(row, loader, nullptr, lines, 0, {r.Fosc, sent});
        EXPECT_EQ(download.Replies, (std::vector<uint32_t>{Nak, Ack}))
            << row.Device << " " << r.Fosc << " " << int(r.BaudIndex) << "\n"
            << download.Log.substr(download.Log.size() > 3000 ? download.Log.size() - 3000 : 0);
    }
}
